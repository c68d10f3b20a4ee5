// The in-place parser: one pass over writable wide text, NULs written to end
// names and values, records pointing into the text. Beside building the tree it
// keeps a verdict on whether the text was well-formed, so that callers can refuse
// damaged input; the tree is built the same way whatever the verdict.
#include "xml/XmlTree.h"

#include <cstdlib>
#include <cwchar>

namespace {

// Sets of characters below 64 as bit masks, for the loops over values and text:
// NUL, white space, '&' and '<' in both, the quotes in values.
constexpr unsigned long long Bit(int c)
{
    return 1ull << c;
}
constexpr unsigned long long kSpaceStops = (Bit(33) - 2) | Bit(0);
constexpr unsigned long long kTextStops = kSpaceStops | Bit('&') | Bit('<');
constexpr unsigned long long kValueStops = kTextStops | Bit('"') | Bit('\'');

inline bool IsStop(wchar_t c, unsigned long long stops)
{
    return static_cast<unsigned>(c) < 64 && ((stops >> c) & 1) != 0;
}

// The first character from s on in the set stops, which holds NUL. Four at a
// time, as values and text run long.
inline wchar_t* SkipPlain(wchar_t* s, unsigned long long stops)
{
    for (;; s += 4) {
        if (IsStop(s[0], stops))
            return s;
        if (IsStop(s[1], stops))
            return s + 1;
        if (IsStop(s[2], stops))
            return s + 2;
        if (IsStop(s[3], stops))
            return s + 3;
    }
}

// Whether the NUL-terminated open is the length characters at name (none NUL).
inline bool SameName(const wchar_t* open, const wchar_t* name, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (open[i] != name[i])
            return false;
    }
    return open[length] == 0;
}

// The end of the name that starts at s.
inline wchar_t* SkipName(wchar_t* s)
{
    for (;; s += 2) {
        if (!XmlIsNameChar(s[0]))
            return s;
        if (!XmlIsNameChar(s[1]))
            return s + 1;
    }
}

wchar_t* SkipSpace(wchar_t* s)
{
    while (XmlIsSpace(*s))
        ++s;
    return s;
}

// Position of c, or of the terminating NUL.
wchar_t* FindChar(wchar_t* s, wchar_t c)
{
    while (*s && *s != c)
        ++s;
    return s;
}

// True when s begins with the ASCII literal lit.
bool StartsWith(const wchar_t* s, const char* lit)
{
    for (; *lit; ++s, ++lit) {
        if (*s != static_cast<wchar_t>(*lit))
            return false;
    }
    return true;
}

bool SameWord(const wchar_t* begin, const wchar_t* end, const char* lit)
{
    for (; begin < end; ++begin, ++lit) {
        if (*lit == 0 || *begin != static_cast<wchar_t>(*lit))
            return false;
    }
    return *lit == 0;
}

// A name may not begin with a digit, '-' or '.' in well-formed XML.
bool NameStartOk(wchar_t c)
{
    return !((c >= L'0' && c <= L'9') || c == L'-' || c == L'.');
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Whether the '&' at s opens a complete entity or character reference. The
// reference is left as it is: the parser decodes nothing.
bool ReferenceOk(const wchar_t* s)
{
    const wchar_t* p = s + 1;
    if (*p == L'#') {
        ++p;
        bool hex = *p == L'x';
        if (hex)
            ++p;
        const wchar_t* digits = p;
        while (hex ? IsHexDigit(*p) : (*p >= L'0' && *p <= L'9'))
            ++p;
        return p > digits && *p == L';';
    }
    if (!XmlIsNameChar(*p) || !NameStartOk(*p))
        return false;
    while (XmlIsNameChar(*p))
        ++p;
    return *p == L';';
}

enum TagEnd { TagOpen, TagClosed, TagTextEnded };

class Parser {
public:
    Parser(XmlNodeRecord* start, unsigned step, unsigned flags, bool inSubset, XmlPool* pool)
        : start_(start), cursor_(start), step_(step), flags_(flags), inSubset_(inSubset),
          documentLevel_(start->type == XmlTypeDocument), pool_(pool)
    {
    }

    wchar_t* Run(wchar_t* text)
    {
        // A byte-order mark is no text of the document.
        if (documentLevel_ && *text == 0xFEFF)
            ++text;
        wchar_t* s = SkipText(text, !inSubset_);
        while (s)
            s = Markup(s);
        if (!requestedStop_) {
            if (cursor_ != start_)
                ok_ = false;
            if (documentLevel_ && !rootSeen_)
                ok_ = false;
        }
        return end_;
    }

    bool Ok() const { return ok_; }

private:
    XmlNodeRecord* start_;
    XmlNodeRecord* cursor_;
    unsigned step_;
    unsigned flags_;
    bool inSubset_;
    bool documentLevel_;
    XmlPool* pool_;
    int depth_ = 0;
    bool ok_ = true;
    bool rootSeen_ = false;
    bool doctypeSeen_ = false;
    bool requestedStop_ = false;
    wchar_t* end_ = nullptr;

    bool AtTop() const { return cursor_ == start_; }

    // Whether the '&' at s may stand where it is: a complete reference, or in
    // a forgiving parse a bare '&' that starts none ("?a=1&b=2" in a link),
    // which is kept as text. A broken character reference ("&#x;") never may.
    bool AmpersandOk(const wchar_t* s) const
    {
        return ReferenceOk(s) || ((flags_ & XmlParseForgiving) && s[1] != L'#');
    }

    // Text before the root element that a forgiving parse passes over.
    bool IgnoresTextHere() const { return (flags_ & XmlParseForgiving) && documentLevel_ && !rootSeen_; }

    // The text ended (or the parse must end) at s.
    wchar_t* End(wchar_t* s)
    {
        end_ = s;
        return nullptr;
    }

    wchar_t* Fail(wchar_t* s)
    {
        ok_ = false;
        return End(s);
    }

    // The value from begin to end, which gets its NUL, trimmed when flag is set.
    // plain: the value has no white space at either end and no run of two
    // white-space characters, so that trimming would change nothing.
    wchar_t* TrimValue(wchar_t* begin, wchar_t* end, unsigned flag, bool plain = false)
    {
        if (!(flags_ & flag) || plain) {
            *end = 0;
            return begin;
        }
        return XmlTrimRange(begin, end, (flags_ & XmlCollapseSpace) != 0);
    }

    void Trim(wchar_t** value, unsigned flag)
    {
        if (!(flags_ & flag) || !*value)
            return;
        if (flags_ & XmlCollapseSpace)
            XmlNormalize(value);
        else
            XmlTrim(value);
    }

    XmlNodeRecord* Append(int type)
    {
        XmlNodeRecord* node = XmlAppendChild(cursor_, step_, type, pool_);
        if (!node)
            ok_ = false;
        return node;
    }

    // Skips to the next '<' and returns the position after it; text skipped on
    // the way is an error when flagText is set and it is not white space. In a
    // subset only parameter-entity references ("%name;") may stand between
    // the declarations.
    wchar_t* SkipText(wchar_t* s, bool flagText)
    {
        for (;; ++s) {
            wchar_t c = *s;
            if (c == L'<')
                return s + 1;
            if (c == 0)
                return End(s);
            if (XmlIsSpace(c) || IgnoresTextHere())
                continue;
            if (!flagText && inSubset_ && c == L'%' && NameStartOk(s[1])) {
                wchar_t* name = s + 1;
                while (XmlIsNameChar(name[1]))
                    ++name;
                if (name[1] == L';') {
                    s = name + 1;
                    continue;
                }
            }
            if (flagText || inSubset_)
                ok_ = false;
        }
    }

    // s is just after a '<'. Returns the position after the next '<' to handle,
    // or null when the parse ends.
    wchar_t* Markup(wchar_t* s)
    {
        wchar_t c = *s;
        if (c == L'?') {
            if (XmlIsNameChar(s[1]))
                return Pi(s + 1);
            ok_ = false;
            s = FindChar(s, L'>');
            return *s ? SkipText(s + 1, false) : End(s);
        }
        if (c == L'!') {
            if (s[1] == L'-' && s[2] == L'-')
                return Comment(s + 3);
            if (StartsWith(s + 1, "[CDATA["))
                return Section(s + 8, XmlTypeCdata);
            if (StartsWith(s + 1, "[INCLUDE["))
                return Section(s + 10, XmlTypeInclude);
            if (StartsWith(s + 1, "DOCTYPE"))
                return Doctype(s + 8);
            if (XmlIsNameChar(s[1]))
                return Declaration(s + 1);
            ok_ = false;
            return SkipText(s, false);
        }
        if (c == L'/')
            return EndTag(s + 1);
        if (XmlIsNameChar(c))
            return Element(s);
        ok_ = false;
        return SkipText(s, false);
    }

    // Character data after a tag (white space alone makes no node).
    wchar_t* Content(wchar_t* s)
    {
        s = SkipSpace(s);
        if (*s == L'<')
            return s + 1;
        if (*s == 0)
            return End(s);
        if (IgnoresTextHere())
            return SkipText(s, true);
        wchar_t* value = s;
        bool plain = true;
        for (;; ++s) {
            s = SkipPlain(s, kTextStops);
            wchar_t c = *s;
            if (c == L'<' || c == 0)
                break;
            if (c == L'&') {
                if (!AmpersandOk(s))
                    ok_ = false;
            } else if (XmlIsSpace(c) && XmlIsSpace(s[-1])) {
                plain = false;  // s - 1 is within the text: the value starts after white space was skipped
            }
        }
        if (AtTop() && documentLevel_)
            ok_ = false;
        XmlNodeRecord* node = Append(XmlTypeText);
        if (!node)
            return End(s);
        node->value = value;
        if (*s == 0)
            return End(s);
        node->value = TrimValue(value, s, XmlTrimText, plain && !XmlIsSpace(s[-1]));
        return s + 1;
    }

    // Reads attributes up to the end of a start tag or PI. s is at the first
    // character to read; pendingNul, when set, is the end of the name before it,
    // which is overwritten with NUL once the character there has been read.
    TagEnd Attributes(XmlNodeRecord* node, wchar_t*& cursor, bool pi, wchar_t* pendingNul)
    {
        // A local position (a reference would be written back at every character)
        // and the new records collected, to be added to the node at once.
        wchar_t* s = cursor;
        AttributeBatch batch;
        TagEnd end = ReadAttributes(node, s, pi, pendingNul, batch);
        cursor = s;
        if (!FlushAttributes(node, batch))
            return TagTextEnded;
        return end;
    }

    static constexpr unsigned kBatchSize = 16;
    struct AttributeBatch {
        XmlAttributeRecord* records[kBatchSize];
        unsigned count = 0;
    };

    bool FlushAttributes(XmlNodeRecord* node, AttributeBatch& batch)
    {
        bool added = XmlAppendAttributes(node, batch.records, batch.count, step_, pool_);
        batch.count = 0;
        if (!added)
            ok_ = false;
        return added;
    }

    TagEnd ReadAttributes(XmlNodeRecord* node, wchar_t*& s, bool pi, wchar_t* pendingNul, AttributeBatch& batch)
    {
        auto consume = [&pendingNul, &s]() {
            ++s;
            if (pendingNul) {
                *pendingNul = 0;
                pendingNul = nullptr;
            }
        };
        for (;;) {
            s = SkipSpace(s);
            if (pendingNul && s > pendingNul) {
                *pendingNul = 0;
                pendingNul = nullptr;
            }
            wchar_t c = *s;
            if (c == 0)
                return TagTextEnded;
            if (XmlIsNameChar(c)) {
                if (!NameStartOk(c) && !pi)
                    ok_ = false;
                if (batch.count == kBatchSize && !FlushAttributes(node, batch))
                    return TagTextEnded;
                XmlAttributeRecord* attribute = XmlNewAttribute(pool_);
                if (!attribute) {
                    ok_ = false;
                    return TagTextEnded;
                }
                batch.records[batch.count++] = attribute;
                attribute->name = s;
                wchar_t* nameEnd = SkipName(s);
                s = nameEnd;
                s = SkipSpace(s);
                if (*s != L'=') {
                    // No value. The name ends at nameEnd, written once it is read.
                    if (!pi)
                        ok_ = false;
                    if (s > nameEnd)
                        *nameEnd = 0;
                    else
                        pendingNul = nameEnd;
                    continue;
                }
                ++s;
                *nameEnd = 0;
                s = SkipSpace(s);
                wchar_t quote = *s;
                if (!XmlIsQuote(quote)) {
                    // Not quoted: the attribute has no value; the word is passed over.
                    ok_ = false;
                    while (*s && !XmlIsSpace(*s) && *s != L'>' && !((*s == L'/' || *s == L'?') && s[1] == L'>'))
                        ++s;
                    continue;
                }
                wchar_t* value = ++s;
                // The scan runs on a local copy: s is a reference, written back
                // at every step otherwise. s[-1] is the quote at first.
                wchar_t* p = value;
                bool plain = true;
                for (;; ++p) {
                    p = SkipPlain(p, kValueStops);
                    wchar_t v = *p;
                    if (v == quote)
                        break;
                    if (v == 0) {
                        attribute->value = value;
                        s = p;
                        return TagTextEnded;
                    }
                    if (v == L'<')
                        ok_ = false;
                    else if (v == L'&' && !AmpersandOk(p))
                        ok_ = false;
                    else if (XmlIsSpace(v) && (p == value || XmlIsSpace(p[-1])))
                        plain = false;
                }
                s = p;
                attribute->value = TrimValue(value, s, XmlTrimAttributes, plain && (s == value || !XmlIsSpace(s[-1])));
                c = *++s;
                if (!XmlIsSpace(c) && c != L'>' && c != L'/' && !(pi && c == L'?'))
                    ok_ = false;
                continue;
            }
            if (pi) {
                if (c == L'?' && s[1] == L'>') {
                    consume();
                    ++s;
                    return TagClosed;
                }
                // Free text inside a processing instruction is passed over.
                consume();
                continue;
            }
            if (c == L'>') {
                consume();
                return TagOpen;
            }
            if (c == L'/') {
                consume();
                if (*s == L'>') {
                    ++s;
                    return TagClosed;
                }
                ok_ = false;
                continue;
            }
            ok_ = false;
            consume();
        }
    }

    wchar_t* Element(wchar_t* s)
    {
        if (!NameStartOk(*s))
            ok_ = false;
        if (inSubset_)
            ok_ = false;
        if (depth_ >= XmlMaxDepth)
            return Fail(s);
        if (AtTop() && documentLevel_) {
            if (rootSeen_)
                ok_ = false;
            rootSeen_ = true;
        }
        XmlNodeRecord* node = Append(XmlTypeElement);
        if (!node)
            return End(s);
        node->name = s;
        s = SkipName(s);
        wchar_t* pendingNul = nullptr;
        if (XmlIsSpace(*s))
            *s++ = 0;
        else
            pendingNul = s;
        switch (Attributes(node, s, false, pendingNul)) {
        case TagTextEnded:
            return Fail(s);
        case TagOpen:
            cursor_ = node;
            ++depth_;
            break;
        case TagClosed:
            break;
        }
        return Content(s);
    }

    wchar_t* EndTag(wchar_t* s)
    {
        wchar_t* name = s;
        s = SkipName(s);
        size_t length = s - name;
        s = SkipSpace(s);
        if (*s != L'>') {
            ok_ = false;
            s = FindChar(s, L'>');
            if (*s == 0)
                return End(s);
        }
        ++s;
        if (AtTop()) {
            ok_ = false;  // nothing is open: the end tag is passed over
            return Content(s);
        }
        const wchar_t* open = cursor_->name;
        if (cursor_->type != XmlTypeElement || !open || !SameName(open, name, length))
            ok_ = false;
        cursor_ = cursor_->parent;
        --depth_;
        return Content(s);
    }

    wchar_t* Pi(wchar_t* s)
    {
        if (!(flags_ & XmlParsePi)) {
            for (;; ++s) {
                if (*s == 0)
                    return Fail(s);
                if (*s == L'?' && s[1] == L'>')
                    return SkipText(s + 2, false);
            }
        }
        XmlNodeRecord* node = Append(XmlTypePi);
        if (!node)
            return End(s);
        node->name = s;
        while (XmlIsNameChar(*s))
            ++s;
        wchar_t* pendingNul = nullptr;
        if (XmlIsSpace(*s))
            *s++ = 0;
        else
            pendingNul = s;
        if (Attributes(node, s, true, pendingNul) == TagTextEnded)
            return Fail(s);
        return Content(s);
    }

    wchar_t* Comment(wchar_t* s)
    {
        wchar_t* p = s;
        for (;; ++p) {
            p = FindChar(p, L'-');
            if (*p == 0)
                return Fail(p);
            if (p[1] == L'-') {
                if (p[2] == L'>')
                    break;
                ok_ = false;  // "--" inside a comment
            }
        }
        if (flags_ & XmlParseComments) {
            XmlNodeRecord* node = Append(XmlTypeComment);
            if (!node)
                return End(s);
            node->value = TrimValue(s, p, XmlTrimComments);
        }
        return Content(p + 3);
    }

    // CDATA and INCLUDE sections, both ended by "]]>".
    wchar_t* Section(wchar_t* s, int type)
    {
        wchar_t* p = s;
        for (;; ++p) {
            p = FindChar(p, L']');
            if (*p == 0)
                return Fail(p);
            if (p[1] == L']' && p[2] == L'>')
                break;
        }
        if (type == XmlTypeCdata && (inSubset_ || (AtTop() && documentLevel_)))
            ok_ = false;
        bool build = type == XmlTypeCdata ? (flags_ & XmlParseCdata) != 0 : (flags_ & XmlParseDoctype) != 0;
        if (build) {
            XmlNodeRecord* node = Append(type);
            if (!node)
                return End(s);
            node->value = TrimValue(s, p, XmlTrimCdata);
        }
        return Content(p + 3);
    }

    // Passes over an internal subset from just after its '['; returns the position
    // of the matching ']' or of the terminating NUL. Brackets inside comments,
    // processing instructions and the quoted values of declarations are text;
    // nested brackets outside them (conditional sections) are counted.
    static wchar_t* MatchBracket(wchar_t* s)
    {
        int level = 1;
        while (*s) {
            if (s[0] == L'<' && s[1] == L'!' && s[2] == L'-' && s[3] == L'-') {
                s = SkipPast(s + 4, L"-->");
            } else if (s[0] == L'<' && s[1] == L'?') {
                s = SkipPast(s + 2, L"?>");
            } else if (s[0] == L'<' && s[1] == L'!' && s[2] != L'[') {
                for (s += 2; *s && *s != L'>'; ++s) {
                    if (XmlIsQuote(*s)) {
                        s = FindChar(s + 1, *s);
                        if (*s == 0)
                            return s;
                    }
                }
                if (*s)
                    ++s;
            } else if (*s == L'[') {
                ++level;
                ++s;
            } else if (*s == L']' && --level == 0) {
                break;
            } else {
                ++s;
            }
        }
        return s;
    }

    // The position just after the first occurrence of end at or after s, or
    // of the terminating NUL.
    static wchar_t* SkipPast(wchar_t* s, const wchar_t* end)
    {
        const size_t length = std::wcslen(end);
        for (; *s; ++s) {
            if (std::wcsncmp(s, end, length) == 0)
                return s + length;
        }
        return s;
    }

    wchar_t* Doctype(wchar_t* s)
    {
        if (inSubset_)
            return Fail(s);  // a declaration of its own kind inside a subset is never valid
        if (!documentLevel_ || !AtTop() || rootSeen_ || doctypeSeen_ || !XmlIsSpace(*s))
            ok_ = false;
        doctypeSeen_ = true;
        if (!(flags_ & XmlParseDoctype)) {
            for (;; ++s) {
                if (*s == 0)
                    return Fail(s);
                if (*s == L'[') {
                    s = MatchBracket(s + 1);
                    if (*s == 0)
                        return Fail(s);
                } else if (*s == L'>') {
                    return SkipText(s + 1, true);
                }
            }
        }
        s = SkipSpace(s);
        XmlNodeRecord* node = Append(XmlTypeDoctype);
        if (!node)
            return End(s);
        wchar_t* pendingNul = nullptr;
        auto consume = [&pendingNul, &s]() {
            ++s;
            if (pendingNul) {
                *pendingNul = 0;
                pendingNul = nullptr;
            }
        };
        for (;;) {
            wchar_t c = *s;
            if (c == 0)
                return Fail(s);
            if (XmlIsSpace(c)) {
                consume();
            } else if (XmlIsNameChar(c)) {
                XmlAttributeRecord* word = XmlAppendAttribute(node, node->attributeCount == 0 ? 3 : 1, pool_);
                if (!word)
                    return Fail(s);
                word->name = word->value = s;
                while (XmlIsNameChar(*s))
                    ++s;
                pendingNul = s;
            } else if (XmlIsQuote(c)) {
                if (node->attributeCount == 0)
                    ok_ = false;  // the root element's name must come first
                consume();
                wchar_t* value = s;
                s = FindChar(s, c);
                if (*s == 0)
                    return Fail(s);
                *s++ = 0;
                XmlAttributeRecord* string = XmlAppendAttribute(node, 1, pool_);
                if (!string)
                    return Fail(s);
                string->value = value;
            } else if (c == L'[' || c == L'>') {
                break;
            } else {
                ok_ = false;
                consume();
            }
        }
        if (node->attributeCount == 0)
            ok_ = false;
        if (*s == L'>') {
            consume();
            return SkipText(s, true);
        }
        consume();  // the '['
        wchar_t* subset = s;
        s = MatchBracket(s);
        node->value = subset;
        if (*s == 0)
            return Fail(s);
        *s++ = 0;
        if (flags_ & XmlParseSubset) {
            Parser inner(node, step_, flags_, true, pool_);
            inner.Run(subset);
            if (!inner.Ok())
                ok_ = false;
            // The value keeps the subset text before the first declaration.
            *FindChar(subset, L'<') = 0;
        }
        if (flags_ & XmlSubsetOnly) {
            requestedStop_ = true;
            return End(s);
        }
        if (!(flags_ & XmlParseSubset))
            Trim(&node->value, XmlTrimDoctype);
        s = SkipSpace(s);
        if (*s != L'>') {
            ok_ = false;
            s = FindChar(s, L'>');
            if (*s == 0)
                return End(s);
        }
        return SkipText(s + 1, true);
    }

    wchar_t* Declaration(wchar_t* s)
    {
        wchar_t* keyword = s;
        while (XmlIsNameChar(*s))
            ++s;
        int type = XmlTypeEntityDecl;
        bool entity = SameWord(keyword, s, "ENTITY");
        if (SameWord(keyword, s, "ATTLIST"))
            type = XmlTypeAttlistDecl;
        else if (SameWord(keyword, s, "ELEMENT"))
            type = XmlTypeElementDecl;
        else if (SameWord(keyword, s, "NOTATION"))
            type = XmlTypeNotationDecl;
        else if (!entity)
            ok_ = false;
        if (!inSubset_)
            ok_ = false;
        XmlNodeRecord* node = Append(type);
        if (!node)
            return End(s);
        if (!XmlIsSpace(*s)) {
            ok_ = false;
            s = FindChar(s, L'>');
            return *s ? SkipText(s + 1, !inSubset_) : Fail(s);
        }
        s = SkipSpace(s);
        wchar_t* percent = nullptr;
        if (*s == L'%') {
            percent = s++;
            s = SkipSpace(s);
        }
        wchar_t* name = s;
        while (XmlIsNameChar(*s))
            ++s;
        if (s == name) {
            ok_ = false;
        } else if (percent) {
            // "% name" is kept as "%name": the '%' moves next to the name.
            *--name = L'%';
        }
        if (s > name)
            node->name = name;
        wchar_t c = *s;
        if (c == 0)
            return Fail(s);
        if (c == L'>') {
            *s = 0;
            return SkipText(s + 1, !inSubset_);
        }
        if (!XmlIsSpace(c)) {
            ok_ = false;
            wchar_t* close = FindChar(s, L'>');
            if (*close == 0)
                return Fail(close);
            *s = 0;
            return SkipText(close + 1, !inSubset_);
        }
        *s++ = 0;
        s = SkipSpace(s);
        wchar_t* value = s;
        for (;; ++s) {
            wchar_t v = *s;
            if (v == 0)
                return Fail(s);
            if (v == L'>')
                break;
            if (entity && XmlIsQuote(v)) {
                s = FindChar(s + 1, v);
                if (*s == 0)
                    return Fail(s);
            }
        }
        node->value = TrimValue(value, s, XmlTrimDecls);
        return SkipText(s + 1, !inSubset_);
    }
};

}  // namespace

wchar_t* XmlParse(wchar_t* text, XmlNodeRecord* node, unsigned step, unsigned flags, bool* wellFormed,
                  XmlPool* pool)
{
    if (!text || !node) {
        if (wellFormed)
            *wellFormed = false;
        return text;
    }
    Parser parser(node, step, flags, false, pool);
    wchar_t* end = parser.Run(text);
    if (wellFormed)
        *wellFormed = parser.Ok();
    return end;
}
