// The options dialog's site profiles: the hosting-service and own-site lists,
// their settings group "/FtpProfiles", the Meeting Web Site page's handlers
// and its five profile buttons.
#include "options/OptionsDlg.h"

#include "net/FtpInfoFile.h"
#include "net/FtpProfile.h"
#include "net/InitFile.h"
#include "options/OptionsHost.h"
#include "options/ProfileRules.h"
#include "util/FileDialogs.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/TextUtil.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Absolute, so that SaveProfiles can delete and reopen the group whatever group is current.
// Besides the indexes and flags it holds one subgroup for each own site.
const char kProfilesGroup[] = "/FtpProfiles";

// Deletes the records of a profile list, from its last entry to its first, and empties it.
void ClearProfileList(wxChoice* list)
{
    // The list keeps the records as untyped client data and does not free them, so they must go
    // before Clear drops the pointers. With three entries i runs 2, 1, 0; with none the body is
    // never entered.
    for (unsigned i = list->GetCount(); i-- > 0;)
        delete static_cast<FtpProfile*>(list->GetClientData(i));
    list->Clear();
}

FtpProfile* ProfileAt(const wxChoice* list, int index)
{
    // wxNOT_FOUND is -1 and ends here too, so callers can pass GetSelection() unchecked and need
    // only test for null.
    if (index < 0 || unsigned(index) >= list->GetCount())
        return nullptr;
    return static_cast<FtpProfile*>(list->GetClientData(index));
}

// Goes back to the group that was current when it was made.
class KeepConfigPath {
public:
    // Being restored by the destructor, the group is right again on each way out of the function.
    // The config object has to outlive this one, which keeps only a reference.
    explicit KeepConfigPath(wxConfigBase& config) : config_(config), path_(config.GetPath()) {}
    ~KeepConfigPath() { config_.SetPath(path_); }

private:
    wxConfigBase& config_;
    wxString path_;
};

// The file chosen in a single-selection file dialog.
}  // namespace

// Reads the stored indexes and flags first, then fills both lists, and only then corrects the
// indexes and flags to fit what the lists really hold.
void NOptionsDlg::LoadProfiles()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    KeepConfigPath keep(*config);
    config->SetPath(kProfilesGroup);
    config->Read("CurrentProfile", &CurrentProfile);
    // This key tells the two layouts apart: once it has been written, the conversion below is not
    // run again.
    if (config->HasEntry("CurrentService")) {
        config->Read("CurrentService", &CurrentService);
        config->Read("ChooseService", &ChooseService);
        config->Read("ChooseProfile", &ChooseProfile);
    } else {
        // An earlier version kept the services and the own sites in one list.
        wxString defaultName;
        config->Read("DefaultProfileName", &defaultName);
        // The name only shows that the old list began with a service. Index 0 then means that
        // service; a higher index is an own site and moves down by one, so 3 becomes own site 2.
        if (!defaultName.empty() && CurrentProfile == 0) {
            ChooseService = true;
            ChooseProfile = false;
            CurrentService = 0;
        } else if (!defaultName.empty() && CurrentProfile > 0) {
            ChooseService = false;
            ChooseProfile = true;
            CurrentProfile -= 1;
            CurrentService = 0;
        }
        config->Write("ChooseService", ChooseService);
        config->Write("ChooseProfile", ChooseProfile);
        config->Write("CurrentService", CurrentService);
        config->Write("CurrentProfile", CurrentProfile);
        if (config->HasEntry("DefaultProfileName"))
            config->DeleteEntry("DefaultProfileName", false);
    }

    ClearProfileList(hostingChoice);
    if (const InitFile* init = GetOptionsHost().GetInitFile()) {
        for (const FtpProfile& preset : init->profiles) {
            // Each entry gets its own heap copy, because ClearProfileList deletes what the list
            // holds and must not touch the init file's records.
            auto* profile = new FtpProfile(preset);
            profile->fromInit = true;
            hostingChoice->Append(profile->name, profile);
        }
        ownSiteRadio->Enable(init->useOwnSite);
        // With own sites switched off, a stored choice of an own site is overridden.
        if (!init->useOwnSite) {
            ChooseService = true;
            ChooseProfile = false;
        }
    } else {
        ownSiteRadio->Enable();
    }

    ClearProfileList(siteProfileChoice);
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie)) {
        if (!group.Contains("Profile"))
            continue;
        // Load reads from the current group. Going back with ".." afterwards is needed because
        // GetNextGroup continues in the group that is current.
        config->SetPath(group);
        auto* profile = new FtpProfile(wxString());
        profile->Load(config);
        siteProfileChoice->Append(profile->name, profile);
        config->SetPath("..");
    }

    // The stored indexes may be older than the lists, for example when the init file now has fewer
    // services, so they are clamped only after both lists are filled.
    CurrentService = ClampProfileIndex(CurrentService, hostingChoice->GetCount());
    CurrentProfile = ClampProfileIndex(CurrentProfile, siteProfileChoice->GetCount());
    // Without a service the own site is the only choice left, provided the init file permits it.
    if (hostingChoice->IsEmpty() && ownSiteRadio->IsEnabled()) {
        ChooseService = false;
        ChooseProfile = true;
    }
    // An empty list of hosting services is no choice: it is not shown.
    const bool services = !hostingChoice->IsEmpty() || !ownSiteRadio->IsEnabled();
    hostingRadio->Show(services);
    hostingChoice->Show(services);
    // A page not on screen yet is laid out when it comes: laid out now, at
    // its first tiny size, its radio buttons would be squeezed to nothing.
    if (webSitePage->IsShownOnScreen())
        webSitePage->Layout();
}

// Rewrites the whole group from the members and the own-site list. Of the hosting services only
// the index is stored, since LoadProfiles takes their records from the init file.
void NOptionsDlg::SaveProfiles()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    KeepConfigPath keep(*config);
    // Clears out the subgroups of deleted profiles. Old audio keys in this group go as well, so
    // their values must already be in the members, from where SaveSettings writes them to
    // "/Options".
    config->DeleteGroup(kProfilesGroup);
    config->SetPath(kProfilesGroup);
    config->Write("CurrentProfile", CurrentProfile);
    config->Write("CurrentService", CurrentService);
    config->Write("ChooseService", ChooseService);
    config->Write("ChooseProfile", ChooseProfile);
    for (unsigned i = 0; i < siteProfileChoice->GetCount(); ++i) {
        const FtpProfile* profile = ProfileAt(siteProfileChoice, int(i));
        if (!profile)
            continue;
        // LoadProfiles only picks up groups with "Profile" in their name, so the names made here
        // must contain it.
        config->SetPath(ProfileGroupName(i));
        profile->Save(config);
        config->SetPath("..");
    }
}

// The record stays the property of the list; the pointer is good until the entry is deleted or the
// list is reloaded. Null when nothing is selected.
FtpProfile* NOptionsDlg::GetSelectedProfile() const
{
    return ProfileAt(siteProfileChoice, siteProfileChoice->GetSelection());
}

FtpProfile* NOptionsDlg::FindProfileOfRoom(const wxString& roomUrl) const
{
    FtpProfile* found = nullptr;
    // The slash on both sides makes whole folder names match: "site/meet/" is no prefix of
    // "site/meeting/", while "site/meet" would be.
    const wxString room = AddTrailingSlash(roomUrl);
    for (unsigned i = 0; i < siteProfileChoice->GetCount(); ++i) {
        FtpProfile* profile = ProfileAt(siteProfileChoice, int(i));
        if (!profile || profile->folderUrl.empty())
            continue;
        const wxString folder = AddTrailingSlash(profile->folderUrl);
        // The longest matching folder wins: for room "site/a/b/" a profile for "site/a/b/" beats
        // one for "site/a/". Of equally long ones the first in the list stays.
        if (room.StartsWith(folder) && (!found || folder.length() > AddTrailingSlash(found->folderUrl).length()))
            found = profile;
    }
    return found;
}

void NOptionsDlg::AddProfile(const wxString& name)
{
    const int index = siteProfileChoice->Append(name, new FtpProfile(name));
    // Callers rely on this selection: they fetch the new record with GetSelectedProfile right
    // afterwards.
    siteProfileChoice->SetSelection(index);
    webSiteStatus->SetLabel(wxString());
}

void NOptionsDlg::DeleteSelectedProfile()
{
    const int index = siteProfileChoice->GetSelection();
    if (index >= 0 && unsigned(index) < siteProfileChoice->GetCount()) {
        // The record has to be freed while the entry still gives access to it.
        delete static_cast<FtpProfile*>(siteProfileChoice->GetClientData(index));
        siteProfileChoice->Delete(index);
        const int count = int(siteProfileChoice->GetCount());
        // The next entry moves up and is selected. Deleting index 2 of three leaves count 2, and
        // min(2, 1) selects the new last entry, 1.
        siteProfileChoice->SetSelection(count == 0 ? wxNOT_FOUND : std::min(index, count - 1));
    }
    webSiteStatus->SetLabel(wxString());
}

bool NOptionsDlg::ImportProfileFile(const wxString& path)
{
    FtpInfoFile file(path);
    bool loaded = file.Load();
    // The file may come from anyone: its extension goes into script addresses
    // and into the script stub written on the site.
    if (loaded && !IsValidPhpExtension(file.phpExtension)) {
        Log("Refused site profile file '%s': PHP extension '%s' is not 1 to 8 letters or digits.", path,
            file.phpExtension);
        loaded = false;
    }
    if (!loaded) {
        webSiteStatus->SetLabel(wxString::Format("Couldn't read file '%s'.", wxFileName(path).GetFullName()));
        return false;
    }
    AddProfile(file.name);
    GetSelectedProfile()->SetFromFtpInfo(file);
    webSiteStatus->SetLabel(wxString());
    return true;
}

void NOptionsDlg::OnHostingServiceClick(wxCommandEvent&)
{
    hostingChoice->Enable();
    // The two radio buttons are switched against each other by hand, here and in OnOwnSiteClick.
    ownSiteRadio->SetValue(false);
    siteProfileChoice->Disable();
    for (wxButton* button :
         {addProfileButton, editProfileButton, importProfileButton, exportProfileButton, deleteProfileButton})
        button->Disable();
    webSiteStatus->SetLabel(wxString());
}

void NOptionsDlg::OnOwnSiteClick(wxCommandEvent&)
{
    hostingRadio->SetValue(false);
    siteProfileChoice->Enable();
    for (wxButton* button :
         {addProfileButton, editProfileButton, importProfileButton, exportProfileButton, deleteProfileButton})
        button->Enable();
    hostingChoice->Disable();
    webSiteStatus->SetLabel(wxString());
    if (siteProfileChoice->IsEmpty()) {
        // The wizard opens once this click (or the showing) is over.
        wxCommandEvent add(wxEVT_BUTTON, ID_ADD_PROFILE);
        add.SetEventObject(addProfileButton);
        // The event is queued as a copy, so the local object may go out of scope.
        GetEventHandler()->AddPendingEvent(add);
    }
}

void NOptionsDlg::OnProfileSelected(wxCommandEvent&)
{
    webSiteStatus->SetLabel(wxString());
}

void NOptionsDlg::OnAddProfileClick(wxCommandEvent&)
{
    webSiteStatus->SetLabel(wxString());
    // The wizard works on a separate record; if it is cancelled, no entry has been added yet.
    FtpProfile result{wxString()};
    if (!GetOptionsHost().RunSiteProfileWizard(this, result))
        return;
    AddProfile(result.folderUrl);
    FtpProfile* added = GetSelectedProfile();
    *added = result;
    // The assignment has replaced the whole record, name included. The name is set again so that
    // it agrees with the list entry.
    added->name = result.folderUrl;
    SaveSettings();
}

void NOptionsDlg::OnEditProfileClick(wxCommandEvent&)
{
    webSiteStatus->SetLabel(wxString());
    FtpProfile* profile = GetSelectedProfile();
    if (!profile)
        return;
    // Editing a copy keeps the listed profile intact when the wizard is cancelled.
    FtpProfile result = *profile;
    if (!GetOptionsHost().RunSiteProfileWizard(this, result))
        return;
    *profile = result;
    profile->name = result.folderUrl;
    const int index = siteProfileChoice->GetSelection();
    if (siteProfileChoice->GetString(index) != profile->name) {
        siteProfileChoice->SetString(index, profile->name);
        // Selects the entry again, so that the edited profile stays the selected one whatever the
        // relabelling did to the selection.
        siteProfileChoice->SetSelection(index);
    }
    SaveSettings();
}

void NOptionsDlg::OnImportProfileClick(wxCommandEvent&)
{
    webSiteStatus->SetLabel(wxString());
    wxFileDialog dialog(this, _("Select File"), wxString(), wxString(), "*.nfi", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ImportProfileFile(ChosenFile(dialog));
    SaveSettings();
}

// Only reads the profile, so unlike the add, edit, import and delete handlers it has no settings
// to save.
void NOptionsDlg::OnExportProfileClick(wxCommandEvent&)
{
    const FtpProfile* profile = GetSelectedProfile();
    if (!profile)
        return;
    wxFileDialog dialog(this, _("Save As"), wxString(), ProfileFileName(profile->name), "*.nfi",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path = ChosenFile(dialog);
    if (wxFileName(path).GetExt().empty())
        path += ".nfi";
    FtpInfoFile file(path);
    file.SetFromProfile(*profile);
    file.Save();
}

void NOptionsDlg::OnDeleteProfileClick(wxCommandEvent&)
{
    webSiteStatus->SetLabel(wxString());
    const int index = siteProfileChoice->GetSelection();
    const wxString name = index == wxNOT_FOUND ? wxString() : siteProfileChoice->GetString(index);
    const int answer = ShowMessageBox(wxString::Format(_("Do you want to delete '%s'?"), name),
                                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxYES)
        return;
    DeleteSelectedProfile();
    // Saving rebuilds the settings group from the list, which is what removes the deleted
    // profile's stored subgroup.
    SaveSettings();
}
