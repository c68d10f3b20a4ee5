// The program's four-part version number, compared through one integer key.
#pragma once

#include <wx/string.h>

class VersionNumber {
public:
    VersionNumber() = default;
    // Reads "%d.%d.%d.%d"; parts the text does not supply stay 0.
    explicit VersionNumber(const wxString& text);
    VersionNumber(int major, int minor, int release, int build);
    virtual ~VersionNumber() = default;

    bool IsSet() const;
    bool operator==(const VersionNumber& other) const { return Key() == other.Key(); }
    bool operator!=(const VersionNumber& other) const { return !(*this == other); }
    bool operator<(const VersionNumber& other) const { return Key() < other.Key(); }
    bool operator>(const VersionNumber& other) const { return Key() > other.Key(); }

    // "%d.%d.%d.%d".
    wxString GetText() const;
    wxString GetLongText() const;

    // Reads the resource form "2, 0, 31, 0" (blanks after the commas are skipped).
    static VersionNumber FromResourceText(const wxString& text);
    // The resource form of this version.
    wxString GetResourceText() const;

    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

private:
    // major*1000000 + minor*10000 + release*100 + build, in 32-bit arithmetic.
    int32_t Key() const;
};
