#include "app/ToolkitSitePrompts.h"

#include <wx/msgdlg.h>
#include <wx/progdlg.h>

namespace {

class DialogProgress : public SiteProgress {
public:
    DialogProgress(const wxString& title, const wxString& message, int range)
        : dialog_(title, message, range, nullptr, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE)
    {
    }
    int GetRange() const override { return dialog_.GetRange(); }
    bool Update(int value, const wxString& message) override
    {
        return dialog_.Update(std::min(value, dialog_.GetRange()), message);
    }

private:
    wxProgressDialog dialog_;
};

}  // namespace

bool ToolkitSitePrompts::AskYesNo(const wxString& question, const wxString& caption)
{
    return wxMessageBox(question, caption, wxYES_NO | wxICON_QUESTION) == wxYES;
}

std::unique_ptr<SiteProgress> ToolkitSitePrompts::OpenProgress(const wxString& title, const wxString& message,
                                                               int range)
{
    return std::make_unique<DialogProgress>(title, message, range);
}
