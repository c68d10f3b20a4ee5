#include "options/AboutDlg.h"

#include <wx/button.h>
#include <wx/html/htmlcell.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "options/HtmWindow.h"
#include "util/Files.h"
#include "util/TextUtil.h"

wxIMPLEMENT_DYNAMIC_CLASS(NAboutDlg, wxDialog);

namespace {

// Pixels below the page's last line.
constexpr int kPagePadding = 8;

const char kAboutPage[] = "res/about.html";

}  // namespace

NAboutDlg::NAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // The box has no Cancel button for the toolkit to press on Esc, and the
    // HTML pane holds the focus: Esc closes it here, as it does every dialog.
    Bind(wxEVT_CHAR_HOOK, &NAboutDlg::OnCharHook, this);
}

void NAboutDlg::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Close();
}

void NAboutDlg::CreateControls()
{
    layout = new wxBoxSizer(wxVERTICAL);
    SetSizer(layout);
    htmlWindow = new NHtmWindow(this, 13701, wxDefaultPosition, wxSize(350, 320), wxHW_SCROLLBAR_AUTO,
                                "htmlWindow");
    layout->Add(htmlWindow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Version:")), 0, wxALIGN_RIGHT | wxALL, 5);
    versionText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    grid->Add(versionText, 0, wxALIGN_LEFT | wxALL, 5);
    vendorLabel = new wxStaticText(this, wxID_STATIC, _("Vendor:"));
    grid->Add(vendorLabel, 0, wxALIGN_RIGHT | wxALL, 5);
    vendorText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    grid->Add(vendorText, 0, wxALIGN_LEFT | wxALL, 5);
    layout->Add(grid, 0, wxEXPAND | wxALL, 5);
    // The toolkit presses the Cancel id on Escape and on the close box.
    auto* close = new wxButton(this, wxID_CANCEL, _("Close"));
    close->SetDefault();
    layout->Add(close, 0, wxALIGN_RIGHT | wxALL, 10);
}

void NAboutDlg::SetVendor(const wxString& vendor)
{
    vendorText->SetLabel(vendor);
    vendorText->Show(!vendor.empty());
    vendorLabel->Show(!vendor.empty());
    layout->Layout();
}

bool LoadAboutPage(NHtmWindow* pane)
{
    wxString page;
    {
        wxLogNull quiet;  // a page that cannot be read leaves the pane empty, as the box shows it
        if (!ReadShippedText(kAboutPage, page))
            return false;
    }
    const wxString description = _("Web conferencing for meeting hosts.");
    FillPageMarkers(page, {{"<!--PRODUCT_DESCRIPTION_TEXT-->", XmlEscape(description, false)}});
    return pane->SetPage(page);
}

void ShowAboutBox(wxWindow* parent, const wxString& displayName, const wxString& version,
                  const wxString& vendor, const wxIcon& icon)
{
    NAboutDlg about(parent, wxID_ANY, wxString::Format(_("About %s"), displayName));
    if (icon.IsOk())
        about.SetIcon(icon);
    about.GetVersionText()->SetLabel(version);
    about.SetVendor(vendor);
    NHtmWindow* page = about.GetHtmlWindow();
    LoadAboutPage(page);
    // The pane is as tall as its page, so that the version follows the text
    // without a blank area between them.
    if (const wxHtmlContainerCell* cell = page->GetInternalRepresentation()) {
        const wxSize size(page->GetSize().x, cell->GetHeight() + kPagePadding);
        page->SetMinSize(size);
        page->SetSize(size);
    }
    // The box shrinks with the pane: its first size hints were for the empty one.
    about.SetMinSize(wxDefaultSize);
    about.GetSizer()->SetSizeHints(&about);
    about.ShowModal();
}
