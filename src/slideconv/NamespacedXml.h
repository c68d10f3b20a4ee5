// A small read-only element tree over one XML part of a package, with
// namespaces resolved, so readers match elements by namespace URI and local
// name whatever prefixes the writer chose. The program's own XML tree
// (xml/XmlTree.h) is not used here: it resolves no namespaces and needs the
// toolkit's base library, which slidovar does not link.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace slideconv {

struct XmlElement {
    std::string ns;    // namespace URI, empty when none
    std::string name;  // local name
    // Attribute keys are the local name, or URI + '\x01' + local name for
    // attributes in a namespace.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // character data directly inside the element
    std::vector<std::unique_ptr<XmlElement>> children;

    bool Is(const char* uri, const char* local) const { return name == local && ns == uri; }
    // The first child element with that name, or nullptr.
    const XmlElement* Child(const char* uri, const char* local) const;
    // The attribute's value, or nullptr when it is absent; uri may be empty.
    const std::string* Attribute(const char* uri, const char* local) const;
};

// Parses a whole XML document into its root element. Returns nullptr when the
// text is not well-formed, declares a document type, or nests deeper than any
// real part does.
std::unique_ptr<XmlElement> ParseXml(const std::string& bytes);

}  // namespace slideconv
