// The meeting's properties dialog: its pages and controls, the transfer
// between them and the record, the OK rules (password, schedule, calendar
// entry) and the question the scheduled-start timer asks.
#include "meeting/MeetingDialogHost.h"
#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingDialogRules.h"
#include "meeting/MeetingHost.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "net/PasswordObscuring.h"
#include "platform/NotebookTabs.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/PasswordValidator.h"
#include "util/Shell.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/valtext.h>
#include <wx/wfstream.h>

// Builds and runs the meeting's properties dialog on top of a record that can exist for a long
// time without any window. The window and its controls are made once, on first need, through
// EnsureFace; later openings only refill them. Most controls carry validators bound straight to
// the record's fields, while login mode, start, duration and links are moved by hand around the
// toolkit's own transfer. OK first checks the controls, then transfers, works out start and
// duration, and brings the calendar entry into line; Cancel restores the playback state instead.
// The start timer reports to the same object, so its question can come up while the dialog has no
// window.
wxIMPLEMENT_CLASS(NMeetingInfoDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NMeetingInfoDlg, wxDialog)
    EVT_TEXT_URL(ID_MEETING_URL_FIELD, NMeetingInfoDlg::OnMeetingUrlClicked)
    EVT_CHECKBOX(ID_MEETING_SCHEDULED_SWITCH, NMeetingInfoDlg::OnScheduledClick)
    EVT_CALENDAR_SEL_CHANGED(ID_MEETING_CALENDAR, NMeetingInfoDlg::OnCalendarSelChanged)
    EVT_CHECKBOX(ID_MEETING_TELEPHONE_SWITCH, NMeetingInfoDlg::OnTelephoneClick)
    EVT_CHECKBOX(ID_MEETING_VOIP_SWITCH, NMeetingInfoDlg::OnVoIPClick)
    EVT_RADIOBOX(ID_MEETING_LOGIN_CHOICE, NMeetingInfoDlg::OnLoginSelected)
    EVT_BUTTON(ID_MEETING_ONE_CLICK_URL, NMeetingInfoDlg::OnOneClickUrlClick)
    EVT_BUTTON(ID_MEETING_SHOW_HTML, NMeetingInfoDlg::OnShowHtmlClick)
    EVT_BUTTON(ID_MEETING_VIEW_WEB_PAGE, NMeetingInfoDlg::OnViewWebPageClick)
    EVT_CHECKBOX(ID_MEETING_HIDDEN_EVENTS, NMeetingInfoDlg::OnDisplayHiddenClick)
    EVT_LIST_ITEM_ACTIVATED(ID_MEETING_EVENT_LIST, NMeetingInfoDlg::OnEventActivated)
    EVT_LIST_ITEM_RIGHT_CLICK(ID_MEETING_EVENT_LIST, NMeetingInfoDlg::OnEventRightClick)
    EVT_BUTTON(ID_MEETING_OK, NMeetingInfoDlg::OnOkClick)
    EVT_BUTTON(ID_MEETING_CANCEL, NMeetingInfoDlg::OnCancelClick)
    // The close box and Escape come as the toolkit's Cancel: the same road.
    EVT_BUTTON(wxID_CANCEL, NMeetingInfoDlg::OnCancelClick)
    EVT_BUTTON(ID_MEETING_HELP, NMeetingInfoDlg::OnHelpClick)
    EVT_TIMER(kMeetingStartTimerId, NMeetingInfoDlg::OnStartTimer)
    EVT_MENU(ID_MEETING_SHOW_LABEL, NMeetingInfoDlg::OnShowLabel)
    EVT_MENU(ID_MEETING_ADD_LABEL, NMeetingInfoDlg::OnAddLabel)
    EVT_MENU(ID_MEETING_EDIT_EVENT, NMeetingInfoDlg::OnEditEvent)
    EVT_MENU(ID_MEETING_DELETE_EVENT, NMeetingInfoDlg::OnDeleteEvent)
wxEND_EVENT_TABLE()

namespace {

// Page positions and titles of the notebook.
constexpr size_t kHtmlPageIndex = 4;

// How long a start question waits while the main window is busy.
constexpr int kBusyRetryMs = 1000;

// Gives a span as hours and minutes, the same form ReadHourMinute is asked to read back from the
// duration box: 5400000 ms becomes "01:30".
wxString SpanText(int64_t milliseconds) { return wxTimeSpan::Milliseconds(wxLongLong(milliseconds)).Format("%H:%M"); }

// Items of the login choice.
enum LoginChoiceItem { kUserNameRequired = 0, kRegistrationRequired = 1, kPlaybackOnly = 2 };

// Appends a page, so the order of the calls in CreateControls is the order of the tabs. The
// notebook owns the page and the page owns the returned sizer; the page pointer goes out through
// the reference for callers that later hide, disable or reinsert it.
wxBoxSizer* NewPage(wxNotebook* notebook, wxPanel*& page, wxWindowID id, const wxString& title)
{
    page = new wxPanel(notebook, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    notebook->AddPage(page, title);
    return sizer;
}

wxStaticText* Label(wxWindow* parent, const wxString& text) { return new wxStaticText(parent, wxID_STATIC, text); }

}  // namespace

// Creates the toolkit window from the arguments kept in windowArguments_. It returns at once if
// the window exists, so any method may call it first.
void NMeetingInfoDlg::EnsureWindow()
{
    if (HasWindow()) return;
    const WindowArguments& arguments = windowArguments_;
    // Most validators sit on controls nested in pages, panels and boxes, so validation and
    // transfer have to descend through the children. Blocking events keeps the dialog's command
    // events from climbing on to its parent window.
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
    // The dialog takes its size from its controls when it is first shown. A
    // size given here spares the toolkit asking the display for its work area.
    const wxSize initial = arguments.size.IsFullySpecified() ? arguments.size : wxSize(400, 300);
    wxDialog::Create(arguments.parent.get(), arguments.id, arguments.caption, arguments.position, initial,
                     arguments.style);
}

// With no window the object is deleted on the spot, so it must live on the heap and the caller may
// not touch it afterwards. With a window the toolkit's own Destroy takes over, which puts the
// deletion off until pending events are done.
bool NMeetingInfoDlg::Destroy()
{
    // Nothing of the toolkit's can still refer to a record that never had a window.
    if (!HasWindow()) {
        delete this;
        return true;
    }
    return wxDialog::Destroy();
}

// Builds the window, the controls and their fixed contents exactly once. Methods that touch
// controls and can run before the first showing call this first, since the control pointers are
// only set here.
void NMeetingInfoDlg::EnsureFace()
{
    // The notebook pointer doubles as the mark that the face is built. CreateControls sets it
    // almost at its start, so a nested call during the building returns here instead of building
    // twice.
    if (notebook_) return;
    EnsureWindow();
    CreateControls();
    // Sized once the lists are filled: the time and duration boxes ask for
    // the width of their longest entry only then (the duration box was cut
    // until the dialog was maximised).
    PrepareFace();
    // CreateControls has made this call already, but PrepareFace has taken a page out since then.
    ShowAllTabs(notebook_);
    if (GetSizer()) {
        // Fit gives the dialog the size its controls ask for, and SetSizeHints makes that the
        // smallest size the user can drag it to.
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
}

// Each modal opening starts with eventsAsked_ cleared; Show leaves that mark alone. The toolkit
// then calls TransferDataToWindow as the dialog appears, which fills the controls from the record.
int NMeetingInfoDlg::ShowModal()
{
    eventsAsked_ = false;
    EnsureFace();
    return wxDialog::ShowModal();
}

bool NMeetingInfoDlg::Show(bool show)
{
    // Hiding a dialog that was never shown must not create its window, and false tells the caller
    // that nothing changed.
    if (!show && !HasWindow()) return false;
    if (show) EnsureFace();
    return wxDialog::Show(show);
}

// Lays out all the pages and the button row. A control given a validator exchanges its value with
// the named field in the base class transfer. A control without one, such as the login choice, the
// password switch, the calendar or the time boxes, must be handled in TransferDataToWindow and in
// TransferDataFromWindow or OnOkClick. The pages come out as Info 0, Schedule 1, Voice 2, Login 3,
// HTML 4 and Playback 5, and kHtmlPageIndex relies on this.
void NMeetingInfoDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    notebook_ = new wxNotebook(this, ID_MEETING_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    top->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    // Info
    wxPanel* info = nullptr;
    wxBoxSizer* sizer = NewPage(notebook_, info, ID_MEETING_INFO_PAGE, _("Info"));
    sizer->Add(Label(info, _("Meeting URL:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // Links are only detected in a text view, so the one line is a text view
    // without a scroll bar.
    meetingUrlField_ = new wxTextCtrl(info, ID_MEETING_URL_FIELD, wxString(), wxDefaultPosition, wxSize(-1, 28),
                                      wxTE_MULTILINE | wxTE_READONLY | wxTE_AUTO_URL | wxTE_RICH2 | wxTE_NO_VSCROLL);
    sizer->Add(meetingUrlField_, 0, wxEXPAND | wxALL, 5);
    auto* idRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(idRow, 0, wxEXPAND | wxALL, 0);
    idRow->Add(Label(info, _("Meeting ID:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    meetingIdField_ = new wxTextCtrl(info, ID_MEETING_ID_FIELD, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxTE_READONLY);
    idRow->Add(meetingIdField_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(Label(info, _("Meeting title:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    titleField_ = new wxTextCtrl(info, ID_MEETING_TITLE_FIELD, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxTextValidator(wxFILTER_NONE, &title_));
    sizer->Add(titleField_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(Label(info, _("Meeting description:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    sizer->Add(new wxTextCtrl(info, ID_MEETING_DESCRIPTION_FIELD, wxString(), wxDefaultPosition, wxSize(-1, 80),
                              wxTE_MULTILINE, wxTextValidator(wxFILTER_NONE, &description_)),
               1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxCheckBox(info, ID_MEETING_PUBLISH_SWITCH, _("List this meeting in the meeting room home page"),
                              wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&publish)),
               0, wxALL, 5);

    // Schedule
    sizer = NewPage(notebook_, schedulePage_, ID_MEETING_SCHEDULE_PAGE, _("Schedule"));
    scheduledSwitch_ = new wxCheckBox(schedulePage_, ID_MEETING_SCHEDULED_SWITCH, _("Scheduled meeting"),
                                      wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&scheduled));
    sizer->Add(scheduledSwitch_, 0, wxALL, 5);
    // Everything but the switch lies on this inner panel, so disabling the panel greys out the
    // whole schedule while the switch on the page stays usable.
    schedulePanel_ = new wxPanel(schedulePage_, ID_MEETING_SCHEDULE_PANEL, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL);
    sizer->Add(schedulePanel_, 1, wxEXPAND | wxALL, 0);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    schedulePanel_->SetSizer(panelSizer);
    auto* whenRow = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(whenRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    whenRow->Add(Label(schedulePanel_, _("Start Date:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    startDateField_ = new wxTextCtrl(schedulePanel_, ID_MEETING_START_DATE, wxString(), wxDefaultPosition,
                                     wxDefaultSize, wxTE_READONLY);
    whenRow->Add(startDateField_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    whenRow->Add(Label(schedulePanel_, _("Start Time:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The user can type into this box and the duration box as well as pick from them, so their
    // text may be anything until CheckOk has read it.
    startTimeBox_ = new wxComboBox(schedulePanel_, ID_MEETING_START_TIME, wxString(), wxDefaultPosition,
                                   wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
    whenRow->Add(startTimeBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    whenRow->Add(Label(schedulePanel_, _("Duration:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    durationBox_ = new wxComboBox(schedulePanel_, ID_MEETING_DURATION, wxString(), wxDefaultPosition, wxDefaultSize,
                                  0, nullptr, wxCB_DROPDOWN);
    whenRow->Add(durationBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    calendar_ = new wxCalendarCtrl(schedulePanel_, ID_MEETING_CALENDAR, wxDateTime::Today(), wxDefaultPosition,
                                   wxSize(-1, 160),
                                   wxCAL_SHOW_HOLIDAYS | wxCAL_SHOW_SURROUNDING_WEEKS | wxSUNKEN_BORDER,
                                   "CalendarCtrl");
    panelSizer->Add(calendar_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    calendarSwitch_ = new wxCheckBox(schedulePanel_, ID_MEETING_CALENDAR_SWITCH, _("Add this meeting to the calendar"),
                                     wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&addToCalendar));
    panelSizer->Add(calendarSwitch_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Voice
    sizer = NewPage(notebook_, voicePage_, ID_MEETING_VOICE_PAGE, _("Voice"));
    auto* phoneBox = new wxStaticBoxSizer(wxVERTICAL, voicePage_, _("Telephone"));
    sizer->Add(phoneBox, 0, wxEXPAND | wxALL, 5);
    phoneBox->Add(new wxCheckBox(phoneBox->GetStaticBox(), ID_MEETING_TELEPHONE_SWITCH,
                                 _("Use telephone for voice communication"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&telephoneOn)),
                  0, wxALL, 5);
    auto* phoneGrid = new wxFlexGridSizer(2);
    phoneBox->Add(phoneGrid, 0, wxALL, 0);
    phoneGrid->Add(Label(phoneBox->GetStaticBox(), _("Telephone number:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    phoneField_ = new wxTextCtrl(phoneBox->GetStaticBox(), ID_MEETING_PHONE_FIELD, wxString(), wxDefaultPosition,
                                 wxSize(200, -1), 0, wxTextValidator(wxFILTER_NONE, &phone_));
    phoneGrid->Add(phoneField_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    phoneGrid->Add(Label(phoneBox->GetStaticBox(), _("Attendee code:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    attendeeCodeField_ = new wxTextCtrl(phoneBox->GetStaticBox(), ID_MEETING_ATTENDEE_CODE, wxString(),
                                        wxDefaultPosition, wxDefaultSize, 0,
                                        wxTextValidator(wxFILTER_NONE, &accessCode_));
    phoneGrid->Add(attendeeCodeField_, 0, wxEXPAND | wxALL, 5);

    auto* voipBox = new wxStaticBoxSizer(wxVERTICAL, voicePage_, _("Internet telephony"));
    sizer->Add(voipBox, 0, wxEXPAND | wxALL, 5);
    voipSwitch_ = new wxCheckBox(voipBox->GetStaticBox(), ID_MEETING_VOIP_SWITCH,
                                 _("Use Internet phone (VoIP) for voice communication"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxGenericValidator(&voipOn));
    voipBox->Add(voipSwitch_, 0, wxALL, 5);
    auto* voipGrid = new wxFlexGridSizer(2);
    voipBox->Add(voipGrid, 0, wxALL, 0);
    voipGrid->Add(Label(voipBox->GetStaticBox(), _("Service name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The empty first entry lets the user choose no service, which is also the state in which
    // OnVoIPClick fills in the one from the profile.
    const wxString services[] = {wxString(), _("Skype")};
    voipServiceBox_ = new wxComboBox(voipBox->GetStaticBox(), ID_MEETING_VOIP_SERVICE, wxString(), wxDefaultPosition,
                                     wxSize(150, -1), 2, services, wxCB_DROPDOWN,
                                     wxGenericValidator(&voipService_));
    voipGrid->Add(voipServiceBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    voipGrid->Add(Label(voipBox->GetStaticBox(), _("My user ID:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    voipUserIdField_ = new wxTextCtrl(voipBox->GetStaticBox(), ID_MEETING_VOIP_USER_ID, wxString(), wxDefaultPosition,
                                      wxDefaultSize, 0, wxTextValidator(wxFILTER_NONE, &voipUserID_));
    voipGrid->Add(voipUserIdField_, 0, wxEXPAND | wxALL, 5);

    auto* webcastBox = new wxStaticBoxSizer(wxVERTICAL, voicePage_, _("Audio webcast"));
    sizer->Add(webcastBox, 0, wxEXPAND | wxALL, 5);
    webcastSwitch_ = new wxCheckBox(webcastBox->GetStaticBox(), ID_MEETING_WEBCAST_SWITCH, _("Enable audio webcast"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&webcast));
    webcastBox->Add(webcastSwitch_, 0, wxALL, 5);

    // Login
    wxPanel* login = nullptr;
    sizer = NewPage(notebook_, login, ID_MEETING_LOGIN_PAGE, _("Login"));
    // The order must match LoginChoiceItem, because the selected index is compared with those
    // values directly.
    const wxString loginChoices[] = {_("User name required"), _("Registration required"),
                                     _("Login not required (Recording playback only)")};
    // There is no validator here because one field, loginMode, stands for this choice and the
    // password switch together; both transfers convert between the pair and the mode.
    loginChoice_ = new wxRadioBox(login, ID_MEETING_LOGIN_CHOICE, _("Login"), wxDefaultPosition, wxDefaultSize, 3,
                                  loginChoices, 1, wxRA_SPECIFY_COLS);
    sizer->Add(loginChoice_, 0, wxEXPAND | wxALL, 5);
    auto* authBox = new wxStaticBoxSizer(wxHORIZONTAL, login, _("Authentication"));
    sizer->Add(authBox, 0, wxEXPAND | wxALL, 5);
    passwordSwitch_ = new wxCheckBox(authBox->GetStaticBox(), ID_MEETING_PASSWORD_SWITCH, _("Password required"));
    authBox->Add(passwordSwitch_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    authBox->Add(Label(authBox->GetStaticBox(), _("Password:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    passwordField_ = new wxTextCtrl(authBox->GetStaticBox(), ID_MEETING_PASSWORD_FIELD, wxString(), wxDefaultPosition,
                                    wxDefaultSize, 0, PasswordValidator(&password_, PasswordFits, kObscuredMaxBytes));
    authBox->Add(passwordField_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The host learns here what the password does and does not keep from others.
    wxStaticText* passwordNote =
        Label(login, _("The password is asked when attendees enter the meeting, and the meeting's files lie in a "
                       "folder with a random name that the site tells only for the password."));
    passwordNote->Wrap(375);
    sizer->Add(passwordNote, 0, wxALL, 5);
    const wxString registrationChoices[] = {_("Open registration"), _("Close registration")};
    // The validator stores the selected index, so registration is 0 for open and 1 for closed, and
    // the two texts may not change places.
    registrationChoice_ = new wxRadioBox(login, ID_MEETING_REGISTRATION_CHOICE, _("Registration"), wxDefaultPosition,
                                         wxSize(375, -1), 2, registrationChoices, 1, wxRA_SPECIFY_COLS,
                                         wxGenericValidator(&registration));
    sizer->Add(registrationChoice_, 0, wxALL, 5);
    sizer->Add(new wxButton(login, ID_MEETING_ONE_CLICK_URL, _("Show One-Click URL...")), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // HTML
    sizer = NewPage(notebook_, htmlPage_, ID_MEETING_HTML_PAGE, _("HTML"));
    sizer->Add(Label(htmlPage_, _("You can embed the meeting viewer in a Web page.\nCopy the following HTML code to "
                                  "a Web page.")),
               0, wxALL, 5);
    auto* htmlRow = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(htmlRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    htmlRow->Add(new wxButton(htmlPage_, ID_MEETING_SHOW_HTML, _("Show HTML code")), 0, wxALL, 5);
    htmlRow->Add(new wxButton(htmlPage_, ID_MEETING_VIEW_WEB_PAGE, _("View Web Page")), 0, wxALL, 5);
    // This field belongs to no record field: OnShowHtmlClick fills it for copying, and whatever is
    // typed here is dropped.
    embedField_ = new wxTextCtrl(htmlPage_, ID_MEETING_EMBED_FIELD, wxString(), wxDefaultPosition, wxSize(-1, 100),
                                 wxTE_MULTILINE | wxHSCROLL);
    sizer->Add(embedField_, 1, wxEXPAND | wxALL, 5);

    // Playback
    sizer = NewPage(notebook_, playbackPage_, ID_MEETING_PLAYBACK_PAGE, _("Playback"));
    auto* labelsBox = new wxStaticBoxSizer(wxVERTICAL, playbackPage_, _("Playback event labels"));
    sizer->Add(labelsBox, 1, wxEXPAND | wxALL, 5);
    hiddenEventsSwitch_ = new wxCheckBox(labelsBox->GetStaticBox(), ID_MEETING_HIDDEN_EVENTS,
                                         _("Display hidden events"), wxDefaultPosition, wxDefaultSize, 0,
                                         wxGenericValidator(&showHidden_));
    labelsBox->Add(hiddenEventsSwitch_, 0, wxALL, 5);
    eventList_ = new wxListCtrl(labelsBox->GetStaticBox(), ID_MEETING_EVENT_LIST, wxDefaultPosition, wxSize(-1, 150),
                                wxLC_REPORT | wxLC_SINGLE_SEL);
    labelsBox->Add(eventList_, 1, wxEXPAND | wxALL, 5);

    ShowAllTabs(notebook_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    okButton_ = new wxButton(this, ID_MEETING_OK, _("OK"));
    buttons->Add(okButton_, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_MEETING_CANCEL, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_MEETING_HELP, _("Help")), 0, wxALL, 5);
    // Escape is sent to the Cancel button, so that it too passes through RestorePlayback.
    SetEscapeId(ID_MEETING_CANCEL);
}

// Fills in what does not depend on the record. EnsureFace runs it once, after CreateControls; a
// second run would append the time and duration entries again and take out whichever page then
// stood at the HTML position.
void NMeetingInfoDlg::PrepareFace()
{
    // The HTML page comes back only when Ctrl is held at an opening.
    notebook_->RemovePage(kHtmlPageIndex);
    // RemovePage only detaches the page. It remains a child window of the notebook, so it has to
    // be hidden, and TransferDataToWindow can put the same page back later.
    htmlPage_->Hide();
    PreparePlayback();

    startDateField_->SetValue(calendar_->GetDate().Format("%x"));
    // The list starts at 06:00 and takes 48 half-hour steps, so it runs through 23:30, goes on at
    // 00:00 and ends at 05:30. The date rolls over on the way, but only the time of day is kept.
    wxDateTime time = wxDateTime::Today();
    time.SetHour(6);
    for (int i = 0; i < 48; ++i) {
        startTimeBox_->Append(time.Format("%H:%M"));
        time += wxTimeSpan::Minutes(30);
    }
    // Sixteen half-hour steps, from "00:30" to "08:00"; the third, 3 * 30 * 60 * 1000 = 5400000
    // ms, reads "01:30".
    for (int i = 1; i <= 16; ++i) durationBox_->Append(SpanText(int64_t(i) * 30 * 60 * 1000));
    // These defaults are what a first opening shows for a meeting that is not scheduled, since
    // TransferDataToWindow writes the two boxes only for a scheduled one.
    startTimeBox_->SetValue("09:00");
    durationBox_->SetValue("01:00");
    // Their widths follow their new entries.
    startTimeBox_->InvalidateBestSize();
    durationBox_->InvalidateBestSize();
}

void NMeetingInfoDlg::EnableOK(bool enable)
{
    // The button may not exist yet when this is called before the first showing.
    EnsureFace();
    okButton_->Enable(enable);
}

// Brings the controls in line with the record at an opening. The parts without validators, and
// what is enabled, are set here by hand; the base class call at the end then fills the controls
// that have validators. Until that call the switches may still show older values, so the decisions
// here are taken from the record's fields and not from the controls.
bool NMeetingInfoDlg::TransferDataToWindow()
{
    EnsureFace();
    if (wxGetKeyState(WXK_CONTROL)) {
        // The count alone proves nothing: with the HTML page out, position 4 may be held by
        // Playback, so the title is compared too. This keeps a second opening with Ctrl held from
        // inserting the page twice. Inserting at 4 moves Playback, if there, to 5.
        const bool present = notebook_->GetPageCount() > kHtmlPageIndex &&
                             notebook_->GetPageText(kHtmlPageIndex) == _("HTML");
        if (!present) {
            htmlPage_->Show();
            notebook_->InsertPage(kHtmlPageIndex, htmlPage_, _("HTML"), false);
        }
    }

    meetingUrlField_->SetValue(GetAttendeeUrl());
    meetingIdField_->SetValue(wxString::Format("%d", id));

    phoneField_->Enable(telephoneOn);
    attendeeCodeField_->Enable(telephoneOn);

    const InitFile* init = GetMeetingHost().GetInitFile();
    // Without an init file nothing is known to be forbidden, so all three abilities count as
    // given.
    const bool canAudio = !init || init->canAudio;
    const bool canRegister = !init || init->canRegister;
    const bool canVoip = !init || init->canVoip;
    // The limited controls are switched off first and then on again as far as the init file
    // allows, because the dialog is reused and may still show the state of an earlier opening.
    webcastSwitch_->Disable();
    registrationChoice_->Disable();
    loginChoice_->Enable(kRegistrationRequired, false);
    if (canAudio) webcastSwitch_->Enable();
    if (canRegister) {
        loginChoice_->Enable(kRegistrationRequired, true);
        registrationChoice_->Enable();
    }
    if (!canVoip) {
        voipSwitch_->Disable();
        voipServiceBox_->Disable();
        voipUserIdField_->Disable();
    }

    // Splits the one stored mode into the radio item and the password switch;
    // TransferDataFromWindow joins them again through LoginModeForControls, so the two functions
    // must stay inverse to each other.
    const LoginControls login = LoginControlsForMode(loginMode);
    loginChoice_->SetSelection(login.choice);
    passwordSwitch_->SetValue(login.password);
    registrationChoice_->Enable(login.choice == kRegistrationRequired);

    // A start that is not a valid date leaves the calendar and the start boxes as they were, while
    // the duration is still shown. The read-only date field merely mirrors the calendar and so is
    // written along with it.
    if (scheduled) {
        schedulePanel_->Enable();
        const wxDateTime when = GetStartDateTime();
        if (when.IsValid()) {
            calendar_->SetDate(when);
            startDateField_->SetValue(when.Format("%x"));
            startTimeBox_->SetValue(when.Format("%H:%M"));
        }
        durationBox_->SetValue(SpanText(duration));
    } else {
        schedulePanel_->Disable();
    }

    // A recorded meeting has its schedule and voice settings locked and its playback page opened,
    // and only then is the login item for playback alone on offer. In any other state the playback
    // page is taken out.
    if (status == MeetingRecorded) {
        schedulePanel_->Disable();
        schedulePage_->Disable();
        voicePage_->Disable();
        loginChoice_->Enable(kPlaybackOnly, true);
        OpenPlayback();
    } else {
        // The page is looked up by title because its position depends on whether the HTML page is
        // in: 4 without it, 5 with it. The test comes before the decrement, so with five pages the
        // unsigned index runs from 4 to 0 without wrapping. If the page was taken out at an
        // earlier opening, the loop finds nothing and changes nothing.
        for (size_t page = notebook_->GetPageCount(); page-- > 0;) {
            if (notebook_->GetPageText(page) == _("Playback")) {
                notebook_->RemovePage(page);
                // As with the HTML page, the detached window lives on under the notebook and would
                // otherwise stay visible.
                playbackPage_->Hide();
                break;
            }
        }
        playbackPage_->Disable();
        loginChoice_->Enable(kPlaybackOnly, false);
        playbackOpened_ = false;
    }

    // The events-changed mark stays: only a successful upload clears it, so
    // edits kept from an earlier opening still reach the site.
    return wxDialog::TransferDataToWindow();
}

// Joins the login controls into loginMode, then lets the validators write their fields. Start and
// duration are not taken over here; OnOkClick reads them from the controls afterwards.
bool NMeetingInfoDlg::TransferDataFromWindow()
{
    EnsureFace();
    loginMode = LoginModeForControls(loginChoice_->GetSelection(), passwordSwitch_->GetValue());
    return wxDialog::TransferDataFromWindow();
}

// The refusals of OK, checked on the controls before anything reaches the
// record, so that a refused OK followed by Cancel leaves the record as it was.
bool NMeetingInfoDlg::CheckOk()
{
    // The same conversion as in TransferDataFromWindow, but into a local, so that a refusal leaves
    // loginMode untouched.
    const int mode = LoginModeForControls(loginChoice_->GetSelection(), passwordSwitch_->GetValue());
    if ((mode == LoginNameAndPassword || mode == LoginRegistrationAndPassword) && passwordField_->GetValue().empty()) {
        wxLogMessage(_("Password cannot be empty"));
        return false;
    }
    // The switch is asked rather than the scheduled field, which still holds the old value at this
    // point. A recorded meeting is passed over because its schedule is locked and OnOkClick does
    // not read it either.
    if (scheduledSwitch_->GetValue() && status != MeetingRecorded) {
        int hours = 0;
        int minutes = 0;
        // Only the readability counts here; the numbers are thrown away and read again in
        // OnOkClick once the record may be changed.
        if (!ReadHourMinute(startTimeBox_->GetValue(), hours, minutes)) {
            wxLogMessage(_("The start time '%s' is not a time of day in the form HH:MM."), startTimeBox_->GetValue());
            return false;
        }
        if (!ReadHourMinute(durationBox_->GetValue(), hours, minutes)) {
            wxLogMessage(_("The duration '%s' is not hours and minutes in the form HH:MM."), durationBox_->GetValue());
            return false;
        }
    }
    return true;
}

// Takes the dialog's values into the record in a fixed order: remember the old values, check,
// transfer, set start and duration, settle the calendar entry, close. A refusal at the check or
// the transfer returns early and leaves the dialog open.
void NMeetingInfoDlg::OnOkClick(wxCommandEvent&)
{
    // These copies must be taken before the transfer overwrites the fields. They show later
    // whether anything in the calendar entry changed, and the old start and title name the entry
    // to remove.
    const bool wasInCalendar = addToCalendar;
    const wxString oldTitle = title_;
    const wxString oldDescription = description_;
    const wxString oldPhone = phone_;
    const wxString oldAccessCode = accessCode_;
    const int64_t oldDuration = duration;
    // A negative start counts as 0, the beginning of 1970, so that it makes a valid date and
    // differs from any start the user would pick.
    const int64_t oldStart = start < 0 ? 0 : start;
    const wxDateTime oldStartTime{wxLongLong(oldStart)};

    if (!CheckOk()) return;
    if (!Validate() || !TransferDataFromWindow()) return;
    // The field keeps its text when the password switch is turned off, and the transfer has just
    // copied that text. Clearing it keeps a password out of a meeting whose mode asks for none.
    if (loginMode != LoginNameAndPassword && loginMode != LoginRegistrationAndPassword) password_.clear();

    if (scheduled && status != MeetingRecorded) {
        int hours = 0;
        int minutes = 0;
        // The result can be ignored: CheckOk has already accepted this same text, here and for the
        // duration below.
        ReadHourMinute(startTimeBox_->GetValue(), hours, minutes);
        // The calendar supplies the day and the box the time. Seconds and milliseconds are cleared
        // so that an unchanged choice gives the same number again: 09:30 is stored as
        // 09:30:00.000.
        wxDateTime when = calendar_->GetDate();
        when.SetHour(hours);
        when.SetMinute(minutes);
        when.SetSecond(0);
        when.SetMillisecond(0);
        const int64_t newStart = when.GetValue().GetValue();
        // Only a moved start sets the meeting back to pending and arranges its timer anew.
        // Pressing OK after a mere change of title leaves the status and the timer as they are.
        if (newStart != oldStart) {
            start = newStart;
            status = MeetingPending;
            ScheduleStart(true);
        }
        ReadHourMinute(durationBox_->GetValue(), hours, minutes);
        // Hours and minutes become milliseconds: "01:30" gives (1 * 60 + 30) * 60 * 1000 =
        // 5400000. The cast comes before the first multiplication, so the whole product is worked
        // out in 64 bits.
        duration = (int64_t(hours) * 60 + minutes) * 60 * 1000;

        // What happens depends on the tick before and after: newly ticked adds an entry, still
        // ticked replaces it if something in it changed, and newly unticked removes it. Unticked
        // both times does nothing.
        if (addToCalendar && !wasInCalendar) {
            AddToCalendar(true);
        } else if (addToCalendar && wasInCalendar) {
            const bool changed = start != oldStart || duration != oldDuration || title_ != oldTitle ||
                                 description_ != oldDescription || phone_ != oldPhone || accessCode_ != oldAccessCode;
            if (changed) {
                // The old entry goes before the new one comes. If only the phone number changed,
                // both have the same start and title, and a removal made afterwards could not tell
                // them apart by these.
                RemoveFromCalendar(oldStartTime, oldTitle, false);
                if (AddToCalendar(false)) wxLogMessage(_("'%s' has been added to your calendar"), title_);
            }
        } else if (!addToCalendar && wasInCalendar) {
            RemoveFromCalendar(oldStartTime, oldTitle, true);
        }
    } else if (wasInCalendar && status != MeetingRecorded) {
        // Reached when the meeting is no longer scheduled: an entry made earlier would announce a
        // start that is not going to happen. Recorded meetings keep theirs.
        RemoveFromCalendar(oldStartTime, oldTitle, true);
    }
    // After OK the playback changes stand, so the state remembered from the opening is dropped;
    // Cancel calls RestorePlayback instead.
    playbackOpened_ = false;
    openedEvents_.clear();
    EndDialog(wxID_OK);
}

// Nothing from the validated controls is transferred on this road, so only the playback state has
// to be put back before closing.
void NMeetingInfoDlg::OnCancelClick(wxCommandEvent&)
{
    RestorePlayback();
    EndDialog(wxID_CANCEL);
}

// Closes the dialog whether it was opened by ShowModal or by Show. EndModal is only valid inside a
// modal loop; otherwise the result is stored and the window hidden. Either way the window and its
// controls survive for the next opening.
void NMeetingInfoDlg::EndDialog(int code)
{
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

// Works on the panel alone; the scheduled field keeps its value until OK transfers the switch.
void NMeetingInfoDlg::OnScheduledClick(wxCommandEvent&) { schedulePanel_->Enable(scheduledSwitch_->GetValue()); }

void NMeetingInfoDlg::OnCalendarSelChanged(wxCalendarEvent&)
{
    // The field is read-only and follows the calendar, and OnOkClick takes the date from the
    // calendar, not from this text.
    startDateField_->SetValue(calendar_->GetDate().Format("%x"));
}

// Ticking the switch offers numbers known to the host. A conference phone comes with its attendee
// code; without one the profile's phone is used and the code stays empty, since that code belongs
// to the conference line only. Unticking disables the fields but keeps their text.
void NMeetingInfoDlg::OnTelephoneClick(wxCommandEvent&)
{
    // This switch has no member of its own and is looked up by its id; should it not be found, the
    // telephone counts as off.
    const auto* telephoneSwitch = wxDynamicCast(FindWindow(ID_MEETING_TELEPHONE_SWITCH), wxCheckBox);
    const bool on = telephoneSwitch && telephoneSwitch->GetValue();
    if (on) {
        const MeetingDialogHost& host = GetMeetingDialogHost();
        wxString phone = host.GetConferencePhone();
        wxString code;
        if (!phone.empty())
            code = host.GetConferenceAttendeeCode();
        else
            phone = host.GetProfilePhone();
        // Only empty fields are filled, so ticking the switch off and on again does not overwrite
        // what the user typed.
        if (attendeeCodeField_->GetValue().empty()) attendeeCodeField_->SetValue(code);
        if (phoneField_->GetValue().empty()) phoneField_->SetValue(phone);
    }
    phoneField_->Enable(on);
    attendeeCodeField_->Enable(on);
}

// The counterpart of OnTelephoneClick for Internet telephony: the profile's service and user ID go
// into empty fields only, and unticking disables the fields without clearing them.
void NMeetingInfoDlg::OnVoIPClick(wxCommandEvent&)
{
    const bool on = voipSwitch_->GetValue();
    if (on) {
        const MeetingDialogHost& host = GetMeetingDialogHost();
        const wxString service = host.GetProfileVoipService();
        if (voipServiceBox_->GetValue().empty() && !service.empty()) voipServiceBox_->SetValue(service);
        if (voipUserIdField_->GetValue().empty()) voipUserIdField_->SetValue(host.GetProfileVoipId());
    }
    voipServiceBox_->Enable(on);
    voipUserIdField_->Enable(on);
}

void NMeetingInfoDlg::OnLoginSelected(wxCommandEvent&)
{
    switch (loginChoice_->GetSelection()) {
    case kPlaybackOnly:
        // Playback alone asks for no login, so the password tick is taken away with it; otherwise
        // the mode joined from the two controls at OK would still include it.
        passwordSwitch_->SetValue(false);
        registrationChoice_->Disable();
        break;
    case kRegistrationRequired: registrationChoice_->Enable(); break;
    default: registrationChoice_->Disable(); break;
    }
}

void NMeetingInfoDlg::OnOneClickUrlClick(wxCommandEvent&)
{
    // The choices now on the screen are copied to separate fields, so loginMode and password_ stay
    // untouched until OK. They must be set before the dialog below is constructed, because
    // GetOneClickUrl is called for its initial text.
    oneClickIdentification = loginChoice_->GetSelection();
    oneClickWithPassword = passwordSwitch_->GetValue();
    oneClickPassword = passwordField_->GetValue();
    wxTextEntryDialog dialog(
        this,
        _("The URL contains login information for attending or replaying the meeting with one click.\nYou can "
          "generate a unique URL for each user.\n\nReplace USER or EMAIL in the URL:\n- USER can be a user name or a "
          "tracking id.\n- EMAIL must match a registered user's email address.\n\n"),
        _("One-Click URL"), GetOneClickUrl(), wxOK | wxCENTRE);
    // The box is only there to read and copy from, so its result and any edits made in it are
    // ignored.
    dialog.ShowModal();
}

void NMeetingInfoDlg::OnMeetingUrlClicked(wxTextUrlEvent& event)
{
    // The toolkit reports every mouse action over a link this way, movement included; without this
    // test merely passing over the link would open it.
    if (!event.GetMouseEvent().LeftDown()) return;
    const wxString link = meetingUrlField_->GetRange(event.GetURLStart(), event.GetURLEnd());
    if (link.empty()) return;
    OpenUrlOrFile(link, true, false);
    titleField_->SetFocus();
}

void NMeetingInfoDlg::OnShowHtmlClick(wxCommandEvent&) { embedField_->SetValue(GetEmbedHtml()); }

// Writes the embedding code to a temporary page and opens it. If the file cannot be created or
// written, nothing is opened.
void NMeetingInfoDlg::OnViewWebPageClick(wxCommandEvent&)
{
    const wxString code = GetEmbedHtml();
    // A fresh file in the private temp folder: never a file of the working
    // folder, and never one that was put in the page's place.
    const wxString path = GetTempFolder() + "viewer.html";
    // Not following links means that a link counts as present even if its target is missing, and
    // that it is the link which gets removed, not the target.
    if (wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        wxRemoveFile(path);
    wxFile file;
    {
        wxLogNull quiet;
        // Overwriting is off, so creation fails if the old file could not be removed or another
        // has appeared since. The mode lets only the user's own account read and write the page.
        if (!file.Create(path, false, wxS_IRUSR | wxS_IWUSR)) {
            ReportError(_("Couldn't create file '%s'."), path);
            return;
        }
    }
    wxFileOutputStream stream(file);
    const bool written = WriteTextFile(stream, code, wxConvUTF8);
    // The stream only borrows the file and does not close it, so it is closed here, before the
    // page is opened for viewing.
    file.Close();
    if (written) OpenUrlOrFile(path, false, false);
}

void NMeetingInfoDlg::OnHelpClick(wxCommandEvent&)
{
    const MeetingDialogHost& host = GetMeetingDialogHost();
    OpenUrlOrFile(host.GetHelpUrl("EditMeeting"), host.IsMeetingRunning(), false);
}

// Asks whether a meeting whose scheduled time has come should start. If a meeting is already
// running the question is dropped and not repeated, and after a No nothing here sets the timer
// again.
void NMeetingInfoDlg::OnStartTimer(wxTimerEvent&)
{
    MeetingDialogHost& host = GetMeetingDialogHost();
    if (host.IsMeetingRunning()) return;
    // A question over a running handler of the main window would start the
    // meeting inside that handler's own modal loop: ask once it is done.
    if (host.IsBusy()) {
        // A single shot runs the whole handler again a second later, so both conditions are tested
        // afresh and a meeting started in the meantime ends the waiting. Without a timer the
        // question lapses.
        if (startTimer) startTimer->StartOnce(kBusyRetryMs);
        return;
    }
    // The main window is the parent of the question because this dialog may never have been given
    // a window.
    wxWindow* mainWindow = GetMeetingHost().GetParentWindow();
    if (ShowMessageBox(wxString::Format(_("'%s' is scheduled to start. Do you want to start it now?"), title_),
                       wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP, mainWindow) != wxYES)
        return;
    // The cast yields null when there is no main window or it is not a top-level one; the meeting
    // then starts without anything being restored or raised.
    if (auto* frame = wxDynamicCast(mainWindow, wxTopLevelWindow)) {
        if (frame->IsIconized()) frame->Iconize(false);
        frame->Raise();
    }
    host.StartScheduledMeeting(*this);
}
