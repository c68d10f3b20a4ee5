// The anchor's reading of fetched XML in this process: libxml2 parses each
// file as `xmllint --noout` does, without a command's start to pay.
// Header-only; a benchmark using it links LibXml2::LibXml2.
#pragma once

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

}  // namespace bench
