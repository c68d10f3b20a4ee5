// The in-place parser: one pass over writable wide or UTF-8 text, NULs written
// to end names and values, records pointing into the text. Beside building the tree it
// keeps a verdict on whether the text was well-formed, so that callers can refuse
// damaged input; the tree is built the same way whatever the verdict.
#include "xml/XmlTree.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "xml/XmlUtf8.h"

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

template <class Char>
inline bool IsStop(Char c, unsigned long long stops)
{
    return static_cast<unsigned>(c) < 64 && ((stops >> c) & 1) != 0;
}

// The first character from s on in the set stops, which holds NUL. Four at a
// time, as values and text run long.
template <class Char>
inline Char* SkipPlain(Char* s, unsigned long long stops)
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
template <class Char>
inline bool SameName(const Char* open, const Char* name, size_t length)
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

#ifdef __SSE2__
// The 16 bytes from p on, for a scan that stops at the text's NUL. Loaded
// from p, or, where that would reach into the next page, from the aligned
// address before p, with *skip the number of bytes before p: no load reaches
// past the page of the NUL. A load from p also never covers a NUL the parse
// has just written before p, which a store still on its way would stall.
__attribute__((no_sanitize_address)) inline __m128i LoadScan(const char* p, unsigned* skip)
{
    if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16) {
        *skip = 0;
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    *skip = static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 15);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p - *skip));
}

inline unsigned Bits(__m128i v)
{
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}
#endif

// Classes of the bytes of UTF-8 names, as bits: kAsciiName an ASCII name
// character, with kNoStart beside it for those that may not begin a name;
// kBeyondAscii a byte from 0x80 on (of a name character when its sequence's
// code point is one); none for any other.
enum : unsigned { kAsciiName = 1, kBeyondAscii = 2, kNoStart = 4 };

// A name may not begin with a digit, '-' or '.' in well-formed XML.
constexpr bool NameStartOk(wchar_t c)
{
    return !((c >= '0' && c <= '9') || c == '-' || c == '.');
}

struct NameByteClasses {
    unsigned char of[256];
};

constexpr NameByteClasses MakeNameByteClasses()
{
    NameByteClasses classes{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x80)
            classes.of[c] = kBeyondAscii;
        else if (XmlIsAsciiNameChar(c))
            classes.of[c] = NameStartOk(static_cast<wchar_t>(c)) ? kAsciiName : kAsciiName | kNoStart;
    }
    return classes;
}

constexpr NameByteClasses kNameBytes = MakeNameByteClasses();

inline unsigned NameByteClass(char c)
{
    return kNameBytes.of[static_cast<unsigned char>(c)];
}

// The end of a name from s on where it reaches beyond ASCII.
__attribute__((noinline)) char* SkipWideName(char* s)
{
    for (;;) {
        size_t length = 1;
        unsigned kind = NameByteClass(*s);
        if (kind == 0)
            return s;
        if (kind == kBeyondAscii) {
            wchar_t code = XmlUtf8At(s, &length);
            if (code < 0 || !XmlIsWideNameChar(code))
                return s;
        }
        s += length;
    }
}

// Name characters of the text at s: a wide character, or the UTF-8 sequence
// that starts there (a continuation byte is none).
inline bool NameCharAt(const wchar_t* s)
{
    return XmlIsNameChar(*s);
}

inline bool NameCharAt(const char* s)
{
    unsigned kind = NameByteClass(*s);
    if (kind != kBeyondAscii)
        return kind != 0;
    size_t length = 0;
    wchar_t code = XmlUtf8At(s, &length);
    return code >= 0 && XmlIsWideNameChar(code);
}

// The end of the name that starts at s; four bytes a round while it is ASCII.
// Inline wherever it is used: most names are a few letters, and a call would
// cost as much as reading them.
__attribute__((always_inline)) inline char* SkipName(char* s)
{
    for (;; s += 4) {
        if (!(NameByteClass(s[0]) & kAsciiName))
            break;
        if (!(NameByteClass(s[1]) & kAsciiName)) {
            s += 1;
            break;
        }
        if (!(NameByteClass(s[2]) & kAsciiName)) {
            s += 2;
            break;
        }
        if (!(NameByteClass(s[3]) & kAsciiName)) {
            s += 3;
            break;
        }
    }
    return NameByteClass(*s) == kBeyondAscii ? SkipWideName(s) : s;
}

template <class Char>
Char* SkipSpace(Char* s)
{
    while (XmlIsSpace(*s))
        ++s;
    return s;
}

// Position of c, or of the terminating NUL.
template <class Char>
Char* FindChar(Char* s, int c)
{
    while (*s && *s != c)
        ++s;
    return s;
}

// True when s begins with the ASCII literal lit.
template <class Char>
bool StartsWith(const Char* s, const char* lit)
{
    for (; *lit; ++s, ++lit) {
        if (*s != static_cast<Char>(*lit))
            return false;
    }
    return true;
}

template <class Char>
bool SameWord(const Char* begin, const Char* end, const char* lit)
{
    for (; begin < end; ++begin, ++lit) {
        if (*lit == 0 || *begin != static_cast<Char>(*lit))
            return false;
    }
    return *lit == 0;
}

inline bool NameStartOk(char c)
{
    return (NameByteClass(c) & kNoStart) == 0;
}

template <class Char>
bool IsHexDigit(Char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the '&' at s opens a complete entity or character reference. The
// reference is left as it is: the parser decodes nothing.
template <class Char>
bool ReferenceOk(const Char* s)
{
    const Char* p = s + 1;
    if (*p == '#') {
        ++p;
        bool hex = *p == 'x';
        if (hex)
            ++p;
        const Char* digits = p;
        while (hex ? IsHexDigit(*p) : (*p >= '0' && *p <= '9'))
            ++p;
        return p > digits && *p == ';';
    }
    if (!NameCharAt(p) || !NameStartOk(*p))
        return false;
    return *SkipName(const_cast<Char*>(p)) == ';';  // SkipName only reads
}

enum TagEnd { TagOpen, TagClosed, TagTextEnded };

template <class Char>
class Parser {
public:
    // How the records hold the texts they point to.
    static constexpr unsigned char kForm = sizeof(Char) == 1 ? XmlTextUtf8 : XmlTextInPlace;

    Parser(XmlNodeRecord* start, unsigned step, unsigned flags, bool inSubset, XmlPool* pool)
        : start_(start), cursor_(start), step_(step), flags_(flags), inSubset_(inSubset),
          documentLevel_(start->type == XmlTypeDocument), pool_(pool)
    {
    }

    Char* Run(Char* text)
    {
        // A byte-order mark is no text of the document.
        if (documentLevel_)
            text = SkipByteOrderMark(text);
        Char* s = SkipText(text, !inSubset_);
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
    Char* end_ = nullptr;

    bool AtTop() const { return cursor_ == start_; }

    // Whether the '&' at s may stand where it is: a complete reference, or in
    // a forgiving parse a bare '&' that starts none ("?a=1&b=2" in a link),
    // which is kept as text. A broken character reference ("&#x;") never may.
    bool AmpersandOk(const Char* s) const
    {
        return ReferenceOk(s) || ((flags_ & XmlParseForgiving) && s[1] != '#');
    }

    // Text before the root element that a forgiving parse passes over.
    bool IgnoresTextHere() const { return (flags_ & XmlParseForgiving) && documentLevel_ && !rootSeen_; }

    // The text ended (or the parse must end) at s.
    Char* End(Char* s)
    {
        end_ = s;
        return nullptr;
    }

    Char* Fail(Char* s)
    {
        ok_ = false;
        return End(s);
    }

    // The value from begin to end, which gets its NUL, trimmed when flag is set.
    // plain: the value has no white space at either end and no run of two
    // white-space characters, so that trimming would change nothing.
    Char* TrimValue(Char* begin, Char* end, unsigned flag, bool plain = false)
    {
        if (!(flags_ & flag) || plain) {
            *end = 0;
            return begin;
        }
        return XmlTrimRange(begin, end, (flags_ & XmlCollapseSpace) != 0);
    }

    static Char* SkipByteOrderMark(Char* text)
    {
        if constexpr (sizeof(Char) == 1)
            return StartsWith(text, "\xEF\xBB\xBF") ? text + 3 : text;
        else
            return *text == 0xFEFF ? text + 1 : text;
    }

    void Trim(void** value, unsigned flag)
    {
        if (!(flags_ & flag) || !*value)
            return;
        auto* text = static_cast<Char*>(*value);
        Char* end = text;
        while (*end)
            ++end;
        *value = XmlTrimRange(text, end, (flags_ & XmlCollapseSpace) != 0);
    }

    XmlNodeRecord* Append(int type)
    {
        XmlNodeRecord* node = XmlAppendChild(cursor_, step_, type, pool_, kForm);
        if (!node)
            ok_ = false;
        return node;
    }

    // Scans character data from s to its end: the quote end for a value, '<'
    // for text, or the NUL. A '<' in a value or a broken reference makes the
    // text not well-formed; white space that begins the data or follows other
    // white space clears plain.
    template <bool kValue>
    Char* ScanData(Char* s, Char end, bool& plain)
    {
#ifdef __SSE2__
        // The end as a constant of the loop.
        if constexpr (sizeof(Char) == 1) {
            if (!kValue)
                return ScanDataBytes<false, '<'>(s, plain);
            return end == '"' ? ScanDataBytes<true, '"'>(s, plain) : ScanDataBytes<true, '\''>(s, plain);
        }
#endif
        Char* begin = s;
        for (;; ++s) {
            s = SkipPlain(s, kValue ? kValueStops : kTextStops);
            Char c = *s;
            if (c == end || c == 0)
                return s;
            if (c == '<')
                ok_ = false;
            else if (c == '&' && !AmpersandOk(s))
                ok_ = false;
            else if (XmlIsSpace(c) && (s == begin || XmlIsSpace(s[-1])))
                plain = false;
        }
    }

#ifdef __SSE2__
    // ScanData over UTF-8, 16 bytes at a time, with the ends, white space and
    // marks of a block found as bits. A block is judged as a whole, without a
    // branch on which stop comes first: values and text hold white space as
    // often as not, and a branch on it would be a guess lost every other time.
    template <bool kValue, char kEnd>
    char* ScanDataBytes(char* s, bool& plain)
    {
        const __m128i endChar = _mm_set1_epi8(kEnd);
        const __m128i blank = _mm_set1_epi8(32);
        const __m128i zero = _mm_setzero_si128();
        unsigned afterSpace = 1;  // the start counts as coming after white space
        unsigned runs = 0;        // set where white space follows white space
        for (char* p = s;;) {
            unsigned skip = 0;
            const __m128i v = LoadScan(p, &skip);
            const unsigned count = 16 - skip;
            const __m128i nul = _mm_cmpeq_epi8(v, zero);
            const unsigned ends = Bits(_mm_or_si128(_mm_cmpeq_epi8(v, endChar), nul)) >> skip;
            // The bytes before the first end, or, with none, the whole block
            // (all bits set).
            const unsigned inside = (ends & (0u - ends)) - 1;
            const __m128i space = _mm_andnot_si128(nul, _mm_cmpeq_epi8(_mm_min_epu8(v, blank), v));
            const unsigned spaces = (Bits(space) >> skip) & inside;
            runs |= spaces & ((spaces << 1) | afterSpace);
            __m128i mark = _mm_cmpeq_epi8(v, _mm_set1_epi8('&'));
            if (kValue)
                mark = _mm_or_si128(mark, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
            for (unsigned marks = (Bits(mark) >> skip) & inside; marks; marks &= marks - 1) {
                const char* at = p + __builtin_ctz(marks);
                if (*at == '<' || !AmpersandOk(at))
                    ok_ = false;
            }
            if (ends) {
                if (runs)
                    plain = false;
                return p + __builtin_ctz(ends);
            }
            afterSpace = (spaces >> (count - 1)) & 1;
            p += count;
        }
    }
#endif

    // Skips to the next '<' and returns the position after it; text skipped on
    // the way is an error when flagText is set and it is not white space. In a
    // subset only parameter-entity references ("%name;") may stand between
    // the declarations.
    Char* SkipText(Char* s, bool flagText)
    {
        for (;; ++s) {
            Char c = *s;
            if (c == '<')
                return s + 1;
            if (c == 0)
                return End(s);
            if (XmlIsSpace(c) || IgnoresTextHere())
                continue;
            if (!flagText && inSubset_ && c == '%' && NameStartOk(s[1]) && NameCharAt(s + 1)) {
                Char* nameEnd = SkipName(s + 1);
                if (*nameEnd == ';') {
                    s = nameEnd;
                    continue;
                }
            }
            if (flagText || inSubset_)
                ok_ = false;
        }
    }

    // s is just after a '<'. Returns the position after the next '<' to handle,
    // or null when the parse ends.
    Char* Markup(Char* s)
    {
        Char c = *s;
        if (c == '?') {
            if (NameCharAt(s + 1))
                return Pi(s + 1);
            ok_ = false;
            s = FindChar(s, '>');
            return *s ? SkipText(s + 1, false) : End(s);
        }
        if (c == '!') {
            if (s[1] == '-' && s[2] == '-')
                return Comment(s + 3);
            if (StartsWith(s + 1, "[CDATA["))
                return Section(s + 8, XmlTypeCdata);
            if (StartsWith(s + 1, "[INCLUDE["))
                return Section(s + 10, XmlTypeInclude);
            if (StartsWith(s + 1, "DOCTYPE"))
                return Doctype(s + 8);
            if (NameCharAt(s + 1))
                return Declaration(s + 1);
            ok_ = false;
            return SkipText(s, false);
        }
        if (c == '/')
            return EndTag(s + 1);
        if (NameCharAt(s))
            return Element(s);
        ok_ = false;
        return SkipText(s, false);
    }

    // Character data after a tag (white space alone makes no node).
    Char* Content(Char* s)
    {
        s = SkipSpace(s);
        if (*s == '<')
            return s + 1;
        if (*s == 0)
            return End(s);
        if (IgnoresTextHere())
            return SkipText(s, true);
        Char* value = s;
        bool plain = true;
        s = ScanData<false>(s, '<', plain);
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
    TagEnd Attributes(XmlNodeRecord* node, Char*& cursor, bool pi, Char* pendingNul)
    {
        // The new records are collected, to be added to the node at once.
        AttributeBatch batch;
        TagEnd end = ReadAttributes(node, cursor, pi, pendingNul, batch);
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
        // A new record's first batch, as nearly every tag has: its array is
        // taken from the pool just the batch's size (as XmlAppendAttributes
        // would make it) and filled here, without a call for each step.
        if (pool_ && !node->attributes && node->attributeCapacity == 0 && batch.count > 0) {
            void* memory = pool_->Allocate(batch.count * sizeof(XmlAttributeRecord*));
            if (memory) {
                auto** array = static_cast<XmlAttributeRecord**>(memory);
                for (unsigned i = 0; i < batch.count; ++i)
                    array[i] = batch.records[i];
                node->attributes = array;
                node->attributeCount = node->attributeCapacity = batch.count;
                node->pooled |= XmlPooledAttributes;
                batch.count = 0;
                return true;
            }
        }
        bool added = XmlAppendAttributes(node, batch.records, batch.count, step_, pool_);
        batch.count = 0;
        if (!added)
            ok_ = false;
        return added;
    }

    TagEnd ReadAttributes(XmlNodeRecord* node, Char*& cursor, bool pi, Char* pendingNul, AttributeBatch& batch)
    {
        // The position is a local, stored back once at the end.
        Char* s = cursor;
        auto done = [&cursor, &s](TagEnd end) {
            cursor = s;
            return end;
        };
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
            Char c = *s;
            if (c == 0)
                return done(TagTextEnded);
            if (NameCharAt(s)) {
                if (!NameStartOk(c) && !pi)
                    ok_ = false;
                if (batch.count == kBatchSize && !FlushAttributes(node, batch))
                    return done(TagTextEnded);
                XmlAttributeRecord* attribute = XmlNewAttribute(pool_, kForm);
                if (!attribute) {
                    ok_ = false;
                    return done(TagTextEnded);
                }
                batch.records[batch.count++] = attribute;
                attribute->name = s;
                Char* nameEnd = SkipName(s);
                // Most names are followed by their '=', and '=' by the quote.
                s = *nameEnd == '=' ? nameEnd : SkipSpace(nameEnd);
                if (*s != '=') {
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
                if (!XmlIsQuote(*s))
                    s = SkipSpace(s);
                Char quote = *s;
                if (!XmlIsQuote(quote)) {
                    // Not quoted: the attribute has no value; the word is passed over.
                    ok_ = false;
                    while (*s && !XmlIsSpace(*s) && *s != '>' && !((*s == '/' || *s == '?') && s[1] == '>'))
                        ++s;
                    continue;
                }
                Char* value = ++s;
                // The scan runs on a local copy: s is a reference, written back
                // at every step otherwise. s[-1] is the quote at first.
                bool plain = true;
                Char* p = ScanData<true>(value, quote, plain);
                if (*p == 0) {
                    attribute->value = value;
                    s = p;
                    return done(TagTextEnded);
                }
                s = p;
                attribute->value = TrimValue(value, s, XmlTrimAttributes, plain && (s == value || !XmlIsSpace(s[-1])));
                c = *++s;
                if (c == ' ') {
                    // The usual separator before the next attribute.
                    ++s;
                    continue;
                }
                if (!XmlIsSpace(c) && c != '>' && c != '/' && !(pi && c == '?'))
                    ok_ = false;
                continue;
            }
            if (pi) {
                if (c == '?' && s[1] == '>') {
                    consume();
                    ++s;
                    return done(TagClosed);
                }
                // Free text inside a processing instruction is passed over.
                consume();
                continue;
            }
            if (c == '>') {
                consume();
                return done(TagOpen);
            }
            if (c == '/') {
                consume();
                if (*s == '>') {
                    ++s;
                    return done(TagClosed);
                }
                ok_ = false;
                continue;
            }
            ok_ = false;
            consume();
        }
    }

    Char* Element(Char* s)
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
        Char* pendingNul = nullptr;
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

    Char* EndTag(Char* s)
    {
        // Nearly every end tag is the open element's name and '>': compared
        // in one pass, without first finding where the name ends.
        if (!AtTop() && cursor_->type == XmlTypeElement && cursor_->name) {
            const auto* open = static_cast<const Char*>(cursor_->name);
            size_t i = 0;
            while (open[i] && open[i] == s[i])
                ++i;
            if (!open[i] && s[i] == '>') {
                cursor_ = cursor_->parent;
                --depth_;
                return Content(s + i + 1);
            }
        }
        Char* name = s;
        s = SkipName(s);
        size_t length = s - name;
        s = SkipSpace(s);
        if (*s != '>') {
            ok_ = false;
            s = FindChar(s, '>');
            if (*s == 0)
                return End(s);
        }
        ++s;
        if (AtTop()) {
            ok_ = false;  // nothing is open: the end tag is passed over
            return Content(s);
        }
        const auto* open = static_cast<const Char*>(cursor_->name);
        if (cursor_->type != XmlTypeElement || !open || !SameName(open, name, length))
            ok_ = false;
        cursor_ = cursor_->parent;
        --depth_;
        return Content(s);
    }

    Char* Pi(Char* s)
    {
        if (!(flags_ & XmlParsePi)) {
            for (;; ++s) {
                if (*s == 0)
                    return Fail(s);
                if (*s == '?' && s[1] == '>')
                    return SkipText(s + 2, false);
            }
        }
        XmlNodeRecord* node = Append(XmlTypePi);
        if (!node)
            return End(s);
        node->name = s;
        s = SkipName(s);
        Char* pendingNul = nullptr;
        if (XmlIsSpace(*s))
            *s++ = 0;
        else
            pendingNul = s;
        if (Attributes(node, s, true, pendingNul) == TagTextEnded)
            return Fail(s);
        return Content(s);
    }

    Char* Comment(Char* s)
    {
        Char* p = s;
        for (;; ++p) {
            p = FindChar(p, '-');
            if (*p == 0)
                return Fail(p);
            if (p[1] == '-') {
                if (p[2] == '>')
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
    Char* Section(Char* s, int type)
    {
        Char* p = s;
        for (;; ++p) {
            p = FindChar(p, ']');
            if (*p == 0)
                return Fail(p);
            if (p[1] == ']' && p[2] == '>')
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
    // crossed is set for a processing instruction whose quote is still open at
    // its "?>": its own parse would read on past that end.
    static Char* MatchBracket(Char* s, bool& crossed)
    {
        int level = 1;
        while (*s) {
            if (s[0] == '<' && s[1] == '!' && s[2] == '-' && s[3] == '-') {
                s = SkipPast(s + 4, "-->");
            } else if (s[0] == '<' && s[1] == '?') {
                Char* end = SkipPast(s + 2, "?>");
                Char quote = 0;
                for (Char* p = s + 2; p < end; ++p) {
                    if (quote ? *p == quote : XmlIsQuote(*p))
                        quote = quote ? 0 : *p;
                }
                if (quote)
                    crossed = true;
                s = end;
            } else if (s[0] == '<' && s[1] == '!' && s[2] != '[') {
                for (s += 2; *s && *s != '>'; ++s) {
                    if (XmlIsQuote(*s)) {
                        s = FindChar(s + 1, *s);
                        if (*s == 0)
                            return s;
                    }
                }
                if (*s)
                    ++s;
            } else if (*s == '[') {
                ++level;
                ++s;
            } else if (*s == ']' && --level == 0) {
                break;
            } else {
                ++s;
            }
        }
        return s;
    }

    // The position just after the first occurrence of end at or after s, or
    // of the terminating NUL.
    static Char* SkipPast(Char* s, const char* end)
    {
        const size_t length = std::strlen(end);
        for (; *s; ++s) {
            if (StartsWith(s, end))
                return s + length;
        }
        return s;
    }

    Char* Doctype(Char* s)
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
                if (*s == '[') {
                    bool crossed = false;
                    s = MatchBracket(s + 1, crossed);
                    if (crossed)
                        ok_ = false;
                    if (*s == 0)
                        return Fail(s);
                } else if (*s == '>') {
                    return SkipText(s + 1, true);
                }
            }
        }
        s = SkipSpace(s);
        XmlNodeRecord* node = Append(XmlTypeDoctype);
        if (!node)
            return End(s);
        Char* pendingNul = nullptr;
        auto consume = [&pendingNul, &s]() {
            ++s;
            if (pendingNul) {
                *pendingNul = 0;
                pendingNul = nullptr;
            }
        };
        for (;;) {
            Char c = *s;
            if (c == 0)
                return Fail(s);
            if (XmlIsSpace(c)) {
                consume();
            } else if (NameCharAt(s)) {
                XmlAttributeRecord* word = XmlAppendAttribute(node, node->attributeCount == 0 ? 3 : 1, pool_, kForm);
                if (!word)
                    return Fail(s);
                word->name = word->value = s;
                s = SkipName(s);
                pendingNul = s;
            } else if (XmlIsQuote(c)) {
                if (node->attributeCount == 0)
                    ok_ = false;  // the root element's name must come first
                consume();
                Char* value = s;
                s = FindChar(s, c);
                if (*s == 0)
                    return Fail(s);
                *s++ = 0;
                XmlAttributeRecord* string = XmlAppendAttribute(node, 1, pool_, kForm);
                if (!string)
                    return Fail(s);
                string->value = value;
            } else if (c == '[' || c == '>') {
                break;
            } else {
                ok_ = false;
                consume();
            }
        }
        if (node->attributeCount == 0)
            ok_ = false;
        if (*s == '>') {
            consume();
            return SkipText(s, true);
        }
        consume();  // the '['
        Char* subset = s;
        bool crossed = false;
        s = MatchBracket(s, crossed);
        if (crossed)
            ok_ = false;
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
            *FindChar(subset, '<') = 0;
        }
        if (flags_ & XmlSubsetOnly) {
            requestedStop_ = true;
            return End(s);
        }
        if (!(flags_ & XmlParseSubset))
            Trim(&node->value, XmlTrimDoctype);
        s = SkipSpace(s);
        if (*s != '>') {
            ok_ = false;
            s = FindChar(s, '>');
            if (*s == 0)
                return End(s);
        }
        return SkipText(s + 1, true);
    }

    Char* Declaration(Char* s)
    {
        Char* keyword = s;
        s = SkipName(s);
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
            s = FindChar(s, '>');
            return *s ? SkipText(s + 1, !inSubset_) : Fail(s);
        }
        s = SkipSpace(s);
        Char* percent = nullptr;
        if (*s == '%') {
            percent = s++;
            s = SkipSpace(s);
        }
        Char* name = s;
        s = SkipName(s);
        if (s == name) {
            ok_ = false;
        } else if (percent) {
            // "% name" is kept as "%name": the '%' moves next to the name.
            *--name = '%';
        }
        if (s > name)
            node->name = name;
        Char c = *s;
        if (c == 0)
            return Fail(s);
        if (c == '>') {
            *s = 0;
            return SkipText(s + 1, !inSubset_);
        }
        if (!XmlIsSpace(c)) {
            ok_ = false;
            Char* close = FindChar(s, '>');
            if (*close == 0)
                return Fail(close);
            *s = 0;
            return SkipText(close + 1, !inSubset_);
        }
        *s++ = 0;
        s = SkipSpace(s);
        Char* value = s;
        for (;; ++s) {
            Char v = *s;
            if (v == 0)
                return Fail(s);
            if (v == '>')
                break;
            // A quoted literal is passed over whole in every declaration, as
            // the subset's end was found: read otherwise, a literal and a
            // comment or processing instruction could cut across each other.
            // Only an entity's value may hold markup.
            if (XmlIsQuote(v)) {
                Char* close = s + 1;
                for (; *close && *close != v; ++close) {
                    if (*close == '<' && !entity)
                        ok_ = false;
                }
                if (*close == 0)
                    return Fail(close);
                s = close;
            }
        }
        node->value = TrimValue(value, s, XmlTrimDecls);
        return SkipText(s + 1, !inSubset_);
    }
};

}  // namespace

namespace {

template <class Char>
Char* ParseText(Char* text, XmlNodeRecord* node, unsigned step, unsigned flags, bool* wellFormed, XmlPool* pool)
{
    if (!text || !node) {
        if (wellFormed)
            *wellFormed = false;
        return text;
    }
    Parser<Char> parser(node, step, flags, false, pool);
    Char* end = parser.Run(text);
    if (wellFormed)
        *wellFormed = parser.Ok();
    return end;
}

}  // namespace

wchar_t* XmlParse(wchar_t* text, XmlNodeRecord* node, unsigned step, unsigned flags, bool* wellFormed,
                  XmlPool* pool)
{
    return ParseText(text, node, step, flags, wellFormed, pool);
}

char* XmlParseUtf8(char* text, XmlNodeRecord* node, unsigned step, unsigned flags, bool* wellFormed, XmlPool* pool)
{
    return ParseText(text, node, step, flags, wellFormed, pool);
}
