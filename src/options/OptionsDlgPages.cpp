// The options dialog's controls: the six notebook pages, their layout and the
// validators that bind controls to the option members.
#include "options/OptionsDlg.h"
#include "net/PasswordObscuring.h"
#include "platform/NotebookTabs.h"
#include "util/PasswordValidator.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace {

// Border in pixels around the sizer items, on the sides that each item's flags name.
constexpr int kBorder = 5;
constexpr int kCentreAll = wxALIGN_CENTER_VERTICAL | wxALL;

// Labels share wxID_STATIC, so one that changes later must be kept by pointer, as audioStatus and
// connectResult are. The parent window owns and deletes it.
wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// A radio button that clears no other: the page handler clears its partner.
// GTK cannot switch a radio button off by itself, so each one leads a group
// of its own with a hidden button that takes the selection when it goes off.
class StandAloneRadioButton : public wxRadioButton {
public:
    // The order matters. The hidden button is created first, in the initialiser list, and its
    // wxRB_GROUP opens a new group. The visible button is then created with style 0 and so joins
    // that group as its second member. The next stand-alone radio opens another group with its own
    // hidden button, so the two visible ones never clear each other.
    StandAloneRadioButton(wxWindow* parent, int id, const wxString& label, bool* member)
        : offState_(new wxRadioButton(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP))
    {
        offState_->Hide();
        Create(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(member));
    }

    void SetValue(bool value) override
    {
        // Switching on is the ordinary call. Switching off selects the hidden partner instead, and
        // the group then clears this button. If this button is already off there is nothing to do.
        // The validator also comes through here when it copies a false member to the window.
        if (value)
            wxRadioButton::SetValue(true);
        else if (GetValue())
            offState_->SetValue(true);
    }

private:
    wxRadioButton* offState_;  // a child of the same parent, which owns it
};

// Returns the base type, which is enough for the dialog's members: SetValue is virtual, so a
// handler's SetValue(false) still reaches the override above.
wxRadioButton* StandAloneRadio(wxWindow* parent, int id, const wxString& label, bool* member)
{
    return new StandAloneRadioButton(parent, id, label, member);
}

// The member holds the index of the selected entry, or wxNOT_FOUND. The list starts empty, so its
// entries have to be added before the validators copy the members to the window; otherwise the
// index has nothing to select.
wxChoice* BoundChoice(wxWindow* parent, int id, int* member)
{
    return new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxGenericValidator(member));
}

// The validator keeps the pointer, not a copy of the string, so the member must live as long as
// the control. Here the members belong to the dialog, which also owns the pages.
wxTextCtrl* BoundText(wxWindow* parent, int id, wxString* member, const wxSize& size = wxDefaultSize,
                      long style = 0)
{
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, size, style, wxGenericValidator(member));
}

}  // namespace

// Builds the whole window once. The notebook has to exist before any page function is called,
// because each one takes the notebook member as its panel's parent. The order of the AddPage calls
// is the order of the tabs.
void NOptionsDlg::CreateControls()
{
    auto* frame = new wxBoxSizer(wxVERTICAL);
    SetSizer(frame);
    notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    notebook->AddPage(CreateWebSitePage(), _("Meeting Web Site"));
    notebook->AddPage(CreateAudioPage(), _("Audio Conference"));
    notebook->AddPage(CreateVideoPage(), _("Video Conference"));
    notebook->AddPage(CreateSoundsPage(), _("Alert Sounds"));
    notebook->AddPage(CreateNetworkPage(), _("Network"));
    notebook->AddPage(CreateRemoteControlPage(), _("Remote Control"));
    ShowAllTabs(notebook);
    // Proportion 1 gives the notebook all the extra height when the dialog grows; the button row
    // below has 0 and keeps its height.
    frame->Add(notebook, 1, wxGROW | wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    frame->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // Own ids; Escape presses Cancel all the same.
    okButton = new wxButton(this, ID_OK, _("OK"));
    buttons->Add(okButton, 0, kCentreAll, kBorder);
    cancelButton = new wxButton(this, ID_CANCEL, _("Cancel"));
    SetEscapeId(ID_CANCEL);
    buttons->Add(cancelButton, 0, kCentreAll, kBorder);
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, kCentreAll, kBorder);
}

// The two radio buttons have a bool each, ChooseService and ChooseProfile, and nothing in the
// toolkit keeps them apart. Whoever sets one has to clear the other.
wxPanel* NOptionsDlg::CreateWebSitePage()
{
    webSitePage = new wxPanel(notebook, ID_WEB_SITE_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxPanel* page = webSitePage;
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);

    hostingRadio = StandAloneRadio(page, ID_HOSTING_RADIO, _("Choose a hosting service:"), &ChooseService);
    column->Add(hostingRadio, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
    auto* hostingRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(hostingRow, 0, wxGROW | wxLEFT | wxRIGHT, kBorder);
    hostingChoice = BoundChoice(page, ID_HOSTING_SERVICE, &CurrentService);
    hostingRow->Add(hostingChoice, 1, kCentreAll, kBorder);

    auto* ownSiteRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(ownSiteRow, 0, wxGROW | wxALL, kBorder);
    ownSiteRadio = StandAloneRadio(page, ID_OWN_SITE_RADIO, _("Use my Web site (script mode or FTP mode):"),
                                   &ChooseProfile);
    ownSiteRow->Add(ownSiteRadio, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxRIGHT, kBorder);
    // A spacer with proportion 1, which takes up the rest of the row's width and keeps the radio
    // button at the left.
    ownSiteRow->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    profileGroup = new wxBoxSizer(wxVERTICAL);
    column->Add(profileGroup, 0, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    profileGroup->Add(buttonRow, 0, wxGROW | wxLEFT | wxRIGHT, kBorder);
    // Makes one button of the profile row and returns it for its member. The sides argument says
    // where the border goes besides the centring: the first four buttons pass wxBOTTOM and so
    // stand side by side without a gap, while the last adds wxRIGHT to leave space after the row.
    // The captures by reference are fine because the lambda is used only inside this function.
    auto pictureButton = [&](int id, const char* picture, const wxString& tip, int sides) {
        // GTK's button frame alone is nearly 24 pixels: the button takes the
        // picture's size plus its frame.
        auto* button = new wxBitmapButton(page, id, GetBitmapResource(picture), wxDefaultPosition, wxDefaultSize,
                                          wxBU_AUTODRAW | wxBU_EXACTFIT);
        // The button shows a picture and no text, so the tooltip is the only place where its
        // action is put into words.
        button->SetToolTip(tip);
        buttonRow->Add(button, 0, wxALIGN_CENTER_VERTICAL | sides, kBorder);
        return button;
    };
    addProfileButton = pictureButton(ID_ADD_PROFILE, "img/add.xpm", _("Add profile"), wxBOTTOM);
    editProfileButton = pictureButton(ID_EDIT_PROFILE, "img/edit.xpm", _("Edit profile"), wxBOTTOM);
    importProfileButton = pictureButton(ID_IMPORT_PROFILE, "img/open.xpm", _("Import profile"), wxBOTTOM);
    exportProfileButton = pictureButton(ID_EXPORT_PROFILE, "img/save.xpm", _("Save profile"), wxBOTTOM);
    deleteProfileButton =
        pictureButton(ID_DELETE_PROFILE, "img/trashcan2.xpm", _("Delete profile"), wxRIGHT | wxBOTTOM);
    siteProfileChoice = BoundChoice(page, ID_SITE_PROFILE, &CurrentProfile);
    profileGroup->Add(siteProfileChoice, 1, wxGROW | wxLEFT | wxRIGHT, kBorder);

    auto* verifyRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(verifyRow, 0, wxGROW | wxALL, kBorder);
    verifyLoginButton = new wxButton(page, ID_VERIFY_LOGIN, _("Verify Login"));
    verifyRow->Add(verifyLoginButton, 0, kCentreAll, kBorder);
    webSiteStatus = Label(page, wxString());
    verifyRow->Add(webSiteStatus, 0, kCentreAll, kBorder);
    return page;
}

// The page's top sizer is kept in audioGroup because ShowServiceRows hides or shows a part of it
// and then lays it out again.
wxPanel* NOptionsDlg::CreateAudioPage()
{
    audioPage = new wxPanel(notebook, ID_AUDIO_PAGE, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxBORDER_NONE);
    wxPanel* page = audioPage;
    audioGroup = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(audioGroup);

    audioGroup->Add(Label(page, _("Enter audio conference information to be used in meetings.")), 0, wxALL,
                    kBorder);
    // The handlers clear the partner radio themselves: OnOtherAudioConfClick switches this one
    // off, and OnAudioServiceSelected switches off otherAudioRadio. Both call SetValue(false),
    // which is why the pair is made of stand-alone buttons.
    audioServiceRadio =
        StandAloneRadio(page, ID_AUDIO_SERVICE_RADIO, _("Choose an audio conferencing service:"), &DefAudioConf);
    audioGroup->Add(audioServiceRadio, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
    auto* serviceRow = new wxBoxSizer(wxHORIZONTAL);
    audioGroup->Add(serviceRow, 0, wxGROW | wxLEFT | wxRIGHT, kBorder);
    // The entries need more than a text: OnAudioServiceSelected reads each entry's client data as
    // an AudioVendor pointer. A null pointer is accepted there and leaves the rows and fields as
    // they are.
    audioServiceChoice = BoundChoice(page, ID_AUDIO_SERVICE, &AudioServiceIndex);
    serviceRow->Add(audioServiceChoice, 1, kCentreAll, kBorder);
    otherAudioRadio =
        StandAloneRadio(page, ID_OTHER_AUDIO_RADIO, _("Use other audio conference:"), &OtherAudioConf);
    audioGroup->Add(otherAudioRadio, 0, wxALL, kBorder);

    auto* numbersBox = new wxStaticBoxSizer(wxVERTICAL, page, _("Audio Conference Information"));
    audioGroup->Add(numbersBox, 0, wxGROW | wxALL, kBorder);
    auto* numbers = new wxFlexGridSizer(3, 2, 0, 0);
    numbersBox->Add(numbers, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // These fields have no validator on purpose of their double use: the same three show either
    // the service's numbers (DefPhoneNumber and its codes) or the user's own (PhoneNumber and its
    // codes). ShowNumbers and KeepShownNumbers copy the right set by hand when the radio changes.
    // A validator would tie a field to one set only.
    auto numberRow = [&](const wxString& label, int id, const wxSize& size) {
        numbers->Add(Label(page, label), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
        auto* field = new wxTextCtrl(page, id, wxString(), wxDefaultPosition, size);
        numbers->Add(field, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return field;
    };
    // The grid fills row by row, so each call must add a label and then a field. The 120 pixels
    // set a minimum for the second column, and wxGROW stretches all three fields to that column's
    // width.
    phoneNumberText = numberRow(_("Phone number:"), ID_PHONE_NUMBER, wxSize(120, -1));
    hostCodeText = numberRow(_("Moderator code:"), ID_HOST_CODE, wxDefaultSize);
    attendeeCodeText = numberRow(_("Attendee code:"), ID_ATTENDEE_CODE, wxDefaultSize);

    // Kept as a member so that ShowServiceRows can hide the three buttons and their texts in one
    // call. It has to stay inside audioGroup, the sizer in which that method looks for it.
    serviceRows = new wxFlexGridSizer(3, 2, 0, 0);
    audioGroup->Add(serviceRows, 0, wxGROW | wxALL, kBorder);
    // The buttons are not kept in members: their clicks are told apart by id, and they are shown
    // or hidden through serviceRows.
    auto serviceButton = [&](int id, const wxString& label, const wxString& text) {
        serviceRows->Add(new wxButton(page, id, label), 0, kCentreAll, kBorder);
        serviceRows->Add(Label(page, text), 0, kCentreAll, kBorder);
    };
    serviceButton(ID_REQUEST_NUMBER, _("Request"), _("Request new phone number and codes"));
    serviceButton(ID_VERIFY_NUMBER, _("Verify"), _("Verify phone number and codes"));
    serviceButton(ID_DELETE_NUMBER, _("Delete"), _("Delete phone number and codes"));

    auto* statusGroup = new wxBoxSizer(wxVERTICAL);
    audioGroup->Add(statusGroup, 0, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    // Placed outside serviceRows, so the status line stays in the layout when the service buttons
    // are hidden.
    audioStatus = Label(page, wxString());
    statusGroup->Add(audioStatus, 0, wxALL, kBorder);
    statusGroup->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return page;
}

wxPanel* NOptionsDlg::CreateVideoPage()
{
    auto* page = new wxPanel(notebook, ID_VIDEO_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    videoGroup = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(videoGroup);

    videoServerBox = new wxStaticBoxSizer(wxVERTICAL, page, _("Video Conferencing Server"));
    videoGroup->Add(videoServerBox, 0, wxGROW | wxALL, kBorder);
    // An ordinary pair, unlike the stand-alone radios of the first two pages: wxRB_GROUP opens the
    // group and videoServerRadio, created with style 0, joins it, so the toolkit clears one when
    // the other is chosen. A radio button created between them would join the group too.
    videoHostRadio = new wxRadioButton(page, ID_VIDEO_HOST_RADIO, _("Choose a hosting service:"), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP, wxGenericValidator(&VideoHost));
    videoServerBox->Add(videoHostRadio, 0, wxALL, kBorder);
    videoServerChoice = BoundChoice(page, ID_VIDEO_SERVER_CHOICE, &VideoHostChoice);
    videoServerBox->Add(videoServerChoice, 0, wxGROW | wxALL, kBorder);
    videoServerRadio = new wxRadioButton(page, ID_VIDEO_SERVER_RADIO, _("Use this server:"), wxDefaultPosition,
                                         wxDefaultSize, 0, wxGenericValidator(&VideoServer));
    videoServerBox->Add(videoServerRadio, 0, wxALL, kBorder);
    videoServerText = BoundText(page, ID_VIDEO_SERVER_URL, &VideoServerUrl);
    videoServerBox->Add(videoServerText, 0, wxGROW | wxALL, kBorder);

    // The position in this array is the value of EnableVideoChoice: 0 starts automatically, 1
    // manually. Reordering the texts would change what a stored number means. The box takes
    // copies, so the array may be local.
    const wxString starts[] = {_("Automatically (when a meeting starts)"), _("Manually")};
    startVideoBox = new wxRadioBox(page, ID_START_VIDEO, _("Start Video Conferencing"), wxDefaultPosition,
                                   wxDefaultSize, 2, starts, 1, wxRA_SPECIFY_COLS,
                                   wxGenericValidator(&EnableVideoChoice));
    videoGroup->Add(startVideoBox, 0, wxGROW | wxALL, kBorder);
    return page;
}

wxPanel* NOptionsDlg::CreateSoundsPage()
{
    auto* page = new wxPanel(notebook, ID_SOUNDS_PAGE, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);
    column->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // Each sound has a titled box with one list, bound to an index of its own. The list is
    // returned empty, for the dialog to fill through the member it is assigned to.
    auto soundBox = [&](const wxString& title, int id, int* member) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, page, title);
        column->Add(box, 0, wxGROW | wxALL, kBorder);
        wxChoice* choice = BoundChoice(page, id, member);
        box->Add(choice, 1, kCentreAll, kBorder);
        return choice;
    };
    attendeeSoundChoice = soundBox(_("Sound to play when an attendee joins"), ID_ATTENDEE_SOUND, &AttendeeSoundIndex);
    messageSoundChoice = soundBox(_("Sound to play when a new message arrives"), ID_MESSAGE_SOUND, &MessageSoundIndex);
    raiseHandSoundChoice =
        soundBox(_("Sound to play when an attendee raises a hand"), ID_RAISE_HAND_SOUND, &RaiseHandSoundIndex);
    return page;
}

// No control here has a validator: the page only offers actions. OnConnect reads the address
// straight from testUrlText, and the proxy button opens a dialog of its own.
wxPanel* NOptionsDlg::CreateNetworkPage()
{
    auto* page = new wxPanel(notebook, ID_NETWORK_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);
    column->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    auto* proxyRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(proxyRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    proxyRow->Add(new wxButton(page, ID_PROXY_SERVER, _("Proxy Server...")), 0, kCentreAll, kBorder);

    auto* promptRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(promptRow, 0, wxGROW | wxLEFT | wxRIGHT | wxTOP, kBorder);
    promptRow->Add(Label(page, _("Test connections to the following Web site:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, kBorder);

    auto* testRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(testRow, 0, wxGROW | wxALL, kBorder);
    testUrlText = new wxTextCtrl(page, ID_TEST_URL, wxString());
    testRow->Add(testUrlText, 1, kCentreAll, kBorder);
    connectButton = new wxButton(page, ID_CONNECT, _("Connect"));
    testRow->Add(connectButton, 0, kCentreAll, kBorder);

    auto* resultRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(resultRow, 0, wxGROW | wxALL, kBorder);
    // OnConnect reports here, in turn, "Connecting..." and then "OK" or the transfer's error text;
    // with an empty address it shows "Missing URL" and stops.
    connectResult = Label(page, wxString());
    resultRow->Add(connectResult, 0, kCentreAll, kBorder);
    return page;
}

wxPanel* NOptionsDlg::CreateRemoteControlPage()
{
    remoteControlPage = new wxPanel(notebook, ID_REMOTE_CONTROL_PAGE, wxDefaultPosition, wxDefaultSize,
                                    wxTAB_TRAVERSAL);
    wxPanel* page = remoteControlPage;
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, _("Remote Control Server"));
    column->Add(box, 0, wxGROW | wxALL, kBorder);
    // This button opens a group that otherRelayRadio joins, so DefRelay and OtherRelay come back
    // from the window with at most one of them true.
    defRelayRadio = new wxRadioButton(page, ID_DEF_RELAY_RADIO, _("Select a server:"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP, wxGenericValidator(&DefRelay));
    box->Add(defRelayRadio, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
    relayChoice = BoundChoice(page, ID_RELAY_CHOICE, &DefRelayChoice);
    box->Add(relayChoice, 1, wxGROW | wxALL, kBorder);
    otherRelayRadio = new wxRadioButton(page, ID_OTHER_RELAY_RADIO, _("Use this server:"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxGenericValidator(&OtherRelay));
    box->Add(otherRelayRadio, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);

    // With 0 rows the grid works out their number from its items: six items in two columns make
    // three rows. Another setting needs only another label and field, added in that order.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    box->Add(grid, 0, wxGROW | wxALL, kBorder);
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL;
    grid->Add(Label(page, _("Server URL:")), 0, labelFlags, kBorder);
    // The fixed 250 pixels set the column's least width. The client address grows to match it,
    // while the password field keeps its own default width.
    grid->Add(BoundText(page, ID_RELAY_SERVER_URL, &RelayServer, wxSize(250, -1)), 0, kCentreAll, kBorder);
    grid->Add(Label(page, _("Client URL:")), 0, labelFlags, kBorder);
    grid->Add(BoundText(page, ID_RELAY_CLIENT_URL, &RelayClient), 0, wxGROW | kCentreAll, kBorder);
    grid->Add(Label(page, _("Password:")), 0, labelFlags, kBorder);
    wxTextCtrl* relayPassword = BoundText(page, ID_RELAY_PASSWORD, &RelayPwd, wxDefaultSize, wxTE_PASSWORD);
    // SetValidator replaces the generic validator that BoundText attached, so RelayPwd is moved by
    // this one alone. The limit is given in bytes, and PasswordFits is the check it is handed.
    // wxTE_PASSWORD, passed above at creation, only masks the display and checks nothing.
    relayPassword->SetValidator(PasswordValidator(&RelayPwd, PasswordFits, kObscuredMaxBytes));
    grid->Add(relayPassword, 0, kCentreAll, kBorder);
    return page;
}
