/*
 * Plain text and number rules that take their input by argument and keep no state between calls.
 * Most return a changed copy or the input as it was; the folder name is the exception, being drawn
 * from random numbers.
 */
#include "options/ProfileRules.h"

#include <climits>
#include <random>

wxString ProfileGroupName(size_t index)
{
    return wxString::Format(index < 10 ? "Profile0%zu" : "Profile%zu", index);
}

int ClampProfileIndex(int index, size_t count)
{
    // With an empty list, index 0 gives -1, while an index already below 0 comes back unchanged.
    if (index >= 0 && size_t(index) >= count)
        return int(count) - 1;
    if (index < 0 && count > 0)
        return 0;
    return index;
}

wxString ProfileFileName(const wxString& profileName)
{
    wxString name = profileName;
    name.Replace(".", "_");
    if (name.EndsWith("/"))
        name.RemoveLast();
    name.Replace("http://", "");
    name.Replace("https://", "");
    name.Replace("/", "_");
    return name;
}

bool IsValidPhpExtension(const wxString& extension)
{
    if (extension.empty() || extension.length() > 8)
        return false;
    for (wxUniChar c : extension) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

wxString MakeTestFolderName()
{
    std::random_device source;  // the kernel's random source
    std::uniform_int_distribution<int> number(0, INT_MAX);
    const int first = number(source);
    const int second = number(source);
    return wxString::Format("%d%d", first, second);
}

wxString RemoveHomeFolder(const wxString& path, const wxString& home)
{
    // Trailing slashes of the home go first, so "/home/u/" and "/home/u" act alike: "/home/u/web"
    // becomes "/web", and the home itself becomes "/".
    wxString prefix = home;
    while (prefix.length() > 1 && prefix.EndsWith("/"))
        prefix.RemoveLast();
    if (prefix.empty() || prefix == "/" || !path.StartsWith(prefix))
        return path;
    const wxString rest = path.Mid(prefix.length());
    // "/home/u" is not the home of "/home/user2/".
    if (!rest.empty() && !rest.StartsWith("/"))
        return path;
    return rest.empty() ? wxString("/") : rest;
}

wxString FormatPhoneNumber(const wxString& text)
{
    // Only the length is tested, not that the characters are digits: "0123456789" becomes
    // "012-345-6789", and text already dashed has 12 characters and stays.
    if (text.length() != 10)
        return text;
    return text.Mid(0, 3) + "-" + text.Mid(3, 3) + "-" + text.Mid(6, 4);
}

wxString StripDashes(const wxString& text)
{
    wxString result = text;
    result.Replace("-", "");
    return result;
}
