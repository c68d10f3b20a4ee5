#include "util/VersionNumber.h"

#include <cstdio>

static void Scan(const wxString& text, const char* format, int* parts)
{
    parts[0] = parts[1] = parts[2] = parts[3] = 0;
    if (text.empty())
        return;
    const wxScopedCharBuffer narrow = text.utf8_str();
    std::sscanf(narrow.data(), format, &parts[0], &parts[1], &parts[2], &parts[3]);
}

VersionNumber::VersionNumber(const wxString& text)
{
    int p[4];
    Scan(text, "%d.%d.%d.%d", p);
    major = p[0];
    minor = p[1];
    release = p[2];
    build = p[3];
}

VersionNumber::VersionNumber(int major_, int minor_, int release_, int build_)
{
    major = major_;
    minor = minor_;
    release = release_;
    build = build_;
}

VersionNumber VersionNumber::FromResourceText(const wxString& text)
{
    int p[4];
    Scan(text, "%d,%d,%d,%d", p);
    return VersionNumber(p[0], p[1], p[2], p[3]);
}

bool VersionNumber::IsSet() const
{
    return major != 0 || minor != 0 || release != 0 || build != 0;
}

int32_t VersionNumber::Key() const
{
    // Wrap-around, as the key always had; unsigned arithmetic keeps it defined.
    uint32_t k = uint32_t(major) * 1000000u + uint32_t(minor) * 10000u + uint32_t(release) * 100u + uint32_t(build);
    return int32_t(k);
}

wxString VersionNumber::GetText() const
{
    return wxString::Format("%d.%d.%d.%d", major, minor, release, build);
}

wxString VersionNumber::GetLongText() const
{
    return GetText();
}

wxString VersionNumber::GetResourceText() const
{
    return wxString::Format("%d, %d, %d, %d", major, minor, release, build);
}
