// Linked into every benchmark on the test helpers: a run that fails, is
// interrupted or would wait on a dialog ends at once and leaves none of its
// servers behind.
//  - std::exit (a failed round ends the run that way) stops the servers
//    through an exit handler; SIGINT, SIGTERM, SIGHUP and SIGQUIT kill them
//    and end the run with the signal, and so does a crash (SIGSEGV, SIGBUS,
//    SIGFPE, SIGILL, SIGABRT). A run killed outright takes them along too:
//    the test support starts them to end with this process.
//  - A modal dialog of the toolkit (a question, an error box, a file chooser)
//    is never shown: nobody is there to answer it, so the run fails with its
//    text instead of hanging.
#include "support/TestSupport.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

void StopServersAtExit() { testsupport::StopAllChildren(); }

void KillServersOnSignal(int signal)
{
    testsupport::KillAllChildrenNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The text a dialog asks the user: its message where it has one.
wxString DialogText(wxDialog* dialog)
{
    if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog))
        return message->GetMessage() + (message->GetExtendedMessage().empty() ? "" : "\n" + message->GetExtendedMessage());
    if (auto* file = dynamic_cast<wxFileDialogBase*>(dialog))
        return file->GetMessage();
    return wxString();
}

class FailOnDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        std::fprintf(stderr, "the run asked the user, and nobody is there to answer: '%s'\n%s\n",
                     dialog->GetTitle().utf8_string().c_str(), DialogText(dialog).utf8_string().c_str());
        std::exit(1);
    }
    void Exit(wxDialog*) override {}
};

FailOnDialog g_failOnDialog;

const bool kGuarded = [] {
    std::atexit(StopServersAtExit);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, KillServersOnSignal);
    g_failOnDialog.Register();
    return true;
}();

}  // namespace
