// The About box: the program's HTML page above its version and vendor.
#pragma once

#include <wx/dialog.h>
#include <wx/event.h>

class wxBoxSizer;
class wxIcon;
class wxStaticText;
class NHtmWindow;

class NAboutDlg : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(NAboutDlg);

public:
    NAboutDlg() = default;
    NAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(350, 420),
              long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);

    NHtmWindow* GetHtmlWindow() const { return htmlWindow; }
    wxStaticText* GetVersionText() const { return versionText; }
    wxStaticText* GetVendorText() const { return vendorText; }
    // The vendor line; without a vendor the line is left out.
    void SetVendor(const wxString& vendor);

private:
    void CreateControls();
    void OnCharHook(wxKeyEvent& event);

    wxBoxSizer* layout = nullptr;
    NHtmWindow* htmlWindow = nullptr;
    wxStaticText* versionText = nullptr;
    wxStaticText* vendorText = nullptr;
    wxStaticText* vendorLabel = nullptr;
};

// Shows "res/about.html" in pane, in the interface language: the page's
// "<!--..._TEXT-->" markers are filled from the catalog. False, with the pane
// left empty, when the page cannot be read.
bool LoadAboutPage(NHtmWindow* pane);

// Shows the About box of the program modally over parent with "res/about.html",
// the version text and the vendor (empty when there is none). GUI thread only.
void ShowAboutBox(wxWindow* parent, const wxString& displayName, const wxString& version,
                  const wxString& vendor, const wxIcon& icon);
