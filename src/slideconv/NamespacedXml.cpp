/*
 * Builds a tree of XmlElement from XML bytes with expat's namespace-aware parser. ParseXml feeds
 * the bytes in, and the handlers share one ParseState: OnStart hangs a new element below the
 * innermost open one, OnText adds to that one's text, and OnEnd closes it. A document type or too
 * deep nesting stops the parse, and then the caller gets null instead of a partial tree.
 */
#include "slideconv/NamespacedXml.h"

#include <algorithm>
#include <cstring>
#include <expat.h>

namespace slideconv {

namespace {

// Expat puts this between namespace URI and local name. XML 1.0 does not allow the character in a
// document, so it cannot be part of either.
constexpr char kSeparator = '\x01';
// Also bounds the recursion when the tree is destroyed, since each element owns its children.
constexpr size_t kMaxDepth = 256;

struct ParseState {
    XML_Parser parser = nullptr;
    std::unique_ptr<XmlElement> root;
    // The path from the root to the innermost open element; the pointers do not own, the tree
    // under root does.
    std::vector<XmlElement*> open;
    bool failed = false;
};

void SplitName(const char* expanded, std::string* ns, std::string* local)
{
    const char* sep = std::strchr(expanded, kSeparator);
    if (sep) {
        ns->assign(expanded, sep);
        local->assign(sep + 1);
    } else {
        ns->clear();
        local->assign(expanded);
    }
}

void Fail(ParseState* state)
{
    state->failed = true;
    XML_StopParser(state->parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    if (state->open.size() >= kMaxDepth)
        return Fail(state);
    auto element = std::make_unique<XmlElement>();
    SplitName(name, &element->ns, &element->name);
    for (const XML_Char** a = attributes; *a; a += 2)
        element->attributes.emplace_back(a[0], a[1]);
    // Taken before the move below, which leaves element empty.
    XmlElement* raw = element.get();
    if (state->open.empty()) {
        state->root = std::move(element);
    } else {
        state->open.back()->children.push_back(std::move(element));
    }
    state->open.push_back(raw);
}

void XMLCALL OnEnd(void* data, const XML_Char*)
{
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty())
        state->open.pop_back();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ParseState*>(data);
    // Expat may deliver one text in several pieces, hence the append. Text around children runs
    // together: "a<b/>c" gives the outer element "ac".
    if (!state->open.empty())
        state->open.back()->text.append(text, static_cast<size_t>(length));
}

// Package parts never carry a document type; refusing one keeps entity
// declarations of any kind out.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    Fail(static_cast<ParseState*>(data));
}

}  // namespace

const XmlElement* XmlElement::Child(const char* uri, const char* local) const
{
    for (const auto& child : children) {
        if (child->Is(uri, local))
            return child.get();
    }
    return nullptr;
}

const std::string* XmlElement::Attribute(const char* uri, const char* local) const
{
    // OnStart keeps attribute names in expat's joined form, so the key is built the same way; an
    // attribute without a namespace has its local name alone.
    std::string key = *uri ? std::string(uri) + kSeparator + local : std::string(local);
    for (const auto& attribute : attributes) {
        if (attribute.first == key)
            return &attribute.second;
    }
    return nullptr;
}

std::unique_ptr<XmlElement> ParseXml(const std::string& bytes)
{
    ParseState state;
    state.parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (!state.parser)
        return nullptr;
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(state.parser, OnText);
    XML_SetStartDoctypeDeclHandler(state.parser, OnDoctype);
    // Feed in slices: XML_Parse takes an int length.
    const size_t kSlice = 1 << 20;
    bool ok = true;
    size_t pos = 0;
    // The body runs at least once, so empty input still gets a final call, which expat answers
    // with an error.
    do {
        size_t length = std::min(kSlice, bytes.size() - pos);
        bool last = pos + length == bytes.size();
        ok = XML_Parse(state.parser, bytes.data() + pos, static_cast<int>(length), last) == XML_STATUS_OK;
        pos += length;
    } while (ok && !state.failed && pos < bytes.size());
    XML_ParserFree(state.parser);
    if (!ok || state.failed || !state.root)
        return nullptr;
    return std::move(state.root);
}

}  // namespace slideconv
