/*
 * Gives presentation code one replaceable source of dialogs: callers go through
 * GetPresentationDialogs, which returns the installed object or else a static default, so there is
 * always one to call.
 */
#include "meeting/PresentationDialogs.h"

#include "util/MessageBox.h"

#include <wx/filedlg.h>

namespace {

// Stands in when no prompts are installed: the work goes on unseen.
class SilentProgress : public SiteProgress {
public:
    explicit SilentProgress(int range) : range_(range) {}
    int GetRange() const override { return range_; }
    // True means "not cancelled", so work without a display runs to its end.
    bool Update(int, const wxString&) override { return true; }

private:
    int range_;
};

PresentationDialogs toolkitDialogs;
// Not owned: install null before destroying the installed object, or later callers get a dangling
// reference.
PresentationDialogs* activeDialogs = nullptr;

}  // namespace

std::unique_ptr<SiteProgress> PresentationDialogs::OpenProgress(const wxString& title, const wxString& message,
                                                                int range)
{
    // This may yield null; the fallback below spares callers a null check.
    std::unique_ptr<SiteProgress> display = GetSitePrompts().OpenProgress(title, message, range);
    if (!display)
        display = std::make_unique<SilentProgress>(range);
    return display;
}

int PresentationDialogs::AskYesNoCancel(const wxString& question, const wxString& caption, wxWindow* parent)
{
    return ShowCaptionedMessageBox(question, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION, parent);
}

wxString PresentationDialogs::FindProgram(const wxString& title, const wxString& folder, const wxString& name)
{
    // The name is passed twice, as the preset file name and as the wildcard, so the dialog lists
    // only matching files.
    wxFileDialog dialog(nullptr, title, folder, name, name, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

PresentationDialogs& GetPresentationDialogs()
{
    return activeDialogs ? *activeDialogs : toolkitDialogs;
}

void SetPresentationDialogs(PresentationDialogs* dialogs)
{
    activeDialogs = dialogs;
}
