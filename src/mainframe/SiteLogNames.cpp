/*
 * Turns one line of the site's log listing into the fields the Reports page shows. ParseLogListing
 * splits the line at its last blank, checks the size and the name, then cuts the base name into a
 * display name and a run number. The caller's record is written only after the last check has
 * passed, so a rejected line leaves it as it was.
 */
#include "mainframe/SiteLogNames.h"

namespace {

// Logs longer than this carry the run's number after their last "_".
constexpr size_t kShortBaseLength = 10;
// The random part that the site adds to a log name: "-" and 16 hex digits.
constexpr size_t kRandomPartLength = 17;

// Compares with the ASCII digits only; digits of other scripts do not count, whatever the locale.
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }
bool IsLowerHex(wxUniChar c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

// The leading decimal digits as a number; 0 when there are none.
unsigned long LeadingNumber(const wxString& text)
{
    // Stops at the first character that is no digit: "42-ab" gives 42. Too many digits for the
    // type wrap around without an error.
    unsigned long value = 0;
    for (wxUniChar c : text) {
        if (!IsDigit(c))
            break;
        value = value * 10 + static_cast<unsigned long>(c.GetValue() - '0');
    }
    return value;
}

// Cuts the tail only if it matches exactly: "Standup-0123456789abcdef" becomes "Standup", while
// one uppercase hex digit keeps the name whole.
wxString WithoutRandomPart(const wxString& name)
{
    // A name of exactly 17 characters stays too, since the cut would leave nothing to show.
    if (name.length() <= kRandomPartLength)
        return name;
    const size_t start = name.length() - kRandomPartLength;
    if (name[start] != '-')
        return name;
    for (size_t i = start + 1; i < name.length(); ++i)
        if (!IsLowerHex(name[i]))
            return name;
    return name.Left(start);
}

}  // namespace

bool IsPlainListedName(const wxString& name)
{
    // The leading dot also rules out "." and "..", and both kinds of slash are refused on every
    // platform.
    return !name.empty() && !name.StartsWith(".") && name.find_first_of("/\\") == wxString::npos;
}

bool ParseLogListing(const wxString& line, ListedLog& log)
{
    // "team sync.xml 2048" splits into "team sync.xml" and "2048"; a line with an empty name or an
    // empty size is refused.
    const size_t blank = line.rfind(' ');
    if (blank == wxString::npos || blank == 0 || blank + 1 == line.length())
        return false;
    const wxString sizeField = line.Mid(blank + 1);
    // Checked before the conversion, which would also accept a sign.
    for (wxUniChar c : sizeField)
        if (!IsDigit(c))
            return false;
    const wxString name = line.Left(blank);
    if (!IsPlainListedName(name))
        return false;
    // The comparison is case-sensitive, so ".XML" is refused.
    const size_t extension = name.rfind('.');
    if (extension == wxString::npos || name.Mid(extension + 1) != "xml")
        return false;

    unsigned long long size = 0;
    // With digits only, this fails when the number is too large for the type.
    if (!sizeField.ToULongLong(&size))
        return false;
    // Keeps the division below from showing 0KB. Larger sizes round down: 2047 bytes show as 1KB.
    size = size < 1024 ? 1024 : size;

    const wxString base = name.Left(extension);
    const size_t dot = base.rfind('.');
    wxString display;
    unsigned long number = 0;
    // For "Planning_12-0123456789abcdef" the last "_" is at 8, so the number is 12 and the display
    // name "Planning". A short base such as "a_12" is not split at the "_" and keeps number 0.
    if (base.length() > kShortBaseLength) {
        const size_t underscore = base.rfind('_');
        if (underscore == wxString::npos) {
            display = base;
        } else {
            // Only a dot after the underscore ends the number field; an earlier one would make the
            // unsigned length below wrap around.
            const size_t end = dot != wxString::npos && dot > underscore ? dot : base.length();
            number = LeadingNumber(base.Mid(underscore + 1, end - underscore - 1));
            display = base.Left(underscore);
        }
    } else {
        display = dot == wxString::npos ? base : base.Left(dot);
    }

    log.fileName = name;
    log.displayName = WithoutRandomPart(display);
    log.number = number;
    log.sizeText = wxString::Format("%lluKB", size / 1024);
    return true;
}
