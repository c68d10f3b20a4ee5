// The host's screen sharing from the main window: the sharing frame made for
// the meeting and reused until its end, what the frame reports back (started,
// paused, closed) and the choice of the attendee who gets remote control.
#include "mainframe/MainFrm.h"

#include <memory>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/uri.h>

#include "mainframe/MainFrmIds.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEvent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SessionFile.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "options/OptionsDlg.h"
#include "room/NLoginDlg.h"
#include "room/NRoomDlg.h"
#include "sharing/SharedFrm.h"
#include "util/DesktopWindows.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/TextUtil.h"

using namespace mainframe_ids;

namespace {

// Whether two addresses lead to the same server: host name and port.
bool SameHost(const wxString& first, const wxString& second)
{
    const wxURI a(first), b(second);
    return !a.GetServer().empty() && a.GetServer().CmpNoCase(b.GetServer()) == 0 && a.GetPort() == b.GetPort();
}

bool IsWebAddress(const wxString& text)
{
    const wxString lower = text.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

// The server of an address with its port when one is given.
wxString ServerOf(const wxURI& address)
{
    return address.HasPort() ? address.GetServer() + ":" + address.GetPort() : address.GetServer();
}

// The address without its path: scheme, server and port.
wxString SiteRootOf(const wxURI& address)
{
    return address.GetScheme() + "://" + ServerOf(address);
}

}  // namespace

bool NMainFrm::PrepareSharingFrame(NSharedFrm*& frame, const SharingSessionInfo& info, const wxString& senderId)
{
    frame = new NSharedFrm(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
    const bool prepared = initSharing ? initSharing(*frame, info, senderId) : frame->InitSharing(info, senderId);
    if (!prepared) {
        ReportError(_("Couldn't share screen."));
        // An unprepared frame would later be shown as if it could share.
        frame->Destroy();
        frame = nullptr;
        return false;
    }
    frame->LoadSettings(wxConfigBase::Get());
    return true;
}

bool NMainFrm::PrepareHostShareFrame()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !IsMeetingInProgress())
        return false;
    if (hostShareFrame) {
        // Relay options changed since the last sharing reach the next one.
        hostShareFrame->SetRelay(optionsDlg->GetRelayServer(), optionsDlg->GetRelayClient(),
                                 optionsDlg->GetRelayPwd());
        return true;
    }
    SharingSessionInfo info;
    info.meetingFolderUrl = currentMeeting->GetFolderURL();
    info.eventFolder = currentMeeting->GetEventFolder();
    info.framesFolder = "nframes";
    info.uploadScript = MakeScriptUrl(wxString(), "nuploadfile", currentMeeting->HostKeyQuery());
    info.login = room->GetLogin();
    info.password = room->GetPassword();
    info.relayServer = optionsDlg->GetRelayServer();
    info.relayClient = optionsDlg->GetRelayClient();
    info.relayPassword = optionsDlg->GetRelayPwd();
    info.recording = recordingNow;
    info.asyncUpload = false;
    info.spool = screenSpool.get();
    return PrepareSharingFrame(hostShareFrame, info, GetUserID());
}

bool NMainFrm::ShareScreen(bool on)
{
    if (!on) {
        // The control update ends the frame's sharing. It runs at once: the
        // idle update waits while the meeting page covers the meetings list.
        RequestUpdate(UPDATE_SHARING_OFF);
        UpdateControls();
        return true;
    }
    if (!PrepareHostShareFrame()) {
        // Share Screen shows as off: the next one tries again.
        RequestUpdate(UPDATE_SHARING_OFF);
        UpdateControls();
        return false;
    }
    RequestUpdate(UPDATE_SHARING_ON);
    UpdateControls();
    // The host starts from the frame's toolbar, as its hint says. No menu
    // is popped up for him: a menu he did not open holds the pointer, and
    // his first click, meant for the play button, would only close it.
    if (!hostShareFrame->Show(true))
        RequestUpdate(UPDATE_SHARING_OFF);
    return true;
}

void NMainFrm::KeepJoinedLoginFor(const wxString& siteRoot)
{
    if (joinedLogin.site.empty() || joinedLogin.site.CmpNoCase(siteRoot) == 0)
        return;
    joinedSiteConnection->GetHttp().ClearLogin();
    joinedLogin = JoinedLogin();
}

bool NMainFrm::IsOwnSite(const wxString& address) const
{
    for (unsigned i = 0; i < roomCombo->GetCount(); ++i) {
        const NRoomDlg* room = GetRoom(static_cast<int>(i));
        if (room && SameHost(room->RoomURL, address))
            return true;
    }
    return false;
}

bool NMainFrm::RefuseForeignLinkSession(const wxString& address)
{
    ReportError(_("Session file refused: a link may only share your screen into a meeting on the site of one of "
                  "your meeting rooms, not on %s."),
                wxURI(address).GetServer());
    return false;
}

bool NMainFrm::JoinSharingSession(const wxString& pathOrUrl, bool fromLink)
{
    if (joinedShareFrame) {
        wxLogMessage(_("A session is already in progress."));
        return false;
    }
    const wxString userId = GetMainFrameHost().GetUserIDOption();
    if (userId.empty()) {
        ReportError(_("User ID is not set."));
        return false;
    }
    // Events of the joined meeting go through a connection of its own, also
    // for a session file on this computer.
    if (!joinedSiteConnection)
        joinedSiteConnection = new SiteConnection;
    // A web page's link shares only into the host's own meetings: nothing is
    // fetched (nor a login asked) from another site.
    if (fromLink && IsUrl(pathOrUrl) && !IsOwnSite(pathOrUrl))
        return RefuseForeignLinkSession(pathOrUrl);
    std::unique_ptr<SessionFile> session;
    if (IsUrl(pathOrUrl)) {
        const wxURI address(pathOrUrl);
        if (IsWebAddress(pathOrUrl) && !address.GetServer().empty()) {
            const wxString root = SiteRootOf(address);
            KeepJoinedLoginFor(root);
            joinedSiteConnection->SetSiteUrl(root);
            session = std::make_unique<SessionFile>(address.GetPath().AfterFirst('/'), joinedSiteConnection);
        }
    } else {
        session = std::make_unique<SessionFile>(pathOrUrl, nullptr);
    }
    bool loaded = session && session->Load();
    // A password-protected site is asked for its login until the file comes
    // or the user cancels; the login then serves this site for the run.
    UrlTransfer& http = joinedSiteConnection->GetHttp();
    while (!loaded && session && session->GetSite() && http.GetResponseCode() == 401) {
        // The user name this run gave the same site is offered again.
        wxString user = joinedLogin.site == SiteRootOf(wxURI(pathOrUrl)) ? joinedLogin.user : wxString();
        wxString password;
        if (!AskSiteLogin(this, pathOrUrl, user, password, nullptr))
            return false;
        http.SetLogin(user, password);
        joinedLogin = JoinedLogin{SiteRootOf(wxURI(pathOrUrl)), user, password};
        loaded = session->Load();
    }
    if (!loaded) {
        ReportError(_("Couldn't read session file.\nMake sure you are allowed to share screen in the session."));
        return false;
    }
    // The screen goes where the file says: only to the site the file came
    // from (a file on this computer: the meeting's own site), and so does
    // remote control.
    const wxString home = session->GetSite() ? pathOrUrl : session->meetingDir;
    if (!SameHost(session->meetingDir, home) || (!session->rcServer.empty() && !SameHost(session->rcServer, home))) {
        ReportError(_("Session file refused: it sends the screen or remote control to another site than %s."),
                    wxURI(home).GetServer());
        return false;
    }
    if (fromLink && !IsOwnSite(home))
        return RefuseForeignLinkSession(home);
    KeepJoinedLoginFor(SiteRootOf(wxURI(home)));
    const wxString uploadUrl = JoinPath(session->meetingDir, session->uploadScript);
    const wxString linkAsks = _("A link asks to share your screen into the meeting \"%s\", sending it to %s.");
    if (fromLink &&
        !AllowLinkAction(wxString::Format(linkAsks, session->meetingTitle, ServerOf(wxURI(uploadUrl)))))
        return false;
    if (!session->version.empty() && VersionNumber(session->version) > GetMainFrameHost().GetVersion() &&
        ShowMessageBox(wxString::Format(_("The session requires version %s of the application.\nYour current "
                                        "version may not be compatible.\nDo you want to continue?"),
                                      session->version), wxOK | wxCANCEL | wxICON_QUESTION, this) != wxOK)
        return false;

    // The session file lies open on the site and carries only the sharing key,
    // which the site takes from the granted presenter alone; a session of the
    // meeting this program runs also gets the host's key, which only the
    // program holds.
    const bool ownMeeting = IsMeetingInProgress() && currentMeeting &&
                            AddTrailingSlash(session->meetingDir).CmpNoCase(
                                AddTrailingSlash(currentMeeting->GetFolderURL())) == 0;
    const wxString hostKey = ownMeeting ? currentMeeting->GetHostKey() : wxString();
    // A password meeting's file names no event folder: the site tells it for
    // the meeting's password, which the presenter the host granted types as
    // he did to join (the file's sharing key is open to anyone).
    if (session->sessionDir.empty() && ownMeeting) {
        session->sessionDir = currentMeeting->GetEventFolder();
    } else if (session->sessionDir.empty() && !SessionShareKey(session->eventScript).empty()) {
        wxPasswordEntryDialog ask(this, wxString::Format(_("Meeting \"%s\" is protected with a password.\nPassword:"),
                                                         session->meetingTitle),
                                  _("Share Screen"));
        if (ask.ShowModal() != wxID_OK)
            return false;
        session->sessionDir = AskSessionEventFolder(joinedSiteConnection->GetHttp(), *session, ask.GetValue());
        if (session->sessionDir.empty()) {
            ReportError(_("Couldn't read session file.\nMake sure you are allowed to share screen in the session."));
            return false;
        }
    }
    SetEventContext(&joinedSiteConnection->GetHttp(), userId, JoinPath(session->meetingDir, session->eventScript),
                    session->sessionDir, hostKey);
    SharingSessionInfo info;
    info.title = session->meetingTitle;
    info.meetingId = session->meetingId;
    info.meetingFolderUrl = session->meetingDir;
    info.eventFolder = session->sessionDir;
    info.framesFolder = session->frameDir;
    info.uploadScript = session->uploadScript;
    if (ownMeeting)
        info.uploadScript += "&" + currentMeeting->HostKeyQuery();
    // The file carries no site password: uploads to a password-protected
    // site go with the login asked for it.
    const bool asked = !joinedLogin.site.empty();
    info.login = asked ? joinedLogin.user : session->login;
    info.password = asked ? joinedLogin.password : session->password;
    info.relayServer = session->rcServer;
    info.relayClient = session->rcClient;
    info.relayPassword = session->rcPassword;
    info.remoteUserId = session->rcUserID;
    info.remoteUserName = session->rcUserName;
    info.recording = session->recording;
    info.asyncUpload = false;
    info.spool = screenSpool.get();
    if (!PrepareSharingFrame(joinedShareFrame, info, userId))
        return false;
    joinedShareFrame->Show(true);
    ShowMainWindow(false);
    return true;
}

void NMainFrm::CloseHostSharing()
{
    if (!hostShareFrame)
        return;
    const bool shown = hostShareFrame->IsShown();
    if (shown || sharingMode == 3) {
        RequestUpdate(UPDATE_SHARING_OFF);
        UpdateControls();
    }
    if (shown)
        hostShareFrame->EndSharing();
    hostShareFrame->SaveSettings(wxConfigBase::Get());
    hostShareFrame->Destroy();
    hostShareFrame = nullptr;
}

bool NMainFrm::IsHostSharingShown() const
{
    return hostShareFrame && hostShareFrame->IsShown();
}

void NMainFrm::OnSharingStarted(wxCommandEvent&)
{
    wxString text;
    if (joinedShareFrame) {
        text = joinedShareFrame->GetMeetingID();
        if (text.empty())
            text = joinedShareFrame->GetMeetingTitle();
    } else if (currentMeeting) {
        text = currentMeeting->GetHostID();
    }
    // Our own viewer is known by its process or by the host page's title.
    // Without one (a joined session has none) the first window whose title
    // holds the meeting's id or title is taken: a guess, as another window may
    // hold that text too.
    DesktopWindow viewer = 0;
    if (!joinedShareFrame)
        viewer = FindViewerWindow();
    if (!viewer && !text.empty())
        viewer = FindWindowByTitle(text);
    if (viewer) {
        viewerWindow = viewer;
        MinimizeWindow(viewer);
    }
    ShowMainWindow(false);
}

void NMainFrm::OnSharingPaused(wxCommandEvent&)
{
    if (!joinedShareFrame)
        ShowMainWindow(true);
}

void NMainFrm::OnSharingClosed(wxCommandEvent&)
{
    if (joinedShareFrame) {
        joinedShareFrame->SaveSettings(wxConfigBase::Get());
        joinedShareFrame->Close(true);
        joinedShareFrame = nullptr;
        if (viewerWindow)
            ActivateWindow(viewerWindow);
        return;
    }
    sharingMode = 0;
    if (hostShareFrame)
        hostShareFrame->SaveSettings(wxConfigBase::Get());
    if (viewerWindow)
        ActivateWindow(viewerWindow);
    ShowMainWindow(true);
    if (IsMeetingInProgress()) {
        RequestUpdate(UPDATE_SHARING_OFF);
        UpdateControls();
    }
}

void NMainFrm::OnRemoteControlRequest(wxCommandEvent& event)
{
    // The attendees offered are those of the meeting in progress: only its
    // own sharing frame is answered.
    wxObject* sender = event.GetEventObject();
    NSharedFrm* asking = sender ? (sender == hostShareFrame ? hostShareFrame : nullptr) : hostShareFrame;
    NRoomDlg* room = GetRoom(-1);
    if (!asking || !room || !IsMeetingInProgress()) {
        if (sender && sender != hostShareFrame)
            Log("Remote control request of another sharing frame ignored.");
        return;
    }
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;

    std::vector<Attendee*> attendees;
    ReadAttendees(*room, attendees);
    wxArrayString names, ids;
    for (Attendee* attendee : attendees) {
        if (attendee->userId != GetUserID()) {
            names.Add(attendee->card.fullName);
            ids.Add(attendee->userId);
        }
        delete attendee;
    }

    wxWeakRef<NSharedFrm> frame(asking);
    int choice = -1;
    {
        // Names are shown as they are: the list box takes them as text.
        wxSingleChoiceDialog chooser(asking, _("Select an attendee to give remote control to:"),
                                     _("Remote Control"), names);
        chooser.SetSize(200, 150);
        chooser.Centre();
        if (chooser.ShowModal() == wxID_OK)
            choice = chooser.GetSelection();
    }
    if (choice < 0 || choice >= static_cast<int>(names.size()) || !frame)
        return;

    // The frame takes the record over when its command runs; a record whose
    // command never runs (the frame went first) or that nobody handles is
    // freed here.
    auto record = std::make_shared<std::unique_ptr<RemoteControlTarget>>(
        std::make_unique<RemoteControlTarget>(names[choice], ids[choice]));
    NSharedFrm* target = frame;
    target->CallAfter([target, record] {
        wxCommandEvent grant(wxEVT_MENU, ID_SHARING_GRANT_CONTROL);
        grant.SetEventObject(target);
        RemoteControlTarget* taken = record->release();
        grant.SetClientData(taken);
        if (!target->GetEventHandler()->ProcessEvent(grant))
            delete taken;
    });
}
