/*
 * Builds a dialog from three stacked parts: an HTML window, a version row and a status row. The
 * constructor creates the controls and then sizes and centres the dialog; the two texts start
 * empty, to be filled through the getters.
 */
#include "options/SplashDlg.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "options/HtmWindow.h"

wxIMPLEMENT_DYNAMIC_CLASS(NSplashDlg, wxDialog);

NSplashDlg::NSplashDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    CreateControls();
    // The controls must exist before this call, which replaces the size passed in by the one they
    // need. Centring comes last because it depends on the final size.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void NSplashDlg::CreateControls()
{
    layout = new wxBoxSizer(wxVERTICAL);
    // The dialog owns the sizer from here on, and it destroys its child windows itself, so nothing
    // here is deleted by hand.
    SetSizer(layout);
    htmlWindow = new NHtmWindow(this, 13681, wxDefaultPosition, wxSize(350, 320), wxHW_SCROLLBAR_NEVER,
                                "htmlWindow");
    layout->Add(htmlWindow, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);

    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    versionRow->Add(new wxStaticText(this, wxID_STATIC, _("Version:")), 0, wxALL, 5);
    versionText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    versionRow->Add(versionText, 0, wxALL, 5);
    layout->Add(versionRow, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    statusRow->Add(statusText, 0, wxALL, 10);
    layout->Add(statusRow, 0, wxALIGN_CENTER_HORIZONTAL);
    layout->Add(340, 5);
}
