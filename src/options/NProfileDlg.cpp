/*
 * Edits the user's profile: text fields kept in the program's configuration and a picture kept as
 * a file in the user data folder. The texts are loaded before the window is built, pass through
 * validators into the controls and come back on OK, which also saves them. The picture takes a
 * separate path: selecting or resetting it changes the file at once, without waiting for OK. The
 * image held in memory is what the dialog shows, and it is refreshed after each such change.
 */
#include "options/NProfileDlg.h"

#include "meeting/AttendeeInfo.h"
#include "options/OptionsHost.h"
#include "options/ProfilePicture.h"
#include "util/DialogCancel.h"
#include "util/FileDialogs.h"
#include "util/Files.h"
#include "util/Log.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(NProfileDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NProfileDlg, wxDialog)
    EVT_BUTTON(NProfileDlg::ID_SELECT_PICTURE, NProfileDlg::OnSelectPicture)
    EVT_BUTTON(NProfileDlg::ID_RESET_PICTURE, NProfileDlg::OnResetPicture)
    EVT_BUTTON(NProfileDlg::ID_OK, NProfileDlg::OnOkClick)
    EVT_BUTTON(NProfileDlg::ID_HELP, NProfileDlg::OnHelpClick)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;
const char kPictureName[] = "mypict.jpg";

}  // namespace

NProfileDlg::NProfileDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    // The fields must hold the stored values before the first transfer to the window, which copies
    // them into the controls. Create does not load them itself.
    LoadProfile();
    Create(parent, id, caption, pos, size, style);
}

bool NProfileDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    // Command events that the dialog leaves unhandled stop here instead of travelling up to its
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // The Cancel button has its own id, so Escape is not a press of it.
    BindCancelButton(*this, ID_CANCEL);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void NProfileDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* required = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Required"));
    top->Add(required, 0, wxEXPAND | wxALL, kBorder);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    required->Add(nameRow, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    // Without auto-resizing, the label keeps the width worked out at the end of this method, and
    // its text is aligned to the right within it.
    auto* nameLabel = new wxStaticText(this, wxID_STATIC, _("Full name:"), wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    nameRow->Add(nameLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The validator filters nothing; the rule that the name may not be empty is kept in
    // TransferDataFromWindow.
    fullNameText = new wxTextCtrl(this, ID_FULL_NAME, wxEmptyString, wxDefaultPosition, wxSize(180, -1), 0,
                                  wxTextValidator(wxFILTER_NONE, &fullName));
    nameRow->Add(fullNameText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* optional = new wxStaticBoxSizer(wxVERTICAL, this, _("Optional"));
    top->Add(optional, 0, wxEXPAND | wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    optional->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    // Each entry makes one grid row, with the label in the first column and its text control in
    // the second. The field pointer goes to the validator, so the control reads and writes that
    // member directly.
    const struct {
        wxString label;
        int id;
        wxString* field;
        int labelBorder;
    } texts[] = {
        {_("Title:"), ID_TITLE, &title, wxALL},
        {_("Company/Org.:"), ID_COMPANY, &company, wxALL},
        {_("E-mail:"), ID_EMAIL, &email, wxLEFT | wxRIGHT | wxTOP},
        {_("Telephone:"), ID_PHONE, &phone, wxLEFT | wxRIGHT | wxTOP},
    };
    for (const auto& text : texts) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text.label), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | text.labelBorder, kBorder);
        grid->Add(new wxTextCtrl(this, text.id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                                 wxTextValidator(wxFILTER_NONE, text.field)),
                  0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }

    // The VoIP part takes two grid rows: both labels first, then the service box and the ID text
    // beneath them. The service box therefore sits in the label column.
    grid->Add(new wxStaticText(this, wxID_STATIC, _("VoIP service:")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, kBorder);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Service ID:")), 0,
              wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, kBorder);
    // The list only offers suggestions: the box is not read-only, so any other service name can be
    // typed and lands in ipPhoneName. The empty entry stands for no service.
    const wxString services[] = {wxEmptyString, "Skype"};
    voipServiceBox = new wxComboBox(this, ID_VOIP_SERVICE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    WXSIZEOF(services), services, wxCB_DROPDOWN, wxGenericValidator(&ipPhoneName));
    grid->Add(voipServiceBox, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM,
              kBorder);
    grid->Add(new wxTextCtrl(this, ID_VOIP_ID, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             wxTextValidator(wxFILTER_NONE, &ipPhoneID)),
              0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("My picture:")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* pictureRow = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(pictureRow, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, kBorder);
    const wxSize side(kProfilePictureSide, kProfilePictureSide);
    // The white panel frames the picture and stays visible as a blank square while there is no
    // bitmap to show.
    auto* panel = new wxPanel(this, ID_PICTURE_PANEL, wxDefaultPosition, side, wxDOUBLE_BORDER);
    panel->SetForegroundColour(*wxWHITE);
    panel->SetBackgroundColour(*wxWHITE);
    pictureControl = new wxStaticBitmap(panel, ID_PICTURE, wxNullBitmap, wxPoint(0, 0), side, wxBORDER_NONE);
    pictureRow->Add(panel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    auto* pictureButtons = new wxBoxSizer(wxVERTICAL);
    pictureRow->Add(pictureButtons, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    pictureButtons->Add(new wxButton(this, ID_SELECT_PICTURE, _("Select...")), 0, wxLEFT | wxTOP | wxBOTTOM,
                        kBorder);
    pictureButtons->Add(new wxButton(this, ID_RESET_PICTURE, _("Reset")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
                        kBorder);

    // The name field starts where the fields of the box below do.
    int labelWidth = nameLabel->GetBestSize().x;
    // Even items are the first column: the four text labels are items 0 to 6, the VoIP label is 8,
    // the service box is 10 and the picture label is 12. The box counts too, as it can be what
    // makes the column wide. GetWindow gives null for an item that holds a sizer.
    for (size_t row = 0; row < grid->GetItemCount(); row += 2) {
        if (wxWindow* label = grid->GetItem(row)->GetWindow())
            labelWidth = std::max(labelWidth, label->GetBestSize().x);
    }
    nameLabel->SetMinSize(wxSize(labelWidth, -1));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // Enter in any field presses OK.
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
}

// The one list of configuration keys, shared by loading and saving so that both use the same
// names. Renaming a key would leave values stored under the old one unread. A new field also needs
// a control and, if others are to see it, a line in GetProfile.
template <typename Visit>
void NProfileDlg::ForEachField(Visit visit)
{
    visit("FullName", fullName);
    visit("Title", title);
    visit("Company", company);
    visit("Email", email);
    visit("Phone", phone);
    visit("IPPhoneName", ipPhoneName);
    visit("IPPhoneID", ipPhoneID);
}

void NProfileDlg::LoadProfile()
{
    // False means no configuration object is created on demand; without one, the fields keep what
    // they hold.
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    // A copy is needed, because GetPath returns a reference to a string that SetPath changes. The
    // configuration object is shared, so its path is put back afterwards for its other users.
    const wxString path = config->GetPath();
    config->SetPath("/Profile");
    // Read leaves a field unchanged when its key is missing.
    ForEachField([config](const char* key, wxString& field) { config->Read(key, &field); });
    config->SetPath(path);
}

// Writes the fields, not the controls, so edits must have been transferred first. Flush stores
// them at once rather than when the configuration object is destroyed.
void NProfileDlg::SaveProfile()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString path = config->GetPath();
    config->SetPath("/Profile");
    ForEachField([config](const char* key, wxString& field) { config->Write(key, field); });
    config->SetPath(path);
    config->Flush();
}

// Gives the values of the last load or transfer; text still being typed in the controls is not
// included. The picture is not part of the card.
void NProfileDlg::GetProfile(AttendeeInfo& card) const
{
    card.fullName = fullName;
    card.title = title;
    card.company = company;
    card.email = email;
    card.phone = phone;
    card.voipService = ipPhoneName;
    card.voipId = ipPhoneID;
}

// Although const, this can move a file on disk, and so can HasPicture through it. The path is
// returned whether or not a picture exists there, so callers test for the file themselves. A
// failed move is only logged.
wxString NProfileDlg::GetPicturePath() const
{
    const wxString path = GetUserDataFolder() + kPictureName;
    // Older builds kept the picture in the temp folder, which the system
    // empties at logout: it moves once, never over a newer one.
    const wxString old = GetTempFolder() + kPictureName;
    if (!wxFileExists(path) && wxFileExists(old) && !wxRenameFile(old, path, false))
        Log("Couldn't move '%s' to '%s'.", old, path);
    return path;
}

bool NProfileDlg::HasPicture() const
{
    return wxFileExists(GetPicturePath());
}

// Does nothing until CreateControls has made the control. An image that is not valid clears the
// display.
void NProfileDlg::ShowHeldPicture()
{
    if (!pictureControl)
        return;
    pictureControl->SetBitmap(heldPicture.IsOk() ? wxBitmap(heldPicture) : wxNullBitmap);
    pictureControl->Refresh();
}

bool NProfileDlg::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    const wxString path = GetPicturePath();
    if (wxFileExists(path)) {
        // Loaded into a local image first, so a file that cannot be read leaves the held picture
        // alone. The error is reported but the dialog still opens; a missing file is no error.
        wxImage picture;
        if (LoadPicture(path, &picture)) {
            heldPicture = picture;
            ShowHeldPicture();
        } else {
            ReportError(_("Couldn't read file '%s'."), path);
        }
    }
    return true;
}

bool NProfileDlg::TransferDataFromWindow()
{
    // The fields take the controls' texts before the test.
    const bool transferred = wxDialog::TransferDataFromWindow();
    return transferred && !fullName.empty();
}

// A file that cannot be read changes nothing. Otherwise the converted picture is shown before it
// is written, so after a failed write it stays on display although the file was not stored.
void NProfileDlg::SelectPicture(const wxString& path)
{
    wxImage picture;
    if (!LoadPicture(path, &picture)) {
        ReportError(_("Couldn't read file '%s'."), path);
        return;
    }
    heldPicture = MakeProfilePicture(picture);
    ShowHeldPicture();
    const wxString target = GetPicturePath();
    if (!WritePictureFile(heldPicture, target))
        ReportError(_("Couldn't write to file '%s'."), target);
}

void NProfileDlg::OnSelectPicture(wxCommandEvent&)
{
    // The selector returns an empty string when the user cancels.
    const wxString path = wxFileSelector(_("Select File"), wxEmptyString, wxEmptyString, ".jpg",
                                         JpegFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST, nullptr);
    if (!path.empty())
        SelectPicture(path);
}

void NProfileDlg::OnResetPicture(wxCommandEvent&)
{
    // Asking for the path may first bring in a picture from the temp folder, which is then deleted
    // as well.
    const wxString path = GetPicturePath();
    if (wxFileExists(path))
        wxRemoveFile(path);
    heldPicture = wxImage();
    ShowHeldPicture();
}

// With the title "Dr" and no full name, the transfer fills the fields but returns false: the
// dialog stays open, yet both the title and the empty name are saved. If Validate fails, nothing
// is transferred and the earlier field values are written again. EndDialog does not destroy the
// dialog, so its fields can still be saved after it.
void NProfileDlg::OnOkClick(wxCommandEvent&)
{
    if (Validate() && TransferDataFromWindow())
        EndDialog(wxID_OK);
    // Also when the dialog stays open for an empty full name.
    SaveProfile();
}

void NProfileDlg::OnHelpClick(wxCommandEvent&)
{
    GetOptionsHost().OpenHelp("Profile");
}
