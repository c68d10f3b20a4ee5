#include "app/ToolkitSitePrompts.h"

#include "util/MessageBox.h"
#include "util/OperationProgress.h"

#include <algorithm>
#include <chrono>

#include <wx/control.h>

namespace {

class DialogProgress : public SiteProgress {
public:
    // Messages name rooms, meetings and files as the user wrote them: an '&'
    // in them is a character, not the toolkit's mnemonic marker.
    DialogProgress(const wxString& title, const wxString& message, int range)
        : dialog_(title, wxControl::EscapeMnemonics(message), range, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE)
    {
    }
    int GetRange() const override { return dialog_.GetRange(); }
    bool Update(int value, const wxString& message) override
    {
        // A copy of many small files steps the display once a file, thousands
        // of times a second; each toolkit update redraws and runs the event
        // loop on the thread that drives the transfers. A new message, the end
        // and one step in kRedrawStep reach the dialog; the steps between only
        // ask whether Cancel was pressed.
        const auto now = std::chrono::steady_clock::now();
        const int shown = std::min(value, dialog_.GetRange());
        if (message.empty() && shown < dialog_.GetRange() && updated_ && now - lastUpdate_ < kRedrawStep)
            return !dialog_.WasCancelled();
        updated_ = true;
        lastUpdate_ = now;
        return dialog_.Update(shown, wxControl::EscapeMnemonics(message));
    }

private:
    // Ten redraws a second move the bar smoothly enough; each takes a few
    // milliseconds of that thread on a busy machine (about 3 ms at load 12),
    // during which no finished transfer makes room for the next.
    static constexpr std::chrono::milliseconds kRedrawStep{100};

    OperationProgressDialog dialog_;
    std::chrono::steady_clock::time_point lastUpdate_;
    bool updated_ = false;
};

}  // namespace

bool ToolkitSitePrompts::AskYesNo(const wxString& question, const wxString& caption)
{
    return ShowCaptionedMessageBox(question, caption, wxYES_NO | wxICON_QUESTION) == wxYES;
}

std::unique_ptr<SiteProgress> ToolkitSitePrompts::OpenProgress(const wxString& title, const wxString& message,
                                                               int range)
{
    return std::make_unique<DialogProgress>(title, message, range);
}
