// Creating a new room on the site of the current site profile.
#include "mainframe/MainFrm.h"

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/PendingDialogs.h"
#include "net/FtpProfile.h"
#include "net/SiteFailure.h"
#include "net/UrlTransfer.h"
#include "platform/SecureRandom.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// The script's answer for a path that does not exist.
const char kNotFoundReply[] = "ERROR: not found";

}  // namespace

// Turns typed text into a usable folder name, or returns an empty string as a refusal. Replacement
// comes before the check, so "My Room/1" passes as "My_Room_1" and "Bob's" as "Bobs", while "a.b"
// is refused. The length limit applies to the cleaned name.
wxString NMainFrm::CleanRoomFolderName(const wxString& text)
{
    wxString name = text;
    for (const char* replaced : {" ", "/", "@", "?", "&", "\\", "="})
        name.Replace(replaced, "_");
    name.Replace("'", wxEmptyString);
    name.Replace("\"", wxEmptyString);
    // Only plain names: "." and ".." would make the site itself or its parent
    // the room (which a deletion later removes), and other characters change
    // the meaning of the room's address.
    static const wxRegEx plain("^[A-Za-z0-9_-]{1,64}$", wxRE_EXTENDED);
    return plain.Matches(name) ? name : wxString();
}

// Asks until the name is usable and returns it cleaned. An empty result means the user gave up,
// either by cancelling or by confirming an empty field.
wxString NMainFrm::AskRoomFolderName(const FtpProfile& profile)
{
    const wxString message = _("A new meeting room will be created on") + "\n" + profile.folderUrl + "\n\n" +
                             _("Meeting room folder name (no space):");
    wxString answer = wxString::Format("room%d", SecureRandomSmall());
    for (;;) {
        wxTextEntryDialog dialog(this, message, _("New Meeting Room"), answer);
        dialog.CentreOnParent();
        if (dialog.ShowModal() != wxID_OK || dialog.GetValue().empty())
            return wxString();
        // Kept as typed, so that after a refusal the dialog shows the user's own text to correct,
        // not a new suggestion.
        answer = dialog.GetValue();
        const wxString name = CleanRoomFolderName(answer);
        if (!name.empty())
            return name;
        ShowMessageBox(wxString::Format(_("'%s' cannot be a folder name. Use up to 64 letters A-Z, digits, '_' and "
                                        "'-'."),
                                      answer), wxOK | wxICON_INFORMATION, this);
    }
}

// Settles the profile and folder name first, then fills a new room object from the profile, runs
// the steps on the site and hands the room to OpenRoomAddress. Every failure returns false; those
// after the object exists also destroy it.
bool NMainFrm::CreateRoom()
{
    if (meetingRunning) {
        ShowMessageBox(_("Can't create a meeting room when a meeting is in progress."),
                       wxOK | wxICON_INFORMATION, this);
        return false;
    }
    FtpProfile* profile = optionsDlg->GetCurrentProfile();
    // The user stays in the options until the profile is complete or the dialog is cancelled. The
    // pointer is fetched again each time, since the dialog may have changed which profile is
    // current.
    while (!profile || profile->IsIncomplete()) {
        if (optionsDlg->ShowModal() != wxID_OK)
            return false;
        optionsDlg->SaveSettings();
        profile = optionsDlg->GetCurrentProfile();
    }

    const DeploymentSwitches* deployment = GetMainFrameHost().GetDeployment();
    // A room name fixed by the deployment is not asked for, and unlike a typed one it may name a
    // folder that already exists.
    const bool preset = deployment && !deployment->roomName.empty();
    wxString folder;
    if (preset) {
        folder = CleanRoomFolderName(deployment->roomName);
        if (folder.empty()) {
            ReportError(_("Couldn't use the room folder name '%s'."), deployment->roomName);
            return false;
        }
    } else {
        folder = AskRoomFolderName(*profile);
        if (folder.empty())
            return false;
    }

    wxBusyCursor busy;
    // Until OpenRoomAddress receives it, this function is responsible for the room, hence the
    // Destroy on failure.
    auto* room = new NRoomDlg(this, wxID_ANY, _("Meeting Room Properties"));
    room->NewRoomID();
    // The user's id is made only once and saved at once, so later rooms find it already there.
    if (userID.empty()) {
        userID = NewUserID();
        SaveSettings();
    }
    if (profile->fromInit)
        room->EditFTP = false;
    room->FTPServer = profile->server;
    room->FTPLogin = profile->user;
    room->FTPPassword = profile->password;
    room->UsePasv = profile->passive;
    if (!profile->phpExtension.empty())
        room->PhpExt = profile->phpExtension;
    if (!profile->defaultPage.empty())
        room->defaultPage = profile->defaultPage;
    room->fileperms = profile->permission;
    // The FTP path and the Web address both end in the same folder name, so that files uploaded
    // one way are found the other way.
    room->FTPFolder = JoinPath(profile->folderPath, folder);
    room->RoomURL = JoinPath(profile->folderUrl, folder);
    room->ftpEnabled = profile->IsFtp();

    SiteConnection& site = room->site;
    UrlTransfer& http = site.GetHttp();
    http.showDefaultProgress = true;
    http.progressDelay = 5;
    // The site address is the profile's folder, the parent of the new room, because the room's own
    // folder has yet to be checked and made.
    site.SetSiteUrl(profile->folderUrl);
    site.SetScriptFolder(wxString());
    room->Login = profile->siteUser;
    room->Password = profile->sitePassword;
    room->RememberLogin = profile->rememberSiteLogin;
    if (!room->Login.empty() || !room->Password.empty())
        http.SetLogin(room->Login, room->Password);
    room->LoginAsHost = true;
    room->roomname = _("My Meeting Room");
    room->description = _("Welcome to my meeting room.");

    // The steps on the site; false leaves the new room unmade.
    auto create = [&]() -> bool {
        if (!room->DeployScripts(false))
            return false;
        // Repeats only after a login was entered, to ask about the folder again with it. The loop
        // is left by break only when the script has answered that the folder is missing.
        for (;;) {
            int32_t size = 0;
            bool exists;
            {
                // A failure is the hoped-for answer here, so the braces limit this object to the
                // single request.
                ExpectedRefusal missing(http);
                exists = site.ScriptGetSize(folder, size);
            }
            if (exists) {
                // An existing preset folder is taken as it is. Returning here skips the folder
                // creation and the upload, and does not set entered.
                if (preset)
                    return true;
                ShowMessageBox(wxString::Format(_("Folder '%s' already exists on the server."), folder),
                               wxOK | wxICON_INFORMATION, this);
                return false;
            }
            const int status = http.GetResponseCode();
            const SiteFailureCause cause = ClassifySiteFailure(http, site.GetReplyText());
            // Only a 401 leads to the login question; any other refusal goes on to the error
            // below.
            if (cause == SiteFailureCause::LoginRefused && status == 401) {
                if (room->AskHttpLogin())
                    continue;
                return false;
            }
            // Only the script's own answer says the folder is not there; any
            // other failure may hide an existing room, which must not be
            // written into.
            if (status != 200 || !site.GetReplyText().StartsWith(kNotFoundReply)) {
                ReportErrorText(SiteFailureMessage(
                    http, profile->folderUrl,
                    wxString::Format(_("Couldn't check the folder '%s' on the server."), folder),
                    site.GetReplyText()));
                return false;
            }
            break;
        }
        // The address points to the parent again while the folder is made, and moves to the room
        // itself only once the folder exists.
        site.SetSiteUrl(profile->folderUrl);
        site.SetScriptFolder(wxString());
        if (!room->CreateRoomFolder(true))
            return false;
        room->CopyProfile(*profileDlg);
        site.SetSiteUrl(AddTrailingSlash(room->RoomURL));
        // The order matters, as the first failure stops the rest: the settings are saved only
        // after the files and media are on the site.
        if (!room->UpdateRoomFiles(0x19) || !room->UploadMedia() || !room->SaveSettings())
            return false;
        LogVerbose("Created meeting room '%s'", room->RoomURL);
        room->entered = true;
        return true;
    };

    // A site out of reach is said once, by the network box.
    ReportGather reports;
    const bool created = create();
    // A login the site asked for belongs to the profile, for its next room.
    if (room->Login != profile->siteUser || room->Password != profile->sitePassword ||
        room->RememberLogin != profile->rememberSiteLogin) {
        profile->siteUser = room->Login;
        profile->sitePassword = room->Password;
        profile->rememberSiteLogin = room->RememberLogin;
        optionsDlg->SaveSettings();
    }
    if (!created) {
        const UrlTransfer& ftp = room->site.GetFtp();
        // Without FTP in the profile the cause is set to None, so an unused connection cannot be
        // blamed.
        const SiteFailureCause ftpCause = room->ftpEnabled ? ClassifySiteFailure(ftp) : SiteFailureCause::None;
        const SiteFailureCause httpCause = ClassifySiteFailure(http);
        // Only a missing connection or a timeout gives a text here. The texts are made before
        // Destroy because both connections belong to the room.
        const wxString ftpError =
            ftpCause == SiteFailureCause::NoConnection || ftpCause == SiteFailureCause::TimedOut
                ? DescribeSiteFailure(ftp, "ftp://" + room->FTPServer)
                : wxString();
        const wxString httpError = httpCause == SiteFailureCause::NoConnection || httpCause == SiteFailureCause::TimedOut
                                       ? DescribeSiteFailure(http, profile->folderUrl)
                                       : wxString();
        room->Destroy();
        // With at most one text, joining them gives that text or nothing; two are put on separate
        // lines.
        const wxString networkError = ftpError.empty() || httpError.empty() ? ftpError + httpError
                                                                             : ftpError + "\n" + httpError;
        // For other causes the text is empty and the reports gathered so far are kept.
        if (!networkError.empty()) {
            reports.Drop();
            ShowNetworkMessage(networkError, profile->folderUrl);
        }
        return false;
    }
    // The result is not looked at: once the site's steps have succeeded, the room counts as
    // created.
    OpenRoomAddress(wxString(), room, 1);
    return true;
}

void NMainFrm::OnNewRoom(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const DeploymentSwitches* deployment = GetMainFrameHost().GetDeployment();
    // The limit applies only when the list already holds a room, so the first one can still be
    // made.
    if (deployment && deployment->singleRoom && roomCombo->GetCount() > 0) {
        ShowMessageBox(_("You can only have one meeting room."), wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (CreateRoom()) {
        NRoomDlg* room = GetRoom(-1);
        if (room && room->meetings.empty()) {
            wxCommandEvent newMeeting(wxEVT_MENU, ID_NEW_MEETING);
            // Posted, not called, so that it runs after this handler has returned and released
            // MainFrameBusy. A handler taking the same guard would do nothing if run from here.
            GetEventHandler()->AddPendingEvent(newMeeting);
        }
    }
}

void NMainFrm::KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password,
                             bool remember)
{
    // A login not to be remembered leaves the profile's as it was.
    FtpProfile* profile = optionsDlg && remember ? optionsDlg->FindProfileOfRoom(roomUrl) : nullptr;
    // Nothing is written when no profile matches or the login is already stored. Since only a
    // login to be remembered gets past this point, the flag below is simply set to true.
    if (!profile || (profile->siteUser == user && profile->sitePassword == password && profile->rememberSiteLogin))
        return;
    profile->siteUser = user;
    profile->sitePassword = password;
    profile->rememberSiteLogin = true;
    optionsDlg->SaveProfiles();
}
