#include "meeting/PresentationDialogs.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

namespace {

class ToolkitProgress : public PresentationProgress {
public:
    ToolkitProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent, int style)
        : dialog_(title, message, maximum, parent, style)
    {
    }
    bool Update(int value, const wxString& message) override { return dialog_.Update(value, message); }
    wxProgressDialog* GetDialog() override { return &dialog_; }

private:
    wxProgressDialog dialog_;
};

PresentationDialogs toolkitDialogs;
PresentationDialogs* activeDialogs = nullptr;

}  // namespace

std::unique_ptr<PresentationProgress> PresentationDialogs::OpenProgress(const wxString& title, const wxString& message,
                                                                        int maximum, wxWindow* parent, int style)
{
    return std::make_unique<ToolkitProgress>(title, message, maximum, parent, style);
}

int PresentationDialogs::AskYesNoCancel(const wxString& question, const wxString& caption, wxWindow* parent)
{
    wxMessageDialog dialog(parent, question, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    default:
        return wxCANCEL;
    }
}

wxString PresentationDialogs::FindProgram(const wxString& title, const wxString& folder, const wxString& name)
{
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
