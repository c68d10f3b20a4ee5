// The meeting password on the site (the password file and the random event
// folder it leads to) and in the settings.
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/PasswordObscuring.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <wx/config.h>
#include <wx/intl.h>

namespace {

// The file service's answer for a path that is not there.
bool IsMissingReply(const wxString& reply)
{
    return reply == "ERROR: not found";
}

}  // namespace

bool NMeetingInfoDlg::SetPassword(const wxString& previous)
{
    if (!room) return false;
    if (previous == password_) return true;
    if (!room->IsLoginAsHost()) return false;
    SiteConnection& site = room->GetSite();
    const wxString fileName = GetPasswordFileName(password_);
    // The folder's name is random, never a function of the password: the
    // password file, which the site serves to nobody, alone leads to it. A
    // copy keeps its source's folder, which receives the source's data.
    const bool keep = keepCopiedFolder_ && previous.empty() && eventFolder_ != "evt" && IsEventFolderName(eventFolder_);
    keepCopiedFolder_ = false;
    const wxString folderName = keep ? eventFolder_ : MakeEventFolderName();
    const wxString text = MakePasswordFileText(password_, folderName);
    if (text.empty()) {
        Log("No random event folder could be made for meeting %d", id);
        return false;
    }
    const wxScopedCharBuffer content = text.utf8_str();
    // The new file goes up first: a failed upload leaves the old password in
    // force rather than none at all.
    if (!UploadFile(content.data(), content.length(), fileName, wxString())) return false;
    // Two passwords can share a sum, and so a file name: the new file stays.
    // A file of the name earlier versions used, which a server that reads no
    // access rules serves, goes whichever password wrote it.
    const wxString folder = AddTrailingSlash(folder_);
    site.RmFile(folder + GetOldPasswordFileName(password_), false);
    if (!previous.empty()) {
        if (GetPasswordFileName(previous) != fileName) site.RmFile(folder + GetPasswordFileName(previous), false);
        if (GetOldPasswordFileName(previous) != GetOldPasswordFileName(password_))
            site.RmFile(folder + GetOldPasswordFileName(previous), false);
    }
    bool result = true;
    // The meeting's data (a recording, the chat of a run) follow its password:
    // its event folder moves to the new name, so that the old name, which a
    // derived one lets anyone find, leads nowhere. One that is not known by
    // name is the first "evt" folder; a meeting that never ran has none.
    if (!keep) {
        const wxString old = eventFolderAsked_ && IsEventFolderName(eventFolder_) ? eventFolder_ : wxString("evt*");
        if (!site.ScriptRename(folder + old, folder + folderName, false) && !IsMissingReply(site.GetReplyText()))
            result = false;
    }
    SetEventFolder(folderName);
    // A password the settings cannot hold (reported there) would be lost at
    // the next load: the caller learns that it was not kept.
    if (wxConfigBase* store = wxConfigBase::Get()) {
        store->SetPath(SettingsGroup());
        if (!WritePassword(*store, SettingsKey(), password_)) result = false;
        store->Flush();
    }
    return result;
}

bool NMeetingInfoDlg::RemovePassword(const wxString& password)
{
    if (!room) return true;
    if (wxConfigBase* store = wxConfigBase::Get()) {
        const wxString group = SettingsGroup();
        store->SetPath(group);
        const wxString key = SettingsKey();
        if (store->HasEntry(key)) store->DeleteEntry(key, false);
        for (size_t i = 0; i < kObscuredMaxBytes / 4; ++i) {
            const wxString numbered = wxString::Format("%s%zu", key, i);
            if (store->HasEntry(numbered)) store->DeleteEntry(numbered, false);
        }
        const bool empty = store->GetNumberOfEntries() == 0 && store->GetNumberOfGroups() == 0;
        store->SetPath("/");
        if (empty) store->DeleteGroup(group);
        store->Flush();
    }
    SiteConnection& site = room->GetSite();
    site.RmFile(AddTrailingSlash(folder_) + GetPasswordFileName(password), false);
    site.RmFile(AddTrailingSlash(folder_) + GetOldPasswordFileName(password), false);
    if (status == MeetingRecorded && eventFolder_ != "evt")
        site.ScriptRename(folder_ + "/evt*", folder_ + "/evt", false);
    SetEventFolder("evt");
    return true;
}

wxString NMeetingInfoDlg::GetEventFolder() const
{
    if (!eventFolderAsked_) FindEventFolder();
    return eventFolderAsked_ ? eventFolder_ : wxString();
}

bool NMeetingInfoDlg::FindEventFolder() const
{
    if (password_.empty()) {
        eventFolder_ = "evt";
        eventFolderAsked_ = true;
        return true;
    }
    // Only the site's answer names the folder: a name derived from the
    // password, or one kept from a failed ask, may lead nowhere or elsewhere.
    // Nothing is remembered until the site answers; each use asks again.
    eventFolder_.clear();
    eventFolderAsked_ = false;
    if (!room) return false;
    SiteConnection& site = room->GetSite();
    const wxString url = MakeScriptUrl(JoinPath(site.GetSiteUrl(), folder_), "npassword",
                                       "password=" + EncodeUrlText(password_));
    const wxString action = wxString::Format(_("Couldn't find the event folder of meeting '%s'."), title_);
    UrlTransfer& http = site.GetHttp();
    // The password file is behind the site's web login like any other file.
    if (!room->WithSiteLogin([&] { return http.Get(url, false); })) {
        // A refused login is the whole story: the folder may well be there.
        if (ClassifySiteFailure(http) == SiteFailureCause::LoginRefused)
            ReportErrorText(DescribeSiteFailure(http, url));
        else if (!http.WasCancelled())
            ReportErrorText(SiteFailureMessage(http, url, action));
        return false;
    }
    const wxString reply = site.GetReplyText();
    wxArrayString lines;
    SplitString(reply, lines, '\n', false, false);
    if (lines.size() < 2 || lines[0] != "OK" || !IsEventFolderName(lines[1])) {
        Log("%s gives no event folder for meeting %d:\n%s", UrlTransfer::AddressForLog(url), id, reply);
        wxString message = _("The site did not confirm the meeting's password, which leads to the folder of its "
                             "events. Try again later, or set the password again in the meeting's properties.");
        if (reply.StartsWith("ERROR: ")) message += "\n" + reply.Mid(7).BeforeFirst('\n');
        ReportErrorText(message + "\n" + action);
        return false;
    }
    eventFolder_ = lines[1];
    eventFolderAsked_ = true;
    // A running meeting's attendees were told this folder: it keeps its name
    // until the meeting ends (the site keeps it for the same reason).
    if (eventFolder_ == GetEventFolderName(password_) && room->IsLoginAsHost() && status != MeetingStarted &&
        !MoveDerivedEventFolder())
        Log("The event folder of meeting %d keeps the name derived from its password", id);
    return true;
}

bool NMeetingInfoDlg::MoveDerivedEventFolder() const
{
    SiteConnection& site = room->GetSite();
    const wxString fresh = MakeEventFolderName();
    const wxString text = MakePasswordFileText(password_, fresh);
    if (text.empty()) return false;
    const wxString folder = AddTrailingSlash(folder_);
    // The folder moves first, so that a failure leaves the meeting as it was;
    // a meeting that never ran has none to move. Should the new password file
    // not go up, the folder moves back under the name the old file gives.
    const bool moved = site.ScriptRename(folder + eventFolder_, folder + fresh, false);
    if (!moved && !IsMissingReply(site.GetReplyText())) return false;
    const wxScopedCharBuffer content = text.utf8_str();
    if (!UploadFile(content.data(), content.length(), GetPasswordFileName(password_), wxString())) {
        if (moved) site.ScriptRename(folder + fresh, folder + eventFolder_, false);
        return false;
    }
    site.RmFile(folder + GetOldPasswordFileName(password_), false);
    eventFolder_ = fresh;
    return true;
}
