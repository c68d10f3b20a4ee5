#include "app/ToolkitSitePrompts.h"

#include "util/PromptParent.h"
#include "util/WindowThreadBusy.h"

#include <algorithm>
#include <chrono>

#include <wx/control.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/progdlg.h>

namespace {

class DialogProgress : public SiteProgress {
public:
    // Messages name rooms, meetings and files as the user wrote them: an '&'
    // in them is a character, not the toolkit's mnemonic marker.
    // The dialog has an owner (the main window) so that the window manager
    // does not keep it above every window of the program.
    DialogProgress(const wxString& title, const wxString& message, int range)
        : dialog_(title, wxControl::EscapeMnemonics(message), range, OperationDisplayOwner(),
                  wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE)
    {
        // The toolkit keeps its progress dialogs from parenting others; the
        // questions of the operation they show must sit on them.
        dialog_.SetExtraStyle(dialog_.GetExtraStyle() & ~wxWS_EX_TRANSIENT);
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

    // The operation holds the window's thread from its first request to its
    // last: nothing queued meanwhile, nor a timer, runs between two of them.
    WindowThreadBusy busy_;
    wxProgressDialog dialog_;
    OperationDisplayMark mark_{&dialog_};
    std::chrono::steady_clock::time_point lastUpdate_;
    bool updated_ = false;
};

}  // namespace

bool ToolkitSitePrompts::AskYesNo(const wxString& question, const wxString& caption)
{
    // The toolkit's own box, not the desktop's: over a progress display the
    // desktop's message box is shown and focused but gets no keys under GTK.
    wxGenericMessageDialog box(PromptParent(nullptr), question, caption, wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP);
    return box.ShowModal() == wxID_YES;
}

std::unique_ptr<SiteProgress> ToolkitSitePrompts::OpenProgress(const wxString& title, const wxString& message,
                                                               int range)
{
    return std::make_unique<DialogProgress>(title, message, range);
}
