// The anchor's reading of fetched XML in this process: libxml2 parses each
// file as `xmllint --noout` does, without a command's start to pay.
// Header-only; a benchmark using it links LibXml2::LibXml2.
#pragma once

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// True when every file is well-formed XML; the first that is not is named
// on standard error.
inline bool XmlWellFormed(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        xmlDocPtr document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!document) {
            std::fprintf(stderr, "%s is not well-formed XML\n", file.c_str());
            return false;
        }
        xmlFreeDoc(document);
    }
    return true;
}

// Reads the XML file into a tree and walks every element's attributes and
// texts, as a program reading its values would; texts counts the values
// read. False, with a message, when the file is not well-formed or its root
// is not an element named root.
inline bool XmlRead(const std::string& file, const char* root, size_t& texts)
{
    xmlDocPtr document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNodePtr top = document ? xmlDocGetRootElement(document) : nullptr;
    const bool named = top && xmlStrcmp(top->name, reinterpret_cast<const xmlChar*>(root)) == 0;
    if (!named) {
        std::fprintf(stderr, "%s is not a well-formed <%s> document\n", file.c_str(), root);
        if (document) xmlFreeDoc(document);
        return false;
    }
    std::vector<xmlNodePtr> elements = {top};
    while (!elements.empty()) {
        xmlNodePtr element = elements.back();
        elements.pop_back();
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
            xmlChar* value = xmlNodeListGetString(document, attribute->children, 1);
            texts += value != nullptr;
            xmlFree(value);
        }
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                elements.push_back(child);
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                xmlChar* value = xmlNodeGetContent(child);
                texts += value != nullptr;
                xmlFree(value);
            }
        }
    }
    xmlFreeDoc(document);
    return true;
}

// The canonical form (C14N 1.0) of the document in bytes, read without the
// blank text between elements: two documents holding the same elements,
// attributes and texts give the same form, whatever their indentation,
// quotes, attribute order or escapes. Empty when bytes are not well-formed.
inline std::string XmlCanonical(const std::string& bytes)
{
    xmlDocPtr document = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document) return std::string();
    xmlChar* text = nullptr;
    const int length = xmlC14NDocDumpMemory(document, nullptr, XML_C14N_1_0, nullptr, 0, &text);
    std::string canonical = length > 0 ? std::string(reinterpret_cast<const char*>(text), size_t(length)) : "";
    xmlFree(text);
    xmlFreeDoc(document);
    return canonical;
}

}  // namespace bench
