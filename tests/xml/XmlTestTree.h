// Helpers of the XML tests: a one-line description of a tree, so that parse
// cases can be written as a table, and parsing of literal text.
#pragma once

#include <string>

#include "xml/XmlTree.h"

namespace xmltest {

// Elements as name{attributes}[children]; text 'v'; CDATA C'v'; comment !'v';
// INCLUDE I'v'; PI ?name{...}; DOCTYPE D{...}'subset' or D{...}[declarations];
// declarations ENTITY(name)'v' and alike. An attribute is name=value, name alone without
// value, "value" without name.
std::string Describe(const XmlNodeRecord* node);

// Parses text under a fresh document node; the description of the document's
// children and the well-formed verdict. The text is parsed as wide text and
// as UTF-8 at every alignment; any difference between them is the description.
struct ParseResult {
    std::string tree;
    bool ok;
};
ParseResult Parse(const std::wstring& text, unsigned flags = XmlFileFlags);

std::string Narrow(const std::wstring& text);

}  // namespace xmltest
