// The sharing frame's construction, its event table, the session set-up, the
// share area and showing or hiding the frame.
#include "sharing/SharedFrm.h"

#include "options/TipDlg.h"

#include "sharing/ShareToolsDlg.h"
#include "sharing/SharingSession.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ProgramEvents.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

bool NSharedFrm::busy_ = false;

namespace {

// The toolbar rides this far above the frame's top edge.
constexpr int kToolbarRise = 20;

}  // namespace

wxDEFINE_EVENT(EVT_SHARING_TIP, wxCommandEvent);

wxBEGIN_EVENT_TABLE(NSharedFrm, wxFrame)
    EVT_MENU(ID_SHARE_START, NSharedFrm::OnStartCommand)
    EVT_MENU(ID_SHARE_PAUSE, NSharedFrm::OnPauseCommand)
    EVT_MENU(ID_SHARE_CLOSE, NSharedFrm::OnCloseCommand)
    EVT_MENU(ID_SHARE_ANNOTATION, NSharedFrm::OnAnnotation)
    EVT_MENU_RANGE(ID_SHARE_PEN_FINE, ID_SHARE_PEN_BOLD, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_GREEN, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_YELLOW, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_BLUE, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_RED, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_HIGHLIGHT, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_PEN_OPAQUE, NSharedFrm::OnPenCommand)
    EVT_MENU(ID_SHARE_REMOTE_NONE, NSharedFrm::OnRemoteControlOff)
    EVT_MENU(ID_SHARE_REMOTE_USER, NSharedFrm::OnGrantControl)
    EVT_MENU(ID_SHARE_REMOTE_SELECT, NSharedFrm::OnSelectUser)
    EVT_MENU(ID_SHARE_SHOW_TOOLBAR, NSharedFrm::OnShowToolbar)
    EVT_MENU(ID_SHARE_HELP, NSharedFrm::OnSharingHelp)
    EVT_MENU_RANGE(ID_SHARE_REFRESH_HIGH, ID_SHARE_REFRESH_LOW, NSharedFrm::OnRefreshRate)
    EVT_MENU(ID_SHARE_QUALITY_LOW, NSharedFrm::OnQuality)
    EVT_MENU(ID_SHARE_QUALITY_MEDIUM, NSharedFrm::OnQuality)
    EVT_MENU(ID_SHARE_QUALITY_HIGH, NSharedFrm::OnQuality)
    EVT_MENU_RANGE(ID_SHARE_VIEW_FIRST, ID_SHARE_VIEW_LAST, NSharedFrm::OnViewSize)
    EVT_MENU_RANGE(ID_SHARE_RESOLUTION_ORIGINAL, ID_SHARE_RESOLUTION_800, NSharedFrm::OnResolution)
    EVT_MENU(ID_SHARE_AREA, NSharedFrm::OnRectangularArea)
    EVT_MENU(ID_SHARE_ENTIRE_SCREEN, NSharedFrm::OnEntireScreen)
    EVT_MENU_RANGE(ID_SHARE_WINDOW_FIRST, ID_SHARE_WINDOW_LAST, NSharedFrm::OnSharingWindow)
    EVT_COMMAND(wxID_ANY, EVT_SHARING_FAILED, NSharedFrm::OnSharingFailed)
    EVT_COMMAND(wxID_ANY, EVT_SHARING_TIP, NSharedFrm::OnSharingTip)
    EVT_IDLE(NSharedFrm::OnIdle)
    EVT_PAINT(NSharedFrm::OnPaint)
    EVT_ERASE_BACKGROUND(NSharedFrm::OnEraseBackground)
    EVT_LEFT_DOWN(NSharedFrm::OnLeftDown)
    EVT_LEFT_UP(NSharedFrm::OnLeftUp)
    EVT_RIGHT_UP(NSharedFrm::OnRightUp)
    EVT_MOTION(NSharedFrm::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(NSharedFrm::OnCaptureLost)
    EVT_KEY_DOWN(NSharedFrm::OnKeyDown)
wxEND_EVENT_TABLE()

NSharedFrm::NSharedFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : pen_(*wxGREEN, 8, wxPENSTYLE_SOLID)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // The ring is cut out of the window through its shape.
    // Untitled, the window manager would name the frame after the executable.
    Create(parent, id, title.empty() ? MessageBoxTitle() : title, pos, size, style | wxFRAME_SHAPED, "frame");
    SetSizer(new wxBoxSizer(wxVERTICAL));
    CentreOnParent();

    const wxStockCursor stock[6] = {wxCURSOR_SIZENWSE, wxCURSOR_SIZENESW, wxCURSOR_SIZEWE,
                                    wxCURSOR_SIZENS,   wxCURSOR_SIZING,   wxCURSOR_PENCIL};
    for (int i = 0; i < 6; ++i)
        cursors_[i] = wxCursor(stock[i]);
    toolbar_ = new NShareToolsDlg(this);

    menu_.reset(BuildSharingMenu());
    wxMenuItem* annotation = menu_->FindItem(ID_SHARE_ANNOTATION);
    annotation->SetItemLabel(annotation->GetItemLabel() + "\tEsc");

    controls_.notCapturing = true;
    WatchDialogs();
    SetAnnotation(false);
    menu_->Enable(ID_SHARE_PAUSE, false);
}

void NSharedFrm::OnSharingTip(wxCommandEvent& event)
{
    const std::unique_ptr<wxString> text(static_cast<wxString*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (!text)
        return;
    if (!tip_)
        tip_ = new NTipDlg(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(400, 300), wxSTAY_ON_TOP);
    tip_->GetText()->SetLabel(*text);
    tip_->SetClientSize(tip_->GetSizer()->GetMinSize());
    const wxRect frame = GetScreenRect();
    wxPoint at(frame.x + toolbar_->GetSize().x + 8, frame.y + 8);
    if (state_ == kSharing) {
        // While the area is captured the tip stays outside the frame, which
        // holds it, where the screen has room: above, else below. Only a
        // frame that fills the screen leaves no room.
        const wxRect screen = wxDisplay(this).GetGeometry();
        const int height = tip_->GetSize().y;
        if (frame.y - height - 4 >= screen.y)
            at.y = frame.y - height - 4;
        else if (frame.GetBottom() + 4 + height <= screen.GetBottom())
            at.y = frame.GetBottom() + 4;
    }
    tip_->Move(at);
    tip_->Show();
}

void NSharedFrm::HideTip()
{
    // Closed rather than hidden: under GTK a hidden stay-on-top window of
    // this frame came back at the next round of events. The next tip makes
    // a new one.
    if (tip_) {
        tip_->Destroy();
        tip_ = nullptr;
    }
}

NSharedFrm::~NSharedFrm()
{
    if (IsShown())
        EndSharing();
    KeepPointer(false);
    dialogWatch_.reset();
    StopCaptureThread();
}

bool NSharedFrm::InitSharing(const SharingSessionInfo& info, const wxString& senderId)
{
    if (session_)
        return true;
    wxBusyCursor busy;
    meetingTitle_ = info.title;
    meetingId_ = info.meetingId;
    relayClient_ = info.relayClient;
    relayServer_ = info.relayServer;
    relayPassword_ = info.relayPassword;
    remoteUserId_ = info.remoteUserId;
    remoteUserName_ = info.remoteUserName;
    userPreset_ = !info.remoteUserId.empty();

    session_ = std::make_unique<SharingSession>();
    session_->SetSpool(info.spool);
    uploadUrl_ = JoinPath(info.meetingFolderUrl, info.uploadScript);
    const wxString uploadFolder = wxString::Format("%s/%s", info.eventFolder, info.framesFolder);
    if (session_->Init(uploadUrl_, info.login, info.password, nullptr, this, uploadFolder, senderId,
                       !info.recording, info.asyncUpload) != 0)
        FatalError("InitSharing: can't initialize");
    CenterShareArea(kAreaWidth, kAreaHeight);
    UpdateServerRect();
    return true;
}

bool NSharedFrm::Show(bool show)
{
    if (!show) {
        RestoreResolution();
        toolbar_->Hide();
        return wxFrame::Show(false);
    }
    const wxSize screen = ScreenSize();
    savedWidth_ = screen.x;
    savedHeight_ = screen.y;
    ApplySettings();
    state_ = kStopped;
    SetCaptureStatus(-1);
    SetHollow(true);
    const bool changed = wxFrame::Show(true);
    // Settings loaded after the area was set count too.
    toolbar_->SetExpanded(showToolbar_);
    PlaceToolbar();
    // The toolkit takes a window for shown whenever it hears that the window
    // was mapped. On a busy machine such a notice can reach the bar after it
    // was hidden: the toolkit then holds the hidden bar for shown, and Show()
    // alone would leave it off the screen. Hiding it first sets the toolkit
    // straight.
    toolbar_->Hide();
    toolbar_->Show();
    if (showHelp_)
        RunHint(false);
    return changed;
}

double NSharedFrm::ViewScale(int viewSize)
{
    static const double scales[] = {0, 0.5, 0.75, 1, 1.5, 2, 3};
    if (viewSize < 0 || viewSize >= int(sizeof scales / sizeof scales[0]))
        return -1;
    return scales[viewSize];
}

sharedframe::FrameRect NSharedFrm::FrameRectNow() const
{
    const wxRect r = GetRect();
    return {r.x, r.y, r.width, r.height};
}

void NSharedFrm::GetShareRect(wxRect& rect) const
{
    const sharedframe::FrameRect area = sharedframe::ShareArea(FrameRectNow());
    rect = wxRect(area.x, area.y, area.width, area.height);
}

void NSharedFrm::SetShareArea(int x, int y, int width, int height)
{
    const sharedframe::FrameRect frame = sharedframe::FrameAround({x, y, width, height});
    PlaceFrame(wxRect(frame.x, frame.y, frame.width, frame.height));
    SetHollow(true);
    toolbar_->SetExpanded(showToolbar_);
    PlaceToolbar();
}

void NSharedFrm::PlaceFrame(const wxRect& r)
{
    SetSize(r.width, r.height);
    Move(r.x, r.y);
    placed_ = r;
}

wxPoint NSharedFrm::ToolbarPlace() const
{
    // From where the program put the frame: a hidden frame, or one the
    // window manager has just mapped, may report where it was before.
    const wxPoint frame = placed_.IsEmpty() ? GetPosition() : placed_.GetPosition();
    return wxPoint(std::max(frame.x + sharedframe::kBorderWidth, 0), std::max(frame.y - kToolbarRise, 0));
}

void NSharedFrm::PlaceToolbar()
{
    const wxPoint at = ToolbarPlace();
    toolbar_->Move(at);
    // The shape leaves the toolbar's place out; it follows when that place
    // moves on the frame (at the screen's top edge) or the toolbar's size changes.
    const wxPoint frame = placed_.IsEmpty() ? GetPosition() : placed_.GetPosition();
    if (wxRect(at - frame, toolbar_->GetSize()) == toolbarCut_)
        return;
    if (annotating_)
        ApplyAnnotationShape();
    else
        SetHollow(true);
}

void NSharedFrm::CenterShareArea(int width, int height)
{
    const wxSize screen = ScreenSize();
    SetShareArea((screen.x - width) / 2, (screen.y - height) / 2, width, height);
}

void NSharedFrm::UpdateServerRect()
{
    if (!session_)
        return;
    wxRect area;
    GetShareRect(area);
    session_->SetShareRect({area.x, area.y, area.x + area.width, area.y + area.height}, wholeScreen_);
}

void NSharedFrm::SetRelay(const wxString& server, const wxString& client, const wxString& password)
{
    relayServer_ = server;
    relayClient_ = client;
    relayPassword_ = password;
}

void NSharedFrm::SetCaptureStatus(int state)
{
    if (state < 0)
        state = state_;
    controls_.notCapturing = state != kSharing;
    statusText_ = state == kSharing ? _("Sharing") : _("Paused");
    wxStaticText* label = toolbar_->StatusLabel();
    label->SetBackgroundColour(state == kSharing ? wxColour(255, 128, 128) : wxColour(255, 255, 128));
    label->SetLabel(statusText_);
    toolbar_->Refresh();
    Refresh();
}

void NSharedFrm::PostToParent(wxEventType type)
{
    // The parent tells its sharing frames apart by the event's object.
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent event(type, 0);
        event.SetEventObject(this);
        parent->GetEventHandler()->AddPendingEvent(event);
    }
}
