// Start-up of the window once it is shown, and its settings in /MainFrame.
#include "mainframe/MainFrm.h"

#include <wx/combobox.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "mainframe/MainFrmIds.h"
#include "features/SkypeLink.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"
#include "net/WebLinks.h"
#include "util/MessageBox.h"
#include "util/WindowThreadBusy.h"

using namespace mainframe_ids;

namespace {

// The program's name in the query of the links to the maker's pages.
const char kWebLinksAgent[] = "dravop";

// Keys of earlier versions that saving removes.
const char* const kObsoleteKeys[] = {
    "SharingSize", "ContentType", "RefreshRate", "SharingHelp",
    "BandwithCap", "PollUpdates", "ShowQuickStart", "FlashBorders",
};

int Clamp(long value, long limit, int fallback)
{
    return value < 0 || value > limit ? fallback : static_cast<int>(value);
}

}  // namespace

wxRect NMainFrm::ClampWindowRect(long x, long y, long width, long height)
{
    return wxRect(Clamp(x, 4096, 100), Clamp(y, 2048, 100), Clamp(width, 4096, 400), Clamp(height, 2048, 400));
}

namespace {

// Remembers the settings group and goes back to it when done.
class GroupKeeper {
public:
    explicit GroupKeeper(wxConfigBase& config) : config_(config), path_(config.GetPath()) {}
    ~GroupKeeper() { config_.SetPath(path_); }

private:
    wxConfigBase& config_;
    wxString path_;
};

}  // namespace

void NMainFrm::Initialize(bool loadRooms)
{
    RequestUpdate(UPDATE_TITLE);
    UpdateControls();
    wxBusyCursor busy;
    if (loadRooms)
        LoadRooms();
    const MainFrameHost& host = GetMainFrameHost();
    webLinks->Setup(kWebLinksAgent, host.GetLocaleName(), host.GetInitFile());
    ShowServiceAvailability();
    if (!skypeLink) {
        skypeLink = new SkypeLink();
        if (!skypeLink->CreateMessageWindow()) {
            delete skypeLink;
            skypeLink = nullptr;
            ReportError(_("Couldn't initialize Skype API."));
        }
    }
    RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
    UpdateControls();
}

void NMainFrm::RunStartupTasks(bool, bool)
{
    // Nothing turns on the new-version notice or the welcome page: the
    // program does not ask the maker's server for either.
    const DeploymentSwitches* config = GetMainFrameHost().GetDeployment();
    if (!config) {
        RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
        return;
    }
    if (roomCombo->GetCount() > 0) {
        const int last = lastRoomID > 0 ? FindRoomIndex(lastRoomID) : -1;
        SelectRoom(last >= 0 ? last : 0);
        EnterRoom(1);
    } else {
        OfferFirstRoom(*config);
    }
    if (roomCombo->GetCount() == 0)
        RequestUpdate(UPDATE_ROOM | UPDATE_MEETINGS);
}

void NMainFrm::OfferFirstRoom(const DeploymentSwitches& config)
{
    if (!config.singleRoom &&
        ShowMessageBox(_("You need to create a meeting room before you can host a meeting.\nDo you want to create a meeting room?\n(You can skip this step if you are attending a meeting in progress.)"),
                       wxOK | wxCANCEL | wxICON_QUESTION, this) != wxOK)
        return;
    if (profileDlg->GetName().empty()) {
        if (const InitFile* init = GetMainFrameHost().GetInitFile()) {
            // Preset values fill only the fields the user left empty.
            if (profileDlg->GetFullName().empty())
                profileDlg->SetFullName(init->userFullName);
            if (profileDlg->GetTitle().empty())
                profileDlg->SetJobTitle(init->userTitle);
            if (profileDlg->GetCompany().empty())
                profileDlg->SetCompany(init->userCompany);
            if (profileDlg->GetEmail().empty())
                profileDlg->SetEmail(init->userEmail);
            if (profileDlg->GetPhone().empty())
                profileDlg->SetPhone(init->userPhone);
        }
        if (!EnsureProfile())
            return;
    }
    if (!CreateRoom())
        return;
    LetWindowsPaint();
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->meetings.empty())
        return;
    if (NMeetingInfoDlg* meeting = CreateMeeting(wxString(), nullptr, 0, false)) {
        FillMeetingsList();
        const long row = GetMeetingRow(meeting);
        if (row >= 0) {
            meetingsList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            MeetingRowSelected(row);
        }
    }
    if (optionsDlg->ChooseProfile)
        ShowMessageBox(_("Select 'Meeting Room Check' in the Tools menu\nto verify the meeting room is set up properly."),
                       wxOK | wxICON_INFORMATION, this);
}

void NMainFrm::SaveSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    GroupKeeper keeper(*config);
    config->SetPath("/MainFrame");
    config->Write("UserID", userID);
    config->Write("LastMeetingTime", lastMeetingTime);
    config->Write("Record", static_cast<long>(recordChoice));
    config->Write("ShowIEMsg", showIEMsg);
    for (const char* key : kObsoleteKeys) {
        if (config->HasEntry(key))
            config->DeleteEntry(key);
    }
    // The size kept is the client size, which the toolkit sets exactly; the
    // frame's outer size depends on decorations that the window manager adds
    // only after the window is shown, so restoring it would grow the window
    // by their size on every start. The height is kept without the
    // information panel, so that loading with the panel hidden gives the same
    // window.
    const wxPoint position = GetPosition();
    const wxSize client = GetClientSize();
    const int panelHeight = infoPanel->IsShown() ? infoPanel->GetSize().y : 0;
    config->Write("winX", static_cast<long>(position.x));
    config->Write("winY", static_cast<long>(position.y));
    config->Write("winW", static_cast<long>(client.x));
    config->Write("winH", static_cast<long>(client.y - panelHeight));
    const NRoomDlg* room = GetRoom(-1);
    if (room && room->RoomID > 0) {
        config->SetPath("/MeetingRooms");
        config->Write("LastRoom", static_cast<long>(room->RoomID));
    }
}

void NMainFrm::LoadSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    GroupKeeper keeper(*config);
    config->SetPath("/MainFrame");
    config->Read("UserID", &userID);
    config->Read("LastMeetingTime", &lastMeetingTime);
    config->Read("ShowIEMsg", &showIEMsg);
    long record = recordChoice;
    config->Read("Record", &record);
    recordChoice = static_cast<int>(record);
    const int checked = recordChoice == 0 ? ID_RECORD_ASK : recordChoice == 1 ? ID_RECORD_ALWAYS : ID_RECORD_NEVER;
    GetMenuBar()->Check(checked, true);

    const wxPoint position = GetPosition();
    const wxSize client = GetClientSize();
    long x = position.x, y = position.y, width = client.x, height = 400;
    config->Read("winX", &x);
    config->Read("winY", &y);
    config->Read("winW", &width);
    config->Read("winH", &height);
    const wxRect rect = ClampWindowRect(x, y, width, height);
    Move(rect.x, rect.y, wxSIZE_AUTO);
    SetClientSize(rect.width, rect.height + infoPanel->GetSize().y);
}
