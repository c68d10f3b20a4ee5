// The room list of the meetings page: loading it from the settings, entering
// the selected room (the site checks before its meetings are shown),
// refreshing it, and removing a room from the list or deleting its site.
#include "mainframe/MainFrm.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "net/LocalSite.h"
#include "net/SiteFailure.h"
#include "net/UrlTransfer.h"
#include "platform/SecureRandom.h"
#include "room/NDeleteRoomDlg.h"
#include "room/NLoginDlg.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/ReportBox.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// The longest version text the site's version script can give.
constexpr size_t kMaxVersionLength = 16;

// Two numbers of the secure source in the digit form the site has always seen.
wxString NewDigitCredential() { return wxString::FromUTF8(MakeDigitCredential()); }

}  // namespace

wxString NMainFrm::NewUserID() { return NewDigitCredential(); }

void NMainFrm::LoadRooms()
{
    wxBusyCursor busy;
    for (unsigned i = 0; i < roomCombo->GetCount(); ++i) {
        delete static_cast<NRoomDlg*>(roomCombo->GetClientData(i));
        roomCombo->SetClientData(i, nullptr);
    }
    roomCombo->Clear();
    enteredRoomIndex = -1;

    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString previous = config->GetPath();
    config->SetPath("/MeetingRooms");
    long lastRoom = -1;
    config->Read("LastRoom", &lastRoom);
    lastRoomID = static_cast<int>(lastRoom);

    wxArrayString groups;
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        groups.Add(group);
    for (const wxString& name : groups) {
        if (name == "0")
            continue;
        config->SetPath(name);
        auto* room = new NRoomDlg(this, wxID_ANY, _("Meeting Room Properties"));
        room->LoadSettings();
        roomCombo->Append(room->RoomURL, room);
        config->SetPath("..");
    }
    config->SetPath(previous);
}

int NMainFrm::FindRoomIndex(int roomID) const
{
    for (unsigned i = 0; i < roomCombo->GetCount(); ++i) {
        const NRoomDlg* room = GetRoom(static_cast<int>(i));
        if (room && room->RoomID == roomID)
            return static_cast<int>(i);
    }
    return -1;
}

void NMainFrm::SelectRoom(int index)
{
    roomCombo->SetSelection(index);
}

void NMainFrm::GoToRoomAddress()
{
    const int selection = roomCombo->GetSelection();
    if (selection >= 0 && selection < static_cast<int>(roomCombo->GetCount())) {
        roomCombo->SetSelection(selection);
        EnterRoom(1);
        return;
    }
    const wxString text = roomCombo->GetValue();
    if (!text.empty())
        OpenRoomAddress(text, nullptr, 1);
}

bool NMainFrm::OpenRoomAddress(const wxString& text, NRoomDlg* newRoom, int)
{
    // A login written into the address is the site's login: it leaves the
    // address, which the list, the settings and meeting pages show.
    if (newRoom && TakeUrlLogin(newRoom->RoomURL, newRoom->Login, newRoom->Password))
        newRoom->site.GetHttp().SetLogin(newRoom->Login, newRoom->Password);
    wxString address = newRoom ? newRoom->RoomURL : text;
    if (!newRoom && !address.Contains("://"))
        address = wxString::Format("http://%s", address);
    // A typed login is used as the site wizard uses one: the room enters with it.
    wxString typedUser;
    wxString typedPassword;
    const bool typedLogin = !newRoom && TakeUrlLogin(address, typedUser, typedPassword);
    // Read, the password leaves the box at once: whatever comes next (a
    // question, a failure, a long entry) shows the address without it.
    if (typedLogin && roomCombo->GetValue() == text)
        roomCombo->ChangeValue(address);
    for (unsigned i = 0; i < roomCombo->GetCount(); ++i) {
        NRoomDlg* listed = GetRoom(static_cast<int>(i));
        if (!listed || listed->RoomURL != address)
            continue;
        if (!newRoom) {
            if (typedLogin) {
                listed->Login = typedUser;
                listed->Password = typedPassword;
                listed->site.GetHttp().SetLogin(typedUser, typedPassword);
            }
            roomCombo->SetSelection(static_cast<int>(i));
            const bool entered = EnterRoom(1);
            if (entered && typedLogin)
                listed->SaveSettings();
            return entered;
        }
        // The entry's settings hold the keys to its site: replaced only when the user agrees.
        const wxString question = wxString::Format(
            _("The room address '%s' is already in your list.\nDo you want to replace that room?"), address);
        if (ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT, this) != wxYES) {
            // A room from a file may carry the listed room's id: its group stays.
            if (FindRoomIndex(newRoom->RoomID) == -1)
                newRoom->DeleteSettings();
            newRoom->Destroy();
            return false;
        }
        roomCombo->SetSelection(static_cast<int>(i));
        RemoveRoomFromList();
        break;
    }
    if (!newRoom) {
        // Only listed rooms open here; new ones come from New Room or a room file.
        ReportError(_("Couldn't open the meeting room '%s': it is not in your Room Address list. Add it with "
                      "File > New Meeting Room..., or open its room file (File > Open Meeting Room File...)."),
                    UrlTransfer::AddressForLog(address));
        return false;
    }
    roomCombo->Append(address, newRoom);
    roomCombo->SetSelection(static_cast<int>(roomCombo->GetCount()) - 1);
    const bool entered = EnterRoom(1);
    newRoom->SaveSettings();
    return entered;
}

bool NMainFrm::DeleteRoomMeetings(NRoomDlg* room)
{
    if (room)
        room->ClearMeetings();
    return true;
}

bool NMainFrm::EnterRoom(int)
{
    wxBusyCursor busy;
    const int selection = roomCombo->GetSelection();
    if (selection < 0)
        return false;
    if (enteredRoomIndex != -1 && enteredRoomIndex != selection) {
        DeleteRoomMeetings(GetRoom(enteredRoomIndex));
        enteredRoomIndex = -1;
    }
    NRoomDlg* room = GetRoom(selection);
    if (!room)
        return false;
    if (userID.empty()) {
        userID = NewUserID();
        SaveSettings();
    }
    room->openPending = true;

    SiteConnection& site = room->site;
    UrlTransfer& http = site.GetHttp();
    site.SetSiteUrl(room->RoomURL);
    if (!room->Login.empty() || !room->Password.empty())
        http.SetLogin(room->Login, room->Password);
    http.showDefaultProgress = true;
    http.progressDelay = 5;
    SitePhpExtension = room->PhpExt;
    site.SetScriptFolder(wxString());

    bool networkFailure = false;
    bool upgraded = false;
    // A failure that said its cause is the one message: a second one after
    // it would push the cause under the details of the message box.
    ReportCount reported;
    // The steps after the version request; false leaves the room not entered.
    auto enter = [&]() -> bool {
        wxString version;
        while (!room->GetSiteVersion(version)) {
            const int status = http.GetResponseCode();
            const SiteFailureCause cause = ClassifySiteFailure(http, site.GetReplyText());
            if (cause == SiteFailureCause::LoginRefused) {
                if (room->AskHttpLogin())
                    continue;
                ReportErrorText(DescribeSiteFailure(cause, room->RoomURL));
                return false;
            }
            if (status == 404) {
                const wxString question = wxString::Format(
                    _("Meeting room not found.\nURL: '%s'\nDo you want to remove it from your Room Address list?"),
                    room->RoomURL);
                if (ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT, this) == wxYES)
                    RemoveRoomFromList();
            } else if (cause == SiteFailureCause::NoConnection || cause == SiteFailureCause::TimedOut) {
                networkFailure = true;
            } else {
                ReportErrorText(SiteFailureMessage(http, room->RoomURL, _("Couldn't open the meeting room."),
                                                   site.GetReplyText()));
            }
            return false;
        }
        if (version.empty() || version.length() > kMaxVersionLength) {
            ReportError("Couldn' get room version");
            return false;
        }
        LogVerbose("Entering meeting room '%s' version='%s'", room->RoomURL, version);
        // Without an FTP server (a visitor's room has none) the site's own
        // scripts do the room's file work.
        if (room->FTPServer.empty() || room->FTPServer == "nftp")
            room->ftpEnabled = false;
        if (room->ftpEnabled)
            LogVerbose("FTP enabled");
        if (!room->LoadFromSite(1)) {
            ReportError(_("Couldn't download information from server."));
            return false;
        }
        if (room->RoomID <= 0) {
            ReportError(_("Invalid meeting room."));
            return false;
        }
        if (!room->entered) {
            if (!room->DeployScripts(false))
                return false;
            switch (room->IsSiteVersionCurrent()) {
            case 0:
                if (room->LoginAsHost) {
                    LogVerbose("Updating meeting room to version '%s'",
                               GetMainFrameHost().GetVersion().GetText());
                    room->UpdateRoom(1);
                    upgraded = true;
                } else {
                    wxLogMessage(_("The meeting room was created with a different version and may not be compatible."));
                }
                break;
            case -1:
                ReportError(_("Couldn't run PHP scripts"));
                return false;
            default:
                break;
            }
        }
        if (room->LoginAsHost) {
            if (room->GetHostID().empty() || room->GetHostCode().empty()) {
                room->HostID = NewDigitCredential();
                room->HostCode = NewDigitCredential();
                room->SaveSettings();
            }
            wxString reply;
            if (!room->ProbeHostFile(reply)) {
                if (!room->ftpEnabled) {
                    ReportErrorText(SiteFailureMessage(http, room->RoomURL, _("Couldn't log in."), reply));
                    return false;
                }
                // The FTP login says its own cause.
                if (!ReportedStep([&] { return room->SendHostFile(JoinPath(room->FTPFolder, room->GetHostFileName())); },
                                  wxString::Format(_("Couldn't upload file to FTP server '%s'"), room->FTPServer)))
                    return false;
            }
            site.SetScriptLogin(room->GetHostID(), room->GetHostCode());
        }
        // The meetings' listing says its own cause.
        if (!ReportedStep([&] { return room->LoadFromSite(4); }, _("Couldn't download information from server.")))
            return false;
        if (upgraded)
            room->UpdateRoom(4);
        wxString address, reply = "Error";
        if (room->GetIPAddress(address)) {
            SetIPAddress(address);
            if (!room->CheckPhp(reply) || !reply.Contains("OK"))
                ReportError(_("PHP Check returns an error. See the log file for details."));
        }
        Log("PHP check: %s", reply);
        return true;
    };

    if (enter()) {
        meetingsList->Enable();
        room->entered = true;
        room->openPending = false;
        enteredRoomIndex = selection;
        if (infoPanel->IsShown())
            UpdateInformation(-1, wxString());
    }
    RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
    // Only a failure that said nothing yet gets the general message: over the
    // network box it would hide the cause.
    if (room->openPending && reported.Get() == 0 && !networkFailure)
        ReportError(_("Couldn't open the meeting room. Please select the meeting room to try it again."));
    if (networkFailure)
        ShowNetworkMessage(DescribeSiteFailure(http, room->RoomURL), room->RoomURL);
    return true;
}

void NMainFrm::ShowNetworkMessage(const wxString& error, const wxString& address)
{
    // The cause's sentence says what to check (the site, the network, a
    // firewall, the proxy settings): a checklist after it would say it twice.
    wxString message = error;
    // The local try-it site is a server of its own that may simply not run,
    // or run at another port than a room made on an earlier run.
    if (!address.empty() && UrlTransfer::IsLocalHost(address)) {
        const wxString advice = LocalSiteAdvice(UrlTransfer::AddressForLog(address));
        if (!advice.empty())
            message += "\n\n" + advice;
    }
    // A box of its own: batched with other log messages, the checklist was cut.
    ShowMessageBox(message, wxOK | wxICON_WARNING, this);
}

void NMainFrm::RefreshMeetings()
{
    NRoomDlg* room = GetRoom(-1);
    if (meetingRunning || !room)
        return;
    if (!room->entered) {
        EnterRoom(1);
        return;
    }
    if (enteredRoomIndex != roomCombo->GetSelection())
        roomCombo->SetSelection(enteredRoomIndex);
    // The meetings' own listing reports its failure; the room document's is
    // reported here, with its cause.
    if (room->WithSiteLogin([room] { return room->LoadFromSite(1); }))
        room->LoadFromSite(4);
    else
        ReportErrorText(SiteFailureMessage(room->site.GetHttp(), room->RoomURL,
                                           _("Couldn't download information from server."),
                                           room->site.GetReplyText()));
    Raise();
    meetingsList->Enable();
    RequestUpdate(UPDATE_MEETINGS);
}

void NMainFrm::RemoveRoomFromList()
{
    const int index = roomCombo->GetSelection();
    if (index < 0 || index >= static_cast<int>(roomCombo->GetCount()))
        return;
    NRoomDlg* room = GetRoom(index);
    roomCombo->Delete(index);
    // The entered room keeps its place in the list: entries after a removed
    // one move up by one, and a removed entered room leaves none entered.
    if (index == enteredRoomIndex)
        enteredRoomIndex = -1;
    else if (index < enteredRoomIndex)
        --enteredRoomIndex;
    roomCombo->SetSelection(wxNOT_FOUND);
    // The box would still show the removed room, and Go would reach for it.
    roomCombo->ChangeValue(wxString());
    goButton->Disable();
    if (room) {
        room->DeleteSettings();
        room->Destroy();
    }
    RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
    UpdateControls();
}

void NMainFrm::DeleteRoomWebsite()
{
    if (meetingRunning) {
        ShowMessageBox(_("You cannot delete the meeting room when a meeting is in progress."),
                       wxOK | wxICON_INFORMATION, this);
        return;
    }
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->LoginAsHost)
        return;
    const wxString question = wxString::Format(
        _("Do you want to delete the meeting room Web site\n'%s'?\nAll the meetings on the Web site will be deleted."),
        room->RoomURL);
    if (ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT, this) != wxYES)
        return;
    if (!room->DeleteRoomSite()) {
        // The entry stays: its settings hold the keys to what is left of the site.
        ReportError(_("Couldn't delete directory '%s'."), room->FTPFolder);
        return;
    }
    const wxString address = room->RoomURL;
    RemoveRoomFromList();
    Log("Deleted meeting room '%s'", address);
}

void NMainFrm::OnRoomSelected(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const int index = event.GetSelection();
    if (index == enteredRoomIndex) {
        NRoomDlg* room = GetRoom(index);
        if (room && !room->entered)
            EnterRoom(1);
        return;
    }
    GoToRoomAddress();
}

void NMainFrm::OnRoomAddressTyped(wxCommandEvent& event)
{
    // Go needs an address to go to.
    if (roomCombo->IsEnabled())
        goButton->Enable(!roomCombo->GetValue().empty());
    event.Skip();
}

void NMainFrm::OnGoToRoom(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (guard.Acquired())
        GoToRoomAddress();
}

void NMainFrm::OnRefreshMeetings(wxCommandEvent&)
{
    RefreshMeetings();
}

void NMainFrm::OnDeleteRoom(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return;
    NDeleteRoomDlg dialog(this, NDeleteRoomDlg::ID_DIALOG, _("Confirmation"), wxDefaultPosition, wxSize(400, 300));
    dialog.deleteWebsiteButton->Enable(room->LoginAsHost);
    const int code = dialog.ShowModal();
    if (code == NDeleteRoomDlg::kDeleteWebsite)
        DeleteRoomWebsite();
    else if (code == NDeleteRoomDlg::kRemoveFromList)
        RemoveRoomFromList();
}
