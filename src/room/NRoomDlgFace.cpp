// The room's properties dialog: five pages bound to the record's fields, the
// transfer in both directions, the colour, attendee-rights and background
// handlers, OK, Cancel, Help and close.
#include "meeting/MeetingHost.h"
#include "net/FtpProfile.h"
#include "net/PasswordObscuring.h"
#include "platform/NotebookTabs.h"
#include "room/BackgroundFile.h"
#include "room/FontLister.h"
#include "room/NRoomDlg.h"
#include "room/RoomDlgIds.h"
#include "room/RoomPictures.h"
#include "util/Log.h"
#include "util/PasswordValidator.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

using namespace roomdlg;

// Moves a meeting room's settings between the fields of NRoomDlg and the controls that edit them.
// Text boxes and check boxes carry wx validators that point straight at the fields, so the base
// class copies them; the font list and the two colour swatches have none and are read and written
// by hand in the two transfer methods. CreateControls makes the controls and keeps the pointers
// that the other methods use, and TransferDataToWindow refills the lists before anything is
// selected in them. The colour, attendee and background-choice handlers change controls only, so
// the fields take new values when OK passes validation and runs TransferDataFromWindow.
wxBEGIN_EVENT_TABLE(NRoomDlg, wxDialog)
    EVT_CLOSE(NRoomDlg::OnCloseWindow)
    EVT_BUTTON(ID_OK, NRoomDlg::OnOkClick)
    EVT_BUTTON(ID_CANCEL, NRoomDlg::OnCancelClick)
    EVT_BUTTON(ID_HELP, NRoomDlg::OnHelpClick)
    EVT_BUTTON(ID_FONT_COLOR, NRoomDlg::OnFontColorClick)
    EVT_BUTTON(ID_BG_COLOR, NRoomDlg::OnBgColorClick)
    EVT_CHECKBOX(ID_SEE_ALL, NRoomDlg::OnSeeAllClick)
    EVT_CHOICE(ID_BACKGROUND, NRoomDlg::OnBackgroundSelected)
    EVT_BUTTON(ID_CREATE_BACKGROUND, NRoomDlg::OnCreateBackgroundClick)
    EVT_BUTTON(ID_EDIT_BACKGROUND, NRoomDlg::OnEditBackgroundClick)
    EVT_BUTTON(ID_DELETE_BACKGROUND, NRoomDlg::OnDeleteBackgroundClick)
    EVT_BUTTON(ID_COPY_PROFILE, NRoomDlg::OnCopyProfileClick)
    EVT_BUTTON(ID_SELECT_LOGO, NRoomDlg::OnSelectLogoClick)
    EVT_BUTTON(ID_SELECT_MUSIC, NRoomDlg::OnSelectMusicClick)
    EVT_BUTTON(ID_SELECT_BANNER, NRoomDlg::OnSelectBannerClick)
    EVT_BUTTON(ID_SELECT_PICTURE, NRoomDlg::OnSelectPictureClick)
    EVT_BUTTON(ID_VERIFY_LOGIN, NRoomDlg::OnVerifyLoginClick)
    EVT_BUTTON(ID_SHOW_HTML, NRoomDlg::OnShowHtmlClick)
    EVT_TEXT_URL(ID_ROOM_ADDRESS, NRoomDlg::OnRoomUrlClick)
    EVT_CHOICE(ID_FONT, NRoomDlg::OnFontSelected)
    EVT_BUTTON(ID_NEW_ROOM_TEMPLATE, NRoomDlg::OnNewRoomTemplateClick)
    EVT_BUTTON(ID_SELECT_ROOM_TEMPLATE, NRoomDlg::OnSelectRoomTemplateClick)
    EVT_BUTTON(ID_NEW_MEETING_TEMPLATE, NRoomDlg::OnNewMeetingTemplateClick)
    EVT_BUTTON(ID_SELECT_MEETING_TEMPLATE, NRoomDlg::OnSelectMeetingTemplateClick)
    EVT_BUTTON(ID_NEW_REGISTRATION_TEMPLATE, NRoomDlg::OnNewRegistrationTemplateClick)
    EVT_BUTTON(ID_SELECT_REGISTRATION_TEMPLATE, NRoomDlg::OnSelectRegistrationTemplateClick)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;
// Preview pictures are stretched to exactly this size, whatever their proportions. It is 4:3, so a
// 1024 x 768 picture keeps its shape while a square one comes out widened.
const wxSize kPreviewSize(128, 96);

// The room's background, kept by its stored name, chosen in a list that shows
// the names in the user's language (entry 0 is "none"; a stored name no
// longer listed selects nothing).
class BackgroundValidator : public wxValidator {
public:
    // The pointer is kept, not the text, so the field must outlive the control that carries this
    // validator.
    explicit BackgroundValidator(wxString* name) : name_(name) {}
    // A wx control stores a clone of the validator it is given, which is why a temporary can be
    // passed at construction. Clone and original point at the same field.
    wxObject* Clone() const override { return new BackgroundValidator(name_); }
    // Every selection is acceptable, "none" included, so this control never keeps the dialog open.
    bool Validate(wxWindow*) override { return true; }
    // The list must already be filled in the order of GetViewerBackgrounds, because the selection
    // is set by position. FillBackgroundChoice therefore runs before the base-class transfer.
    bool TransferToWindow() override
    {
        const std::vector<BackgroundFile*>& backgrounds = GetViewerBackgrounds();
        // An empty name means entry 0. A name that is set starts as "nothing selected" and stays
        // so unless the loop finds it.
        int selection = name_->empty() ? 0 : wxNOT_FOUND;
        // Names are compared without regard to case, and the position is shifted by one for the
        // "none" entry: the background at index 2 is entry 3 of the list.
        for (size_t i = 0; i < backgrounds.size(); ++i)
            if (backgrounds[i]->name.IsSameAs(*name_, false))
                selection = static_cast<int>(i) + 1;
        static_cast<wxChoice*>(GetWindow())->SetSelection(selection);
        return true;
    }
    bool TransferFromWindow() override
    {
        const std::vector<BackgroundFile*>& backgrounds = GetViewerBackgrounds();
        // Both "none" (0) and no selection (wxNOT_FOUND, -1) fall below 1 and give an empty name.
        // The upper bound guards the index in case the list of backgrounds is now shorter than the
        // entries shown. Entry 3 reads index 2.
        const int selection = static_cast<wxChoice*>(GetWindow())->GetSelection();
        *name_ = selection >= 1 && selection <= static_cast<int>(backgrounds.size())
                     ? backgrounds[selection - 1]->name
                     : wxString();
        return true;
    }

private:
    // Not owned; it points at a field of the dialog.
    wxString* name_;
};

const wxSize kSwatchSize(40, 20);

// Ties a text control to a field in both directions with no filter on the characters. The control
// clones the returned validator, so returning it by value is enough, but the field has to live as
// long as the control.
wxTextValidator Bound(wxString* field) { return wxTextValidator(wxFILTER_NONE, field); }

// Makes the small borderless picture buttons that stand beside fields. They show no text, so the
// tooltip is what tells the user their purpose.
wxBitmapButton* PictureButton(wxWindow* parent, int id, const char* picture, const wxString& tip)
{
    auto* button = new wxBitmapButton(parent, id, NRoomDlg::GetBitmapResource(picture), wxDefaultPosition,
                                      wxSize(24, 24), wxBU_AUTODRAW | wxBORDER_NONE);
    button->SetToolTip(tip);
    return button;
}

// A row: the text field taking the free width, then the buttons.
wxBoxSizer* FieldRow(wxTextCtrl* field, std::initializer_list<wxWindow*> after, wxWindow* label = nullptr)
{
    // The returned sizer belongs to nobody until the caller adds it to another sizer, which then
    // deletes it.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The label comes first in the row, although it is the last parameter so that rows without one
    // can leave it out.
    if (label) row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Proportion 1 against 0 for the others: when the dialog is widened, the field alone takes the
    // extra width.
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    for (wxWindow* window : after) row->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

wxPanel* NewPage(wxWindow* parent, int id)
{
    auto* page = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // Lets validation and transfer reach controls that are not direct children of the page, such
    // as those inside static boxes. Without it their validators could be passed over.
    page->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    return page;
}

// Packs a colour as 0xRRGGBB and drops any alpha; IntToColour is the inverse. Red 51, green 102,
// blue 153 become 0x336699, or 3368601. wxColour::GetRGB puts red in the low byte instead, so the
// two must not be mixed.
int ColourToInt(const wxColour& colour)
{
    return (colour.Red() << 16) | (colour.Green() << 8) | colour.Blue();
}

// Opens the colour chooser on the swatch's colour; a chosen colour repaints it.
void ChooseSwatchColour(wxWindow* parent, wxWindow* swatch)
{
    // An invalid colour comes back when the user cancels the chooser, and the swatch then keeps
    // the colour it had.
    const wxColour chosen = wxGetColourFromUser(parent, swatch->GetBackgroundColour());
    if (!chosen.IsOk()) return;
    // The swatch's background is the only place the choice is held until TransferDataFromWindow
    // reads it back into the field.
    swatch->SetBackgroundColour(chosen);
    swatch->Refresh(true);
}

}  // namespace

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; higher bits are masked
// off. 0x336699 gives 51, 102, 153.
wxColour IntToColour(int value)
{
    return wxColour((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

const wxBitmap& BlankPreviewBitmap()
{
    // Built at the first call and then shared, since a wxBitmap can't be made before the toolkit
    // is running, as a plain global would try to do.
    static const wxBitmap blank = [] {
        wxImage image(kPreviewSize.x, kPreviewSize.y);
        image.SetRGB(wxRect(kPreviewSize), 0x80, 0x80, 0x80);
        return wxBitmap(image);
    }();
    return blank;
}

wxBitmap NRoomDlg::GetBitmapResource(const wxString& name) { return GetRoomPicture(name); }

// Called by the font enumeration once for each face. Returning true asks for the next face, so a
// face that is left out must return true as well; false would end the list there.
bool FontLister::OnFacename(const wxString& faceName)
{
    // The first tests look for a part of the name, the last three for the whole name: "Fixedsys"
    // is dropped because it contains "fixed", while "Times New Roman" stays because only a face
    // called exactly "Roman" is refused. A leading "@" marks the Windows variants for vertical
    // text.
    const wxString lowered = faceName.Lower();
    if (lowered.StartsWith("@") || lowered.Contains("system") || lowered.Contains("terminal") ||
        lowered.Contains("fixed") || lowered == "roman" || lowered == "script" || lowered == "modern")
        return true;
    faces.Add(faceName);
    return true;
}

// Creates the controls without loading values: each bound control shows its field only after
// TransferDataToWindow. The windows belong to their wx parents, so the pointers kept in members
// are never deleted by hand.
void NRoomDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(notebook, 1, wxGROW | wxALL, kBorder);

    // Info.
    wxPanel* info = NewPage(notebook, ID_INFO_PAGE);
    auto* infoSizer = new wxBoxSizer(wxVERTICAL);
    info->SetSizer(infoSizer);
    infoSizer->Add(new wxStaticText(info, wxID_STATIC, _("Meeting room name:"), wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_RIGHT),
                   0, wxALL, kBorder);
    roomNameField = new wxTextCtrl(info, ID_ROOM_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                   Bound(&roomname));
    infoSizer->Add(roomNameField, 0, wxGROW | wxALL, kBorder);
    infoSizer->Add(new wxStaticText(info, wxID_STATIC, _("Description:")), 0, wxALL, kBorder);
    infoSizer->Add(new wxTextCtrl(info, ID_DESCRIPTION, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE, Bound(&description)),
                   1, wxGROW | wxALL, kBorder);
    notebook->AddPage(info, _("Info"));

    // Host.
    wxPanel* host = NewPage(notebook, ID_HOST_PAGE);
    auto* hostSizer = new wxBoxSizer(wxVERTICAL);
    host->SetSizer(hostSizer);
    hostSizer->Add(new wxButton(host, ID_COPY_PROFILE, _("Copy from My Profile")), 0,
                   wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* profileBox = new wxStaticBoxSizer(wxVERTICAL, host, _("Profile"));
    hostSizer->Add(profileBox, 1, wxGROW | wxALL, kBorder);
    // Two columns filled in the order of the Add calls, left then right, so each label must be
    // followed directly by its field. Column 1, the right one, takes the free width.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    profileBox->Add(grid, 1, wxGROW | wxALL, kBorder);
    // Controls inside the frame are children of the static box rather than of the page, so that
    // hiding or disabling the box takes them with it.
    wxWindow* box = profileBox->GetStaticBox();
    // One line for each plain text row: the label marked for translation, the bound field and the
    // member that receives the control. A further row of this kind needs only another line here.
    const struct {
        int id;
        const char* label;
        wxString* field;
        wxTextCtrl** control;
    } hostRows[] = {
        {ID_HOST_NAME, wxTRANSLATE("Host name:"), &hostname, &hostNameField},
        {ID_HOST_TITLE, wxTRANSLATE("Title:"), &hosttitle, &hostTitleField},
        {ID_HOST_COMPANY, wxTRANSLATE("Company/Org.:"), &hostcompany, &hostCompanyField},
        {ID_HOST_EMAIL, wxTRANSLATE("E-mail:"), &hostemail, &hostEmailField},
        {ID_HOST_PHONE, wxTRANSLATE("Telephone:"), &hostphone, &hostPhoneField},
    };
    // wxTRANSLATE merely marks a label for the catalogue, so the lookup happens here. The first
    // field asks for 200 pixels, which sets the width of the whole column because the others grow
    // to fill it.
    for (const auto& row : hostRows) {
        grid->Add(new wxStaticText(box, wxID_STATIC, wxGetTranslation(row.label)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        *row.control = new wxTextCtrl(box, row.id, wxString(), wxDefaultPosition,
                                      row.id == ID_HOST_NAME ? wxSize(200, -1) : wxDefaultSize, 0, Bound(row.field));
        grid->Add(*row.control, 1, wxGROW | wxALL, kBorder);
    }
    grid->Add(new wxStaticText(box, wxID_STATIC, _("VoIP service:")), 0, wxALIGN_RIGHT | wxALL, kBorder);
    grid->Add(new wxStaticText(box, wxID_STATIC, _("Service ID:")), 0, wxALL, kBorder);
    // The empty first entry stands for no service. The count passed below must match this array.
    const wxString services[] = {wxString(), _("Skype")};
    // The box is not read-only, so a service that is missing from the list can be typed, and its
    // text is stored in hostiphone like a chosen one.
    voipServiceBox = new wxComboBox(box, ID_VOIP_SERVICE, wxString(), wxDefaultPosition, wxDefaultSize, 2,
                                    services, wxCB_DROPDOWN, wxGenericValidator(&hostiphone));
    grid->Add(voipServiceBox, 0, wxALIGN_RIGHT | wxALL, kBorder);
    voipIdField = new wxTextCtrl(box, ID_VOIP_ID, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 Bound(&hostiphoneid));
    grid->Add(voipIdField, 1, wxGROW | wxALL, kBorder);
    // Fills the left cell of the last row so that the check box falls into the right column, under
    // the fields.
    grid->Add(5, 5, 0, wxALL, kBorder);
    hostPictureBox = new wxCheckBox(box, ID_HOST_PICTURE, _("Show my picture"), wxDefaultPosition, wxDefaultSize,
                                    0, wxGenericValidator(&hostpict));
    hostPictureBox->SetToolTip(_("Show my picture in meeting viewer"));
    grid->Add(hostPictureBox, 0, wxALL, kBorder);
    notebook->AddPage(host, _("Host"));

    // Meeting Viewer.
    viewerPage = NewPage(notebook, ID_VIEWER_PAGE);
    auto* viewer = new wxBoxSizer(wxVERTICAL);
    viewerPage->SetSizer(viewer);
    logoBox = new wxCheckBox(viewerPage, ID_LOGO_BOX, _("Display custom logo (116 x 30 .jpg):"), wxDefaultPosition,
                             wxDefaultSize, 0, wxGenericValidator(&haslogo));
    viewer->Add(logoBox, 0, wxALL, kBorder);
    logoField = new wxTextCtrl(viewerPage, ID_LOGO, wxString(), wxDefaultPosition, wxDefaultSize, 0, Bound(&logo));
    viewer->Add(FieldRow(logoField, {PictureButton(viewerPage, ID_SELECT_LOGO, "img/open.xpm", _("Select file"))}),
                0, wxGROW);
    viewer->Add(new wxStaticText(viewerPage, wxID_STATIC, _("Background picture:")), 0, wxALL, kBorder);
    auto* backgroundRow = new wxBoxSizer(wxHORIZONTAL);
    // Created empty; FillBackgroundChoice adds the entries each time the dialog is loaded.
    backgroundChoice = new wxChoice(viewerPage, ID_BACKGROUND, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                    BackgroundValidator(&viewerbg));
    backgroundRow->Add(backgroundChoice, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    backgroundRow->Add(PictureButton(viewerPage, ID_CREATE_BACKGROUND, "img/add.xpm", _("Create new background")), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    backgroundRow->Add(PictureButton(viewerPage, ID_EDIT_BACKGROUND, "img/edit.xpm", _("Edit background")), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    backgroundRow->Add(PictureButton(viewerPage, ID_DELETE_BACKGROUND, "img/trashcan2.xpm", _("Delete background")),
                       0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    viewer->Add(backgroundRow, 0, wxGROW);
    // The fixed size holds the place of the picture, so the page doesn't move when one background
    // replaces another.
    backgroundPreview = new wxStaticBitmap(viewerPage, wxID_STATIC, BlankPreviewBitmap(), wxDefaultPosition,
                                           kPreviewSize, wxBORDER_STATIC);
    viewer->Add(backgroundPreview, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    musicBox = new wxCheckBox(viewerPage, ID_MUSIC_BOX, _("Play music while waiting (.mp3):"), wxDefaultPosition,
                              wxDefaultSize, 0, wxGenericValidator(&hasmusic));
    viewer->Add(musicBox, 0, wxALL, kBorder);
    musicField = new wxTextCtrl(viewerPage, ID_MUSIC, wxString(), wxDefaultPosition, wxDefaultSize, 0, Bound(&music));
    viewer->Add(FieldRow(musicField, {PictureButton(viewerPage, ID_SELECT_MUSIC, "img/open.xpm", _("Select file"))},
                         new wxStaticText(viewerPage, wxID_STATIC, _("File or URL:"))),
                0, wxGROW);
    auto* attendees = new wxStaticBoxSizer(wxVERTICAL, viewerPage, _("Attendees"));
    viewer->Add(attendees, 0, wxGROW | wxALL, kBorder);
    seeAllBox = new wxCheckBox(attendees->GetStaticBox(), ID_SEE_ALL, _("Allow attendees to see everyone's name"),
                               wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&seeall));
    attendees->Add(seeAllBox, 0, wxALL, kBorder);
    auto* sendRow = new wxBoxSizer(wxHORIZONTAL);
    // Indents the second box to show that it depends on the one above; OnSeeAllClick keeps the two
    // consistent.
    sendRow->Add(5, 5, 0, wxALL, kBorder);
    sendAllBox = new wxCheckBox(attendees->GetStaticBox(), ID_SEND_ALL,
                                _("Allow attendees to send messages to everyone"), wxDefaultPosition, wxDefaultSize,
                                0, wxGenericValidator(&sendall));
    sendRow->Add(sendAllBox, 0, wxALL, kBorder);
    attendees->Add(sendRow, 0);
    redirectBox = new wxCheckBox(viewerPage, ID_REDIRECT, _("Redirect to my Web page when a meeting ends:"),
                                 wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&redirect));
    viewer->Add(redirectBox, 0, wxALL, kBorder);
    redirectField = new wxTextCtrl(viewerPage, ID_REDIRECT_URL, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                   Bound(&redirecturl));
    viewer->Add(FieldRow(redirectField, {}, new wxStaticText(viewerPage, wxID_STATIC, _("URL:"))), 0, wxGROW);
    notebook->AddPage(viewerPage, _("Meeting Viewer"));

    // Web Pages.
    webPagesPage = NewPage(notebook, ID_WEB_PAGES_PAGE);
    auto* pages = new wxBoxSizer(wxVERTICAL);
    webPagesPage->SetSizer(pages);
    auto* styles = new wxStaticBoxSizer(wxVERTICAL, webPagesPage, _("Web page styles"));
    pages->Add(styles, 0, wxGROW | wxALL, kBorder);
    wxWindow* stylesBox = styles->GetStaticBox();
    bannerBox = new wxCheckBox(stylesBox, ID_BANNER_BOX, _("Show banner (.jpg .gif):"), wxDefaultPosition,
                               wxDefaultSize, 0, wxGenericValidator(&hasbanner));
    styles->Add(bannerBox, 0, wxALL, kBorder);
    bannerField = new wxTextCtrl(stylesBox, ID_BANNER, wxString(), wxDefaultPosition, wxDefaultSize, 0, Bound(&banner));
    styles->Add(FieldRow(bannerField, {PictureButton(stylesBox, ID_SELECT_BANNER, "img/open.xpm", _("Select file"))}),
                0, wxGROW);
    auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
    fontRow->Add(new wxStaticText(stylesBox, wxID_STATIC, _("Font:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Has no validator because an entry's text may differ from the face it stands for. The face
    // travels as client data and is handled in the two transfer methods.
    fontChoice = new wxChoice(stylesBox, ID_FONT);
    fontRow->Add(fontChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fontSampleLabel = new wxStaticText(stylesBox, wxID_STATIC, _("Example: AaGgWw"));
    fontRow->Add(fontSampleLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    styles->Add(fontRow, 0, wxGROW);
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    // Adds label, swatch and button to the row and returns the swatch, a bare window whose
    // background colour is the value. The caller has to keep the pointer, since the colour is set
    // and read through it.
    const auto addSwatch = [&](const wxString& label, int buttonId) {
        colourRow->Add(new wxStaticText(stylesBox, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        auto* swatch = new wxWindow(stylesBox, wxID_STATIC, wxDefaultPosition, kSwatchSize, wxBORDER_SIMPLE);
        colourRow->Add(swatch, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        colourRow->Add(PictureButton(stylesBox, buttonId, "img/search.xpm", _("Select color")), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return swatch;
    };
    fontColorSwatch = addSwatch(_("Font color:"), ID_FONT_COLOR);
    // Pushes the second colour group to the right edge of the row.
    colourRow->AddStretchSpacer();
    bgColorSwatch = addSwatch(_("Background color:"), ID_BG_COLOR);
    styles->Add(colourRow, 0, wxGROW);
    pictureBox = new wxCheckBox(stylesBox, ID_PICTURE_BOX, _("Show picture in meeting room page (320 x 240 .jpg .gif):"),
                                wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&haspict));
    styles->Add(pictureBox, 0, wxALL, kBorder);
    pictureField = new wxTextCtrl(stylesBox, ID_PICTURE, wxString(), wxDefaultPosition, wxDefaultSize, 0, Bound(&pict));
    styles->Add(
        FieldRow(pictureField, {PictureButton(stylesBox, ID_SELECT_PICTURE, "img/open.xpm", _("Browse file"))}), 0,
        wxGROW);

    // A panel of its own inside the page, so the templates can be enabled or disabled as one.
    // NewPage gives it the recursive style too, which its nested fields need for the transfer.
    templatesPanel = NewPage(webPagesPage, ID_TEMPLATES_PANEL);
    pages->Add(templatesPanel, 1, wxGROW);
    auto* templatesSizer = new wxBoxSizer(wxVERTICAL);
    templatesPanel->SetSizer(templatesSizer);
    auto* templates = new wxStaticBoxSizer(wxVERTICAL, templatesPanel, _("Custom Web page templates"));
    templatesSizer->Add(templates, 1, wxGROW | wxALL, kBorder);
    wxWindow* templatesBox = templates->GetStaticBox();
    const struct {
        const char* label;
        int field;
        int add;
        int select;
        wxString* value;
        wxTextCtrl** control;
    } templateRows[] = {
        {wxTRANSLATE("Custom room page template:"), ID_ROOM_TEMPLATE, ID_NEW_ROOM_TEMPLATE, ID_SELECT_ROOM_TEMPLATE,
         &roompage, &roomTemplateField},
        {wxTRANSLATE("Custom meeting page template:"), ID_MEETING_TEMPLATE, ID_NEW_MEETING_TEMPLATE,
         ID_SELECT_MEETING_TEMPLATE, &meetingpage, &meetingTemplateField},
        {wxTRANSLATE("Custom registration page template:"), ID_REGISTRATION_TEMPLATE, ID_NEW_REGISTRATION_TEMPLATE,
         ID_SELECT_REGISTRATION_TEMPLATE, &regispage, &registrationTemplateField},
    };
    // Each pass makes one label, its bound field and the two buttons for a new and an existing
    // template. The control is stored through the table before FieldRow uses it.
    for (const auto& row : templateRows) {
        templates->Add(new wxStaticText(templatesBox, wxID_STATIC, wxGetTranslation(row.label)), 0, wxALL, kBorder);
        *row.control = new wxTextCtrl(templatesBox, row.field, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                      Bound(row.value));
        templates->Add(FieldRow(*row.control,
                                {PictureButton(templatesBox, row.add, "img/add.xpm", _("New template")),
                                 PictureButton(templatesBox, row.select, "img/open.xpm", _("Select template"))}),
                       0, wxGROW);
    }
    // The panel starts at the size of its content: laid out at the toolkit's
    // default size, its box would give the fields a negative height.
    templatesSizer->SetSizeHints(templatesPanel);
    notebook->AddPage(webPagesPage, _("Web Pages"));

    // Web Site.
    wxPanel* sitePage = NewPage(notebook, ID_SITE_PAGE);
    auto* siteSizer = new wxBoxSizer(wxVERTICAL);
    sitePage->SetSizer(siteSizer);
    siteSizer->Add(new wxStaticText(sitePage, wxID_STATIC, _("Meeting room address:")), 0, wxALL, kBorder);
    roomAddressField = new wxTextCtrl(sitePage, ID_ROOM_ADDRESS, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                      Bound(&RoomURL));
    siteSizer->Add(roomAddressField, 0, wxGROW | wxALL, kBorder);
    // Holds what depends on the room's kind of access, the login group and the folder row, so that
    // TransferDataToWindow can hide parts of it and lay it out again.
    siteColumnSizer = new wxBoxSizer(wxVERTICAL);
    siteSizer->Add(siteColumnSizer, 0, wxGROW);
    // Sizer and box are both kept: the sizer to hide the whole group, the box to change its title.
    ftpGroupSizer = new wxStaticBoxSizer(wxVERTICAL, sitePage, _("FTP account information"));
    ftpGroupBox = ftpGroupSizer->GetStaticBox();
    siteColumnSizer->Add(ftpGroupSizer, 0, wxGROW | wxALL, kBorder);
    auto* ftpGrid = new wxFlexGridSizer(2, 0, 0);
    ftpGrid->AddGrowableCol(1);
    ftpGroupSizer->Add(ftpGrid, 0, wxGROW | wxALL, kBorder);
    const struct {
        int id;
        const char* label;
        long style;
        wxString* field;
        wxTextCtrl** control;
    } ftpRows[] = {
        {ID_FTP_SERVER, wxTRANSLATE("FTP server:"), 0, &FTPServer, &ftpServerField},
        {ID_FTP_LOGIN, wxTRANSLATE("Login name:"), 0, &FTPLogin, &ftpLoginField},
        {ID_FTP_PASSWORD, wxTRANSLATE("Password:"), wxTE_PASSWORD, &FTPPassword, &ftpPasswordField},
    };
    for (const auto& row : ftpRows) {
        auto* label = new wxStaticText(ftpGroupBox, wxID_STATIC, wxGetTranslation(row.label));
        // The server's label is kept because it is hidden together with its field for a room in
        // script mode; the other two labels remain whenever the group is shown.
        if (row.id == ID_FTP_SERVER)
            ftpServerLabel = label;
        ftpGrid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        *row.control = new wxTextCtrl(ftpGroupBox, row.id, wxString(), wxDefaultPosition,
                                      row.id == ID_FTP_SERVER ? wxSize(200, -1) : wxDefaultSize, row.style,
                                      Bound(row.field));
        ftpGrid->Add(*row.control, 1, wxGROW | wxALL, kBorder);
    }
    // Replaces the plain validator that the loop gave this field. The new one is bound to the same
    // FTPPassword and is also given a check and a byte limit for the password.
    ftpPasswordField->SetValidator(PasswordValidator(&FTPPassword, PasswordFits, kObscuredMaxBytes));
    passiveBox = new wxCheckBox(ftpGroupBox, ID_PASSIVE, _("Use passive connection"), wxDefaultPosition,
                                wxDefaultSize, 0, wxGenericValidator(&UsePasv));
    ftpGroupSizer->Add(passiveBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    roomFolderLabel = new wxStaticText(sitePage, wxID_STATIC, _("Room folder path:"));
    roomFolderField = new wxTextCtrl(sitePage, ID_ROOM_FOLDER, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                     Bound(&FTPFolder));
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(roomFolderLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    folderRow->Add(roomFolderField, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    siteColumnSizer->Add(folderRow, 0, wxGROW);
    auto* verifyRow = new wxBoxSizer(wxHORIZONTAL);
    verifyRow->Add(new wxButton(sitePage, ID_VERIFY_LOGIN, _("Verify Login")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                   kBorder);
    // Starts empty and takes the rest of the row, leaving room for the result of a login check.
    verifyResultLabel = new wxStaticText(sitePage, wxID_STATIC, wxString());
    verifyRow->Add(verifyResultLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    siteSizer->Add(verifyRow, 0, wxGROW);
    siteSizer->Add(5, 5, 0, wxALL, kBorder);
    auto* embed = new wxStaticBoxSizer(wxVERTICAL, sitePage, _("Embed meeting login in a Web page"));
    embed->Add(new wxButton(embed->GetStaticBox(), ID_SHOW_HTML, _("Show HTML")), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    siteSizer->Add(embed, 0, wxGROW | wxALL, kBorder);
    notebook->AddPage(sitePage, _("Web Site"));
    ShowAllTabs(notebook);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = new wxButton(this, ID_OK, _("OK"));
    cancelButton = new wxButton(this, ID_CANCEL, _("Cancel"));
    // Esc then acts as a click on this button and ends in OnCancelClick, like the mouse.
    SetEscapeId(ID_CANCEL);
    buttons->Add(okButton, 0, wxALL, kBorder);
    buttons->Add(cancelButton, 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
}

// Writes the entries in the order of GetViewerBackgrounds after one empty entry. That order is a
// contract with BackgroundValidator and SelectedBackground, which both subtract one from the
// selection to get the index. Clearing also loses the selection, so it must be set again
// afterwards.
void NRoomDlg::FillBackgroundChoice()
{
    backgroundChoice->Clear();
    backgroundChoice->Append(wxString());
    for (const BackgroundFile* background : GetViewerBackgrounds()) backgroundChoice->Append(background->DisplayName());
}

// Gives the background behind the selected entry, or null when the list doesn't exist yet, nothing
// is selected, "none" is selected or the position is past the end. Callers have to expect null.
BackgroundFile* NRoomDlg::SelectedBackground() const
{
    const int selection = backgroundChoice ? backgroundChoice->GetSelection() : wxNOT_FOUND;
    const std::vector<BackgroundFile*>& backgrounds = GetViewerBackgrounds();
    if (selection < 1 || selection > static_cast<int>(backgrounds.size())) return nullptr;
    return backgrounds[selection - 1];
}

void NRoomDlg::ShowBackgroundPreview(const BackgroundFile* background)
{
    // Grey is shown unless a picture loads, so a null background or one without usable files ends
    // with the blank preview.
    wxBitmap shown = BlankPreviewBitmap();
    if (background) {
        // The start picture comes last on purpose of the result: if both files load, it replaces
        // the waiting picture, which is seen only when the start picture is absent or unreadable.
        for (const wxString& name : {background->waitFile, background->startFile}) {
            // Folder and name are joined as they are, so the folder must end with its separator.
            const wxString path = background->folder + name;
            if (name.empty() || !wxFileExists(path)) continue;
            wxImage image;
            // Only JPEG data is accepted. A file that fails is reported and leaves whatever the
            // earlier pass produced.
            if (!image.LoadFile(path, wxBITMAP_TYPE_JPEG)) {
                ReportError(_("Couldn't read file '%s'."), path);
                continue;
            }
            shown = wxBitmap(image.Scale(kPreviewSize.x, kPreviewSize.y));
        }
    }
    backgroundPreview->SetBitmap(shown);
}

bool NRoomDlg::TransferDataToWindow()
{
    // Everything below goes through the control pointers, so this call has to stay first.
    EnsureFace();
    // Must precede the base-class transfer: BackgroundValidator selects by position and needs the
    // entries in place.
    FillBackgroundChoice();
    if (!wxDialog::TransferDataToWindow()) return false;
    // When FTP settings are not to be edited, the whole group and the folder row disappear; the
    // address above them and the login check below stay.
    if (!EditFTP) {
        siteColumnSizer->Show(ftpGroupSizer, false, true);
        roomFolderLabel->Hide();
        roomFolderField->Hide();
    } else {
        // A room in script mode has no FTP server: its login is the one its
        // site's scripts take, and the server and passive mode mean nothing.
        const bool ftp = !FTPServer.empty() && FTPServer != FtpProfile::kScriptsOnly;
        // An empty server counts as script mode just as the kScriptsOnly marker does. The login
        // and password fields serve both modes, so only the title changes for them.
        ftpGroupBox->SetLabel(ftp ? _("FTP account information") : _("Login to the site's scripts"));
        for (wxWindow* window : std::initializer_list<wxWindow*>{ftpServerLabel, ftpServerField, passiveBox})
            window->Show(ftp);
    }
    siteColumnSizer->Layout();
    // Clears the result of a login check made before this load, which may not apply to the values
    // now shown.
    verifyResultLabel->SetLabel(wxString());
    for (wxWindow* window : std::initializer_list<wxWindow*>{webPagesPage, templatesPanel, logoBox, logoField, musicBox,
                                                             musicField, redirectBox, redirectField})
        window->Enable();

    // The faces installed here, each entry carrying the face it stands for. A
    // stored face that is not installed (the default "Arial" on most Linux
    // systems) keeps an entry of its own, named as such, so the list never
    // shows a blank choice; the pages name it and browsers fall back on their
    // own font where it is missing too.
    FontLister lister;
    // No restriction to one encoding or to fixed-width fonts; OnFacename does the filtering and
    // collects the rest in lister.faces.
    lister.EnumerateFacenames(wxFONTENCODING_SYSTEM, false);
    fontChoice->Clear();
    // The empty face means that no font is chosen. The list owns the client data objects and
    // deletes them when it is cleared.
    fontChoice->Append(_("(Browser's default font)"), new wxStringClientData(wxString()));
    if (!font.empty() && lister.faces.Index(font, false) == wxNOT_FOUND)
        fontChoice->Append(wxString::Format(_("%s (not installed here)"), font), new wxStringClientData(font));
    for (const wxString& face : lister.faces)
        fontChoice->Append(face, new wxStringClientData(face));
    // Entry 0 is the fallback, then the entry carrying the stored face is selected. Case is
    // ignored, so a stored "arial" selects "Arial", and a later OK stores the list's spelling.
    fontChoice->SetSelection(0);
    for (unsigned int i = 0; i < fontChoice->GetCount(); ++i)
        if (static_cast<wxStringClientData*>(fontChoice->GetClientObject(i))->GetData().IsSameAs(font, false))
            fontChoice->SetSelection(static_cast<int>(i));
    // The list is as wide as its longest face: the dialog grows to it.
    if (auto* notebook = wxDynamicCast(FindWindow(ID_NOTEBOOK), wxNotebook)) {
        ShowAllTabs(notebook);
        const wxSize fitting = GetSizer()->ComputeFittingWindowSize(this);
        SetMinSize(fitting);
        wxSize size = GetSize();
        // Grows but never shrinks: a dialog of 500 x 400 whose content needs 620 x 380 becomes 620
        // x 400, so an enlargement by the user survives.
        size.IncTo(fitting);
        SetSize(size);
        // Laid out explicitly because SetSize may leave the size unchanged, and the refilled font
        // list still needs its new width.
        notebook->GetCurrentPage()->Layout();
        // The list's parent is the static box, and the box's parent is the page whose sizer has to
        // run.
        if (wxWindow* styles = fontChoice->GetParent())
            styles->GetParent()->Layout();
    }

    fontColorSwatch->SetBackgroundColour(IntToColour(fontcolor));
    bgColorSwatch->SetBackgroundColour(IntToColour(bgcolor));
    // The same rule as in OnSeeAllClick: sending to everyone is offered only while attendees can
    // see everyone.
    sendAllBox->Enable(seeall);
    // With no face chosen the sample uses the dialog's own font.
    fontSampleLabel->SetFont(font.empty() ? GetFont() : wxFont(wxFontInfo().FaceName(font)));
    ShowBackgroundPreview(SelectedBackground());
    okButton->Enable(saveEnabled);
    cancelButton->Enable();
    return true;
}

bool NRoomDlg::TransferDataFromWindow()
{
    EnsureFace();
    // The validators fill the bound fields first; the steps below then correct or complete them. A
    // false result leaves the dialog open.
    if (!wxDialog::TransferDataFromWindow()) return false;
    // A login typed into the address is the site's login: the address is
    // shown in lists and written into settings and meeting pages.
    if (TakeUrlLogin(RoomURL, Login, Password)) {
        // The field has just been changed after its control was read, so the control is brought
        // into line. ChangeValue does this without sending a text event.
        roomAddressField->ChangeValue(RoomURL);
        site.GetHttp().SetLogin(Login, Password);
    }
    if (redirectField->GetValue().StartsWith("www.")) {
        redirecturl = "http://" + redirectField->GetValue();
        redirectField->ChangeValue(redirecturl);
    }
    const int selection = fontChoice->GetSelection();
    // The face is taken from the client data, not the visible text, which may read "(not installed
    // here)". With nothing selected the stored font is kept.
    if (selection != wxNOT_FOUND)
        font = static_cast<wxStringClientData*>(fontChoice->GetClientObject(static_cast<unsigned int>(selection)))->GetData();
    fontcolor = ColourToInt(fontColorSwatch->GetBackgroundColour());
    bgcolor = ColourToInt(bgColorSwatch->GetBackgroundColour());
    return true;
}

void NRoomDlg::OnFontColorClick(wxCommandEvent&) { ChooseSwatchColour(this, fontColorSwatch); }

void NRoomDlg::OnBgColorClick(wxCommandEvent&) { ChooseSwatchColour(this, bgColorSwatch); }

// Withdrawing the right to see names also clears the right to send to everyone, so the disabled
// box can't keep a tick that would be stored on OK. Giving the right back enables the box but
// leaves it unticked.
void NRoomDlg::OnSeeAllClick(wxCommandEvent& event)
{
    if (event.IsChecked()) {
        sendAllBox->Enable();
    } else {
        sendAllBox->SetValue(false);
        sendAllBox->Disable();
    }
}

void NRoomDlg::OnBackgroundSelected(wxCommandEvent&) { ShowBackgroundPreview(SelectedBackground()); }

void NRoomDlg::OnOkClick(wxCommandEvent&)
{
    // EndModal is valid only while the dialog runs modally.
    if (!IsModal()) return;
    // Nothing is copied unless all validators accept, and the dialog closes only after a complete
    // transfer. On a failure it stays open with the user's input.
    if (Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
}

void NRoomDlg::OnCancelClick(wxCommandEvent&)
{
    // Ends without a transfer, so values still in the controls are dropped.
    if (IsModal()) EndModal(wxID_CANCEL);
}

// Closing the frame of a modal dialog counts as Cancel. EndModal ends the modal loop without
// destroying the object, and otherwise the close is refused where the event permits that.
void NRoomDlg::OnCloseWindow(wxCloseEvent& event)
{
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else if (event.CanVeto()) {
        event.Veto();
    }
}

// Leaves the dialog open and the input untouched.
void NRoomDlg::OnHelpClick(wxCommandEvent&)
{
    const MeetingHost& host = GetMeetingHost();
    OpenUrlOrFile(host.GetHelpUrl("EditMeetingRoom"), host.IsMeetingRunning(), false);
}
