// Wildcard matching of names: '*', '?' and character sets, over the whole text.
#include "xml/XmlTree.h"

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

}  // namespace

int XmlMatch(const wchar_t* pattern, const wchar_t* text)
{
    if (!pattern || !text)
        return -1;
    // Greedy matching with one back-tracking point (the last star): linear in
    // practice and never exponential, whatever the pattern.
    const wchar_t* p = pattern;
    const wchar_t* t = text;
    const wchar_t* starPattern = nullptr;
    const wchar_t* starText = nullptr;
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
        const wchar_t* next = nullptr;
        if (*p != 0 && MatchOne(p, *t, &next)) {
            p = next;
            ++t;
            continue;
        }
        if (!starPattern)
            return 1;
        p = starPattern;
        t = ++starText;
    }
}
