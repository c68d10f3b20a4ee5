// The invitation dialog's construction, pages and the invitation page's
// handlers; the messenger page's handlers are in InviteDlgSkype.cpp.
#include "features/InviteDlg.h"

#include "features/SkypeContacts.h"
#include "util/DrawnPicture.h"
#include "util/Shell.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

// Creating the class by name goes through the default constructor, so that constructor has to stay
// even though it builds no controls.
wxIMPLEMENT_DYNAMIC_CLASS(NInviteDlg, wxDialog);

// Button, list and notebook events travel up from the controls through their panels to the dialog,
// so one table here serves both pages.
wxBEGIN_EVENT_TABLE(NInviteDlg, wxDialog)
    EVT_BUTTON(NInviteDlg::ID_OPEN_EMAIL, NInviteDlg::OnOpenEmail)
    EVT_BUTTON(NInviteDlg::ID_OPEN_PAGE, NInviteDlg::OnOpenPage)
    EVT_BUTTON(NInviteDlg::ID_COPY, NInviteDlg::OnCopyToClipboard)
    EVT_NOTEBOOK_PAGE_CHANGED(NInviteDlg::ID_NOTEBOOK, NInviteDlg::OnPageChanged)
    EVT_BUTTON(NInviteDlg::ID_REFRESH, NInviteDlg::OnRefreshContacts)
    EVT_BUTTON(NInviteDlg::ID_ADD, NInviteDlg::OnAddContacts)
    EVT_BUTTON(NInviteDlg::ID_REMOVE, NInviteDlg::OnRemoveContacts)
    EVT_BUTTON(NInviteDlg::ID_ADD_OTHER, NInviteDlg::OnAddOtherContact)
    EVT_BUTTON(NInviteDlg::ID_SEND, NInviteDlg::OnSendToContacts)
    EVT_LIST_ITEM_SELECTED(NInviteDlg::ID_CONTACTS, NInviteDlg::OnContactSelected)
    EVT_LIST_ITEM_DESELECTED(NInviteDlg::ID_CONTACTS, NInviteDlg::OnContactDeselected)
    EVT_LIST_ITEM_SELECTED(NInviteDlg::ID_RECIPIENTS, NInviteDlg::OnRecipientSelected)
    EVT_LIST_ITEM_DESELECTED(NInviteDlg::ID_RECIPIENTS, NInviteDlg::OnRecipientDeselected)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;
// The coordinates in CreateStatusImages are written out for this size: a circle at (10, 10) with
// radius 8 covers 2 to 18 of 20. Changing the size means changing them too.
constexpr int kStatusImageSize = 20;

// The colours of the seven status images, by status code.
struct StatusLook {
    wxColour main;
    wxColour second;  // a second half; invalid for a single colour
    wxColour dot;     // a small dot; invalid for none
};

// Does no range check, so code must be 0 to 6. The table is static, so the returned reference
// stays valid after the call.
const StatusLook& Look(int code)
{
    // The row number is the status code and, through images_, also the image index in both lists.
    // Reordering rows here would put the wrong picture beside a contact.
    static const StatusLook looks[] = {
        {wxColour(0, 170, 0), wxColour(), wxColour()},                  // online
        {wxColour(0, 170, 0), wxColour(240, 200, 0), wxColour()},       // skype me
        {wxColour(0, 170, 0), wxColour(150, 150, 150), wxColour()},     // away
        {wxColour(0, 170, 0), wxColour(150, 150, 150), wxColour(240, 200, 0)},  // not available
        {wxColour(0, 170, 0), wxColour(210, 0, 0), wxColour()},         // do not disturb
        {wxColour(150, 150, 150), wxColour(), wxColour()},              // offline
        {wxColour(47, 79, 79), wxColour(), wxColour()},                 // SkypeOut
    };
    return looks[code];
}

}  // namespace

// Leaves the control pointers null, so methods that use notebook_, such as GetPageCount, must not
// be called on a dialog made this way.
NInviteDlg::NInviteDlg() = default;

NInviteDlg::NInviteDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    // The recursive flag makes data transfer reach the validators of the read-only fields, which
    // sit several windows below the dialog. The other flag keeps unhandled command events from
    // going on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, caption, pos, size, style);
    // Has to run before CreateControls, because CreateSkypePage hands images_ to the two lists.
    CreateStatusImages();
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
}

void NInviteDlg::CreateStatusImages()
{
    // Starting from an empty vector keeps index and status code equal even if this runs again.
    images_.clear();
    for (int code = 0; code < 7; ++code) {
        const StatusLook& look = Look(code);
        // The lambda refers to an entry of the static table in Look, not to a loop copy, so it can
        // still be drawn from after this pass of the loop.
        images_.push_back(DrawBothSizes(wxSize(kStatusImageSize, kStatusImageSize), [&look](wxDC& dc) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(look.main));
            dc.DrawCircle(10, 10, 8);
            // A default-constructed wxColour is not OK, which is how a table row says that it has
            // no second half or no dot.
            if (look.second.IsOk()) {
                dc.SetBrush(wxBrush(look.second));
                // Angles run counter-clockwise from three o'clock, so -90 to 90 is the right half.
                // The box from 2 with side 16 matches the circle drawn above, leaving the main
                // colour visible on the left.
                dc.DrawEllipticArc(2, 2, 16, 16, -90, 90);
            }
            if (look.dot.IsOk()) {
                dc.SetBrush(wxBrush(look.dot));
                // Drawn last so that it lies on top of both halves.
                dc.DrawCircle(10, 10, 3);
            }
        }));
    }
}

void NInviteDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, ID_NOTEBOOK);
    // The order of the pages matters: RemoveSkypePage deletes index 1, and TransferDataToWindow
    // takes a second page to be the messenger page.
    notebook_->AddPage(CreateInvitationPage(), _("Invitation"));
    notebook_->AddPage(CreateSkypePage(), _("Skype"));
    top->Add(notebook_, 1, wxEXPAND | wxALL, kBorder);
    SetSizer(top);
    // At least as large as both pages need, whatever size the caller asked for.
    top->SetSizeHints(this);
}

// Lays out the three ways of sending above the details to read out. The fields are bound to dialog
// members by validators, so they stay blank until TransferDataToWindow runs; setters called before
// the dialog is shown are therefore enough.
wxWindow* NInviteDlg::CreateInvitationPage()
{
    auto* page = new wxPanel(notebook_, ID_INVITATION_PAGE);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* ways = new wxFlexGridSizer(2, kBorder, kBorder);
    ways->AddGrowableCol(0);
    // Adds one sentence and its button as a grid row. The button is returned so that the web page
    // one can be kept and disabled later when there is no address.
    auto addWay = [&](const wxString& sentence, wxWindowID id, const wxString& label) {
        ways->Add(new wxStaticText(page, wxID_STATIC, sentence), 0, wxALIGN_CENTER_VERTICAL);
        auto* button = new wxButton(page, id, label);
        ways->Add(button, 0, wxEXPAND);
        return button;
    };
    addWay(_("Send an invitation from my default e-mail application."), ID_OPEN_EMAIL, _("Open E-mail..."));
    openPage_ = addWay(_("Send an e-mail invitation from a Web page."), ID_OPEN_PAGE, _("Open Page..."));
    addWay(_("Copy and paste an invitation to any application."), ID_COPY, _("Copy to Clipboard"));
    column->Add(ways, 0, wxEXPAND | wxALL, kBorder);

    auto* verbal = new wxStaticBoxSizer(wxVERTICAL, page, _("Invite participants verbally"));
    // The controls in the group are children of the static box itself, not of the page, so that
    // they belong to the box that surrounds them.
    wxWindow* box = verbal->GetStaticBox();
    auto* rows = new wxFlexGridSizer(2, kBorder, kBorder);
    rows->AddGrowableCol(1);
    rows->Add(new wxStaticText(box, wxID_STATIC, _("Go to this Web page:")), 0, wxALIGN_CENTER_VERTICAL);
    // The validator keeps a pointer to roomUrl_ and copies from it on each transfer, so a value
    // set afterwards shows up only after another transfer.
    roomUrlField_ = new wxTextCtrl(box, ID_ROOM_URL, wxString(), wxDefaultPosition, wxSize(235, -1), wxTE_READONLY,
                                   wxTextValidator(wxFILTER_NONE, &roomUrl_));
    rows->Add(roomUrlField_, 1, wxEXPAND);
    rows->Add(new wxStaticText(box, wxID_STATIC, _("Enter the meeting ID:")), 0, wxALIGN_CENTER_VERTICAL);
    // The generic validator converts the int for display, so an ID of 42 appears as the text 42.
    meetingIdField_ = new wxTextCtrl(box, ID_MEETING_ID, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                                     wxGenericValidator(&meetingId_));
    rows->Add(meetingIdField_, 1, wxEXPAND);
    verbal->Add(rows, 0, wxEXPAND | wxALL, kBorder);

    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    passwordLabel_ = new wxStaticText(box, wxID_STATIC, _("Enter the meeting password:"));
    passwordRow->Add(passwordLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder);
    // Bound to the same string that InvitationText and InvitationMailto read, so the password
    // shown and the one sent cannot differ after a transfer.
    passwordField_ = new wxTextCtrl(box, ID_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                                    wxTextValidator(wxFILTER_NONE, &texts_.password));
    passwordRow->Add(passwordField_, 1, wxEXPAND);
    verbal->Add(passwordRow, 0, wxEXPAND | wxALL, kBorder);
    column->Add(verbal, 0, wxEXPAND | wxALL, kBorder);

    page->SetSizerAndFit(column);  // never laid out at a size smaller than its fields
    return page;
}

// Fills a two-column grid from left to right: labels, lists, list buttons, then Send. The order of
// the Add calls therefore decides each control's cell.
wxWindow* NInviteDlg::CreateSkypePage()
{
    auto* page = new wxPanel(notebook_, ID_SKYPE_PAGE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_STATIC, _("Send an invitation from Skype")), 0, wxALL, kBorder);

    contactGrid_ = new wxFlexGridSizer(2, kBorder, kBorder);
    contactGrid_->AddGrowableCol(0);
    contactGrid_->AddGrowableCol(1);
    // Row 1 holds the two lists, so extra height goes to them and not to the labels or buttons.
    contactGrid_->AddGrowableRow(1);
    contactGrid_->Add(new wxStaticText(page, wxID_STATIC, _("My Skype contacts:")));
    contactGrid_->Add(new wxStaticText(page, wxID_STATIC, _("Send invitation to:")));
    const long listStyle = wxLC_REPORT | wxLC_NO_HEADER | wxBORDER_SUNKEN;
    contacts_ = new wxListCtrl(page, ID_CONTACTS, wxDefaultPosition, wxSize(180, 180), listStyle);
    recipients_ = new wxListCtrl(page, ID_RECIPIENTS, wxDefaultPosition, wxSize(180, 180), listStyle);
    for (wxListCtrl* list : {contacts_, recipients_}) {
        list->SetSmallImages(images_);
        // Report mode shows no rows without a column. Both lists are made with the same size, so
        // the width of the contacts list serves for both.
        list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, contacts_->GetClientSize().GetWidth() - 25);
        contactGrid_->Add(list, 1, wxEXPAND);
    }

    auto button = [&](wxWindowID id, const wxString& label, const wxString& tip) {
        auto* made = new wxButton(page, id, label);
        made->SetToolTip(tip);
        return made;
    };
    auto* left = new wxBoxSizer(wxHORIZONTAL);
    refresh_ = button(ID_REFRESH, _("Refresh"), _("Refresh contacts"));
    add_ = button(ID_ADD, _("Add >>"), _("Add selected contacts"));
    left->Add(refresh_, 0, wxRIGHT, kBorder);
    left->Add(add_);
    auto* right = new wxBoxSizer(wxHORIZONTAL);
    remove_ = button(ID_REMOVE, _("<< Remove"), _("Remove selected contacts"));
    right->Add(remove_, 0, wxRIGHT, kBorder);
    right->Add(button(ID_ADD_OTHER, _("Add..."), _("Add other contacts")));
    contactGrid_->Add(left);
    contactGrid_->Add(right);
    // Fills the left cell of the last row; without it Send would move under the contacts list.
    contactGrid_->AddSpacer(0);
    send_ = button(ID_SEND, _("Send"), _("Send an invitation to contacts"));
    contactGrid_->Add(send_);
    column->Add(contactGrid_, 1, wxEXPAND | wxALL, kBorder);

    page->SetSizerAndFit(column);
    return page;
}

// Does nothing when the page is already gone. Deleting the page destroys its windows but leaves
// contacts_, recipients_ and the button pointers as they were, so code that uses them must first
// know that the page still exists.
void NInviteDlg::RemoveSkypePage()
{
    if (notebook_->GetPageCount() >= 2)
        notebook_->DeletePage(1);
}

size_t NInviteDlg::GetPageCount() const
{
    return notebook_->GetPageCount();
}

wxString NInviteDlg::GetInvitationText() const
{
    return InvitationText(texts_);
}

// Runs when the dialog is shown and again at the end of OnRefreshContacts. Besides the validators'
// copying it rebuilds the contact rows and adjusts the controls that depend on the values set by
// the caller.
bool NInviteDlg::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    if (invitationPageUrl_.empty())
        openPage_->Disable();
    // After RemoveSkypePage the list and button pointers refer to destroyed windows, so they are
    // touched only while the second page exists.
    if (notebook_->GetPageCount() > 1) {
        contacts_->DeleteAllItems();
        long row = 0;
        for (const auto& contact : GetSkypeContacts()) {
            const long at = contacts_->InsertItem(row++, contact->fullName, contact->status);
            // The row borrows the contact; the list behind GetSkypeContacts keeps owning it.
            // Whenever those contacts are cleared, the rows must be rebuilt before OnAddContacts
            // reads them.
            contacts_->SetItemPtrData(at, reinterpret_cast<wxUIntPtr>(contact.get()));
        }
        remove_->Disable();
        send_->Disable();
        add_->Disable();
    }
    SetTitle(texts_.title);
    if (texts_.password.empty()) {
        passwordLabel_->Hide();
        passwordField_->Hide();
    }
    return true;
}

bool NInviteDlg::TransferDataFromWindow()
{
    return wxDialog::TransferDataFromWindow();
}

void NInviteDlg::OnOpenEmail(wxCommandEvent&)
{
    OpenUrlOrFile(InvitationMailto(texts_), false, false);
}

void NInviteDlg::OnOpenPage(wxCommandEvent&)
{
    // Repeats the test that disables the button, so an empty address is not opened even if the
    // event arrives another way.
    if (!invitationPageUrl_.empty())
        OpenUrlOrFile(invitationPageUrl_, true, false);
}

void NInviteDlg::OnCopyToClipboard(wxCommandEvent&)
{
    // Opening can fail, for instance while another program holds the clipboard; the click then has
    // no effect.
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(GetInvitationText()));
    wxTheClipboard->Close();
}
