/*
 * Plain functions that turn stored or selected indices, file paths and vendor names into the
 * values the options dialog works with, keeping no state.
 */
#include "options/OptionRules.h"

#include <wx/filename.h>
#include <wx/intl.h>

wxString PickAlertSound(int selection, int storedIndex, const wxString& userFile, const wxString& defaultFile)
{
    const int entry = selection >= 0 ? selection : storedIndex;
    if (entry == kSilenceEntry)
        return wxString();
    if (entry == kUserSoundEntry && !userFile.empty())
        return userFile;
    return defaultFile;
}

int ClampToLastEntry(int index, size_t count)
{
    // Index 5 with 3 entries gives 2; index 0 with no entries gives -1.
    if (index >= 0 && size_t(index) >= count)
        return int(count) - 1;
    return index < 0 ? 0 : index;
}

int IndexOrFirst(int index, size_t count)
{
    return index >= 0 && size_t(index) < count ? index : 0;
}

wxString UserSoundLabel(const wxString& path)
{
    return wxFileName(path).GetName() + _(" (user-defined)");
}

bool IsServiceVendor(const wxString& name)
{
    return name.Contains("Telvaro");
}
