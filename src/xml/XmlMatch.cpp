// Wildcard matching of names: '*', '?' and character sets, over the whole text.
#include "xml/XmlTree.h"

#include "xml/XmlUtf8.h"

namespace {

// Matches one character against the set that starts just after '['. On return
// *next points past the closing ']'. Returns false with *next unchanged when the
// set is not closed; the '[' then stands for itself.
bool MatchSet(const wchar_t* set, wchar_t c, const wchar_t** next, bool* matched)
{
    const wchar_t* p = set;
    bool negate = false;
    if (*p == L'!') {
        negate = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    for (;;) {
        wchar_t m = *p;
        if (m == 0)
            return false;
        if (m == L']' && !first)
            break;
        first = false;
        if (p[1] == L'-' && p[2] != 0 && p[2] != L']' && m < p[2]) {
            if (c >= m && c <= p[2])
                found = true;
            p += 3;
            continue;
        }
        if (c == m)
            found = true;
        ++p;
    }
    *next = p + 1;
    *matched = found != negate;
    return true;
}

// Matches one pattern element (not '*') at p against c; *next gets the element's end.
bool MatchOne(const wchar_t* p, wchar_t c, const wchar_t** next)
{
    if (*p == L'?') {
        *next = p + 1;
        return true;
    }
    if (*p == L'[') {
        bool matched = false;
        if (MatchSet(p + 1, c, next, &matched))
            return matched;
    }
    *next = p + 1;
    return *p == c;
}

// Reading the text one character at a time: wide text, or UTF-8 decoded on the way.
inline wchar_t CharAt(const wchar_t* t, size_t* length)
{
    *length = 1;
    return *t;
}

inline wchar_t CharAt(const char* t, size_t* length)
{
    return XmlUtf8At(t, length);
}

template <class Char>
int Match(const wchar_t* pattern, const Char* text)
{
    if (!pattern || !text)
        return -1;
    // Greedy matching with one back-tracking point (the last star): linear in
    // practice and never exponential, whatever the pattern.
    const wchar_t* p = pattern;
    const Char* t = text;
    const wchar_t* starPattern = nullptr;
    const Char* starText = nullptr;
    for (;;) {
        if (*p == L'*') {
            while (*p == L'*')
                ++p;
            if (*p == 0)
                return 0;
            starPattern = p;
            starText = t;
            continue;
        }
        if (*t == 0)
            return *p == 0 ? 0 : 1;
        size_t length = 0;
        wchar_t c = CharAt(t, &length);
        const wchar_t* next = nullptr;
        if (*p != 0 && MatchOne(p, c, &next)) {
            p = next;
            t += length;
            continue;
        }
        if (!starPattern)
            return 1;
        p = starPattern;
        CharAt(starText, &length);
        starText += length;
        t = starText;
    }
}

// A pattern without a wildcard matches only itself: compared as it is.
template <class Char>
int Equal(const wchar_t* pattern, const Char* text)
{
    const Char* t = text;
    for (const wchar_t* p = pattern; *p; ++p) {
        size_t length = 0;
        if (*t == 0 || CharAt(t, &length) != *p)
            return 1;
        t += length;
    }
    return *t == 0 ? 0 : 1;
}

// Most lookups name an attribute or an element exactly.
bool HasWildcard(const wchar_t* pattern)
{
    for (const wchar_t* p = pattern; *p; ++p) {
        if (*p == L'*' || *p == L'?' || *p == L'[')
            return true;
    }
    return false;
}

}  // namespace

bool XmlTextEquals(const wchar_t* text, const void* stored, unsigned char form)
{
    if (!text || !stored)
        return false;
    if (form == XmlTextUtf8)
        return Equal(text, static_cast<const char*>(stored)) == 0;
    return Equal(text, static_cast<const wchar_t*>(stored)) == 0;
}

int XmlMatch(const wchar_t* pattern, const wchar_t* text)
{
    if (pattern && text && !HasWildcard(pattern))
        return Equal(pattern, text);
    return Match(pattern, text);
}

int XmlMatchText(const wchar_t* pattern, const void* text, unsigned char form)
{
    if (!pattern || !text)
        return -1;
    const bool exact = !HasWildcard(pattern);
    if (form == XmlTextUtf8) {
        const auto* utf8 = static_cast<const char*>(text);
        return exact ? Equal(pattern, utf8) : Match(pattern, utf8);
    }
    const auto* wide = static_cast<const wchar_t*>(text);
    return exact ? Equal(pattern, wide) : Match(pattern, wide);
}
