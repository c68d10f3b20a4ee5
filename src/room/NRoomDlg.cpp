// The room record: construction with its defaults, ids, names and addresses,
// and the small site queries.
#include "room/NRoomDlg.h"

#include "meeting/NMeetingInfoDlg.h"
#include "net/FtpProfile.h"
#include "room/BackgroundFile.h"
#include "room/RoomRules.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

wxIMPLEMENT_CLASS(NRoomDlg, wxDialog);

NRoomDlg::NRoomDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                   const wxSize& size, long style)
{
    SetDefaults();
    Create(parent, id, caption, position, size, style);
    NewRoomID();
    const std::vector<BackgroundFile*>& backgrounds = GetViewerBackgrounds();
    if (!backgrounds.empty()) viewerbg = backgrounds.front()->name;
    saveEnabled = true;
}

NRoomDlg::~NRoomDlg()
{
    ClearMeetings();
}

bool NRoomDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                      const wxSize& size, long style)
{
    SetDefaults();
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
    return wxDialog::Create(parent, id, caption, position, size, style, "dialog");
}

void NRoomDlg::EnsureFace()
{
    if (roomNameField) return;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

int NRoomDlg::ShowModal()
{
    EnsureFace();
    return wxDialog::ShowModal();
}

bool NRoomDlg::Show(bool show)
{
    if (show) EnsureFace();
    return wxDialog::Show(show);
}

void NRoomDlg::SetDefaults()
{
    roomname = _("My Meeting Room");
    RoomID = 0;
    LoginAsHost = true;
    EditFTP = true;
    UsePasv = true;
    seeall = true;
    sendall = true;
    ftpEnabled = true;
    saveEnabled = true;
    bgcolor = 0xFFFFFF;
    fontcolor = 0x000000;
    font = "Arial";
    defaultPage = "index.html";
    PhpExt = "php";
}

void NRoomDlg::ClearMeetings()
{
    for (NMeetingInfoDlg* meeting : meetings) delete meeting;
    meetings.clear();
}

void NRoomDlg::NewRoomID()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    int id = static_cast<int>(static_cast<uint32_t>(ms) >> 1);
    // Two rooms made one after the other never share an id. The id counts
    // in steps of two milliseconds, so the pause alone cannot promise it: an
    // id at or just below the last one given moves on past it (the clock's id
    // wraps after about 50 days; an id far below the last is a new round).
    static std::atomic<int> lastId{-1};
    const int clockId = id;
    int previous = lastId.load();
    do {
        id = clockId;
        if (previous >= 0 && id <= previous && previous - id < (1 << 20))
            id = (previous + 1) & 0x7FFFFFFF;
    } while (!lastId.compare_exchange_weak(previous, id));
    RoomID = id;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool NRoomDlg::HasMeetingTitled(const wxString& title, const NMeetingInfoDlg* except) const
{
    for (const NMeetingInfoDlg* meeting : meetings)
        if (meeting != except && meeting->GetMeetingTitle() == title) return true;
    return false;
}

int NRoomDlg::NewMeetingID()
{
    std::vector<int> ids;
    for (const NMeetingInfoDlg* meeting : meetings) ids.push_back(meeting->id);
    return roomrules::PickMeetingId(ids);
}

wxString NRoomDlg::GetFilePermissions() const
{
    return SitePermission(fileperms);
}

wxString NRoomDlg::GetScriptFileName(const wxString& name) const
{
    return roomrules::ScriptFileName(name, PhpExt);
}

wxString NRoomDlg::GetSiteURL() const
{
    return roomrules::SiteUrlOf(RoomURL);
}

wxString NRoomDlg::GetPictureURL() const
{
    return roomrules::MediaUrl(RoomURL, pict, "mypicture");
}

wxString NRoomDlg::GetBannerURL() const
{
    return roomrules::MediaUrl(RoomURL, banner, "myheader");
}

wxString NRoomDlg::GetMusicURL() const
{
    return roomrules::MediaUrl(RoomURL, music, "mymusic");
}

wxString NRoomDlg::GetLogoURL() const
{
    return roomrules::MediaUrl(RoomURL, logo, "mylogo");
}

BackgroundFile* NRoomDlg::FindViewerBackground() const
{
    // The dialog face's own choice list takes over while the dialog is shown.
    for (BackgroundFile* background : GetViewerBackgrounds())
        if (background->name == viewerbg) return background;
    return nullptr;
}

bool NRoomDlg::ProbeHostFile(wxString& reply)
{
    // The host file is private (the site's access rules deny it by name): the
    // file service says whether it holds the room's code.
    site.SetScriptLogin(GetHostID(), GetHostCode());
    const bool held = site.ScriptCheckLogin();
    // A refusal's reply ("ERROR: not authorized") is its cause.
    reply = site.GetReplyText();
    return held;
}

bool NRoomDlg::GetIPAddress(wxString& address)
{
    SiteBusyCursor busy;
    wxString text;
    const bool ok = site.ReadSiteFile(MakeScriptUrl(wxString(), "ngetip", wxString()), text, false);
    if (ok) myIP = text;
    address = myIP;
    return ok;
}

bool NRoomDlg::GetServerTime(long& time)
{
    SiteBusyCursor busy;
    wxString text;
    const bool ok = site.ReadSiteFile(MakeScriptUrl(wxString(), "ngettime", wxString()), text, false);
    time = ok ? roomrules::ParseServerTime(text) : 0;
    return ok;
}

int CompareListedMeetings(const NMeetingInfoDlg& first, const NMeetingInfoDlg& second)
{
    const int order = first.GetMeetingTitle().compare(second.GetMeetingTitle());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
