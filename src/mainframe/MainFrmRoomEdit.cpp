// The room commands besides choosing and entering a room: the properties
// dialog and the republishing of what changed, updating the whole site, the
// local room file (saving and opening), the room's page and the room check.
#include "mainframe/MainFrm.h"
#include "mainframe/MainFrmIds.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "net/WebLinks.h"
#include "room/NRoomCheckDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomDialogs.h"
#include "util/Log.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

namespace {

// The room's settings that its viewer shows: a change of any of them makes
// the properties command republish the meetings' files as well.
struct ViewerSettings {
    explicit ViewerSettings(const NRoomDlg& room)
        : hasLogo(room.haslogo), logo(room.logo), hasMusic(room.hasmusic), music(room.music),
          sendAll(room.sendall), seeAll(room.seeall), redirect(room.redirect), redirectUrl(room.redirecturl),
          background(room.viewerbg)
    {
    }
    bool operator==(const ViewerSettings& other) const
    {
        return hasLogo == other.hasLogo && logo == other.logo && hasMusic == other.hasMusic &&
               music == other.music && sendAll == other.sendAll && seeAll == other.seeAll &&
               redirect == other.redirect && redirectUrl == other.redirectUrl && background == other.background;
    }

    bool hasLogo;
    wxString logo;
    bool hasMusic;
    wxString music;
    bool sendAll;
    bool seeAll;
    bool redirect;
    wxString redirectUrl;
    wxString background;
};

// The files of the room commands: "*.nrm".
const char kRoomFileFilter[] = "*.nrm";
const char kRoomFileExtension[] = "nrm";

}  // namespace

void NMainFrm::SaveRoom()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    // During a meeting the properties can be looked at, not saved.
    room->SetSaveEnabled(!meetingRunning);
    const wxString oldAddress = room->RoomURL;
    const int selection = roomCombo->GetSelection();
    const ViewerSettings oldViewer(*room);

    if (room->ShowModal() != wxID_OK) {
        // A cancelled dialog changes nothing, so it leaves pending control updates alone.
        Raise();
        return;
    }
    wxBusyCursor busy;
    if (room->RoomURL != oldAddress) {
        room->site.SetSiteUrl(AddTrailingSlash(room->RoomURL));
        if (selection != -1) {
            roomCombo->SetString(selection, room->RoomURL);
            roomCombo->SetSelection(selection);
        }
    }
    // A failed FTP login has said why, with the server's answer.
    if (room->ftpEnabled && !room->ConnectFtp())
        return;
    const bool viewerChanged = !(ViewerSettings(*room) == oldViewer);
    // The steps say their own causes, in the same box.
    if (!ReportedStep([&] {
            return room->UploadMedia() && room->UpdateRoomFiles(viewerChanged ? 0x1D : 0x15) && room->SaveSettings();
        },
                      _("Couldn't save meeting room."))) {
        return;
    }
    if (!room->entered)
        EnterRoom(1);
    Raise();
    RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
}

void NMainFrm::OnRoomProperties(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        SaveRoom();
}

void NMainFrm::OnUpdateRoom(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    // After a language switch the question says why it comes.
    const wxString question =
        event.GetInt() == mainframe_ids::kUpdateAfterLanguageSwitch
            ? _("The meeting room's Web pages still show the former language.\nDo you want to update the meeting "
                "room now?")
            : _("Do you want to update the meeting room?");
    if (ShowMessageBox(question, wxOK | wxCANCEL, this) != wxOK)
        return;
    // Scripts (forced), the room folder and its files, and every meeting.
    room->UpdateRoom(0x25);
    RefreshMeetings();
}

bool NMainFrm::OpenRoomFile(const wxString& path)
{
    if (meetingRunning)
        return false;
    auto* room = new NRoomDlg(this, wxID_ANY, _("Meeting Room Properties"));
    bool loaded = room->LoadRoomFile(path);
    if (loaded && room->RoomURL.empty()) {
        // A readable file without a room: nothing to add.
        ReportError(_("Couldn't open the room file '%s': %s."), path, _("it holds no meeting room"));
        loaded = false;
    }
    if (!loaded) {
        // The file may carry the id of a listed room, whose settings stay.
        if (FindRoomIndex(room->RoomID) == -1)
            room->DeleteSettings();
        room->Destroy();
        return false;
    }
    return OpenRoomAddress(wxString(), room, 1);
}

void NMainFrm::OnOpenRoomFile(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    if (const DeploymentSwitches* deployment = GetMainFrameHost().GetDeployment()) {
        wxString refusal;
        if (deployment->singleRoom && roomCombo->GetCount() > 0)
            refusal = _("You can only have one meeting room.");
        else if (!deployment->roomName.empty())
            refusal = _("This function is not supported.");
        if (!refusal.empty()) {
            ShowMessageBox(refusal, wxOK | wxICON_INFORMATION, this);
            return;
        }
    }
    wxString path = event.GetString();
    if (path.empty()) {
        wxFileDialog dialog(this, _("Open Meeting Room File"), wxString(), wxString(), kRoomFileFilter,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            path = ChosenFile(dialog);
    }
    const bool opened = !path.empty() && OpenRoomFile(path);
    AnswerCommand(opened);
}

void NMainFrm::OnSaveRoomFile(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    const DeploymentSwitches* deployment = GetMainFrameHost().GetDeployment();
    if (deployment && !deployment->roomName.empty()) {
        ShowMessageBox(_("This function is not supported."), wxOK | wxICON_INFORMATION, this);
        return;
    }
    wxString address = room->RoomURL;
    while (address.EndsWith("/"))
        address.RemoveLast();
    const wxString defaultName = wxFileName(address.AfterLast('/')).GetName();
    wxFileDialog dialog(this, _("Save As"), wxString(), defaultName, kRoomFileFilter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxFileName path(ChosenFile(dialog));
    if (!path.IsOk() || path.GetFullName().empty())
        return;
    if (!path.HasExt())
        path.SetExt(kRoomFileExtension);
    // The file reports its own failures.
    room->SaveRoomFile(path.GetFullPath());
}

void NMainFrm::ShowRoomPage()
{
    if (const NRoomDlg* room = GetRoom(-1))
        OpenUrlOrFile(JoinPath(room->RoomURL, room->defaultPage), meetingRunning, false);
}

void NMainFrm::OnViewRoomPage(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        ShowRoomPage();
}

void NMainFrm::OnRoomCheck(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NRoomCheckDlg dialog(this, wxID_ANY, _("Meeting Room Check"));
    dialog.SetRoom(GetRoom(-1));
    dialog.SetHelpUrl(webLinks ? webLinks->GetHelpUrl("CheckMeetingRoom") : wxString());
    dialog.ShowModal();
}

void NMainFrm::ShowAndOpenFile(const wxString& path)
{
    ShowMainWindow(true);
    wxString extension;
    wxFileName::SplitPath(path, nullptr, nullptr, &extension);
    if (!path.empty() && extension.Lower() == kRoomFileExtension)
        OpenRoomFile(path);
}
