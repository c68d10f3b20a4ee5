#include "util/Shell.h"

#include "platform/ExecutableSearch.h"
#include "platform/ProgramLayout.h"
#include "platform/FileAssociations.h"
#include "platform/SoundPlayer.h"
#include "util/Files.h"
#include "util/Log.h"

#include <memory>
#include <vector>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/process.h>
#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

wxString CommandText(const wxArrayString& args)
{
    wxString text;
    for (const auto& arg : args)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

// Starts the program without a shell; 0 / -1 when it cannot start at all.
// An asynchronous start may hand its end to watcher, which then owns itself.
long Execute(const wxArrayString& args, int flags, wxProcess* watcher = nullptr)
{
    bool wait = (flags & wxEXEC_SYNC) != 0;
    if (args.empty())
        return wait ? -1 : 0;
    // The child reports a failed exec only through its exit code, which would
    // look like the program's own: find the program first.
    std::string program = ExecutableSearch::Find(std::string(args[0].utf8_str()));
    if (program.empty())
        return wait ? -1 : 0;
    std::vector<std::string> utf8{program};
    for (size_t i = 1; i < args.size(); ++i)
        utf8.push_back(std::string(args[i].utf8_str()));
    std::vector<const char*> argv;
    for (const auto& arg : utf8)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // A start that does not wait leaves the windows alone: the keys the
    // user goes on typing reach the field he types in, as they were.
    if (!wait)
        return wxExecute(argv.data(), flags | wxEXEC_NODISABLE, watcher);
    // Disabling takes the keyboard focus from that field; it is given back
    // with its caret and selection, which taking the focus again would
    // replace by the whole text selected.
    wxWeakRef<wxWindow> focus = wxWindow::FindFocus();
    auto* entry = dynamic_cast<wxTextEntry*>(focus.get());
    long from = 0, to = 0;
    if (entry)
        entry->GetSelection(&from, &to);
    const long caret = entry ? entry->GetInsertionPoint() : 0;
    long result;
    {
        wxWindowDisabler disabler;
        result = wxExecute(argv.data(), flags | wxEXEC_NODISABLE, watcher);
    }
    if (focus) {
        focus->SetFocus();
        if (entry && from != to)
            entry->SetSelection(from, to);
        else if (entry)
            entry->SetInsertionPoint(caret);
    }
    return result;
}

// The line that says why xdg-open failed, from its exit code.
wxString OpenerCause(int code)
{
    // xdg-open's exit codes.
    enum { kSyntaxError = 1, kFileNotFound = 2, kNoTool = 3, kActionFailed = 4 };
    switch (code) {
    case kSyntaxError: return wxString::Format(_("'xdg-open' ended with code %d: it did not understand the request."), code);
    case kFileNotFound: return wxString::Format(_("'xdg-open' ended with code %d: the file was not found."), code);
    case kNoTool: return wxString::Format(_("'xdg-open' ended with code %d: no program is set up to open it."), code);
    case kActionFailed:
        return wxString::Format(_("'xdg-open' ended with code %d: the program that opens it failed."), code);
    default: return wxString::Format(_("'xdg-open' ended with code %d."), code);
    }
}

// The opener's failure, told in a box beside the window the user works in:
// it comes while he may be typing, and every key he types keeps reaching
// his field.
void ReportOpenerFailure(const wxString& document, const wxString& cause)
{
    ReportErrorText(wxString::Format(_("Couldn't open '%s'."), document) + "\n" + cause, ReportWhen::Unasked);
}

// xdg-open hands the document on and ends; when it finds no program that
// opens it, only its exit code says so, and that is told to the user.
class OpenerWatch : public wxProcess {
public:
    explicit OpenerWatch(const wxString& document) : document_(document) {}

protected:
    void OnTerminate(int, int status) override
    {
        // Told as it happens, which may be while the user types elsewhere.
        if (status != 0)
            ReportOpenerFailure(document_, OpenerCause(status));
        delete this;
    }

private:
    wxString document_;
};

long RunLogged(const wxArrayString& args, int flags)
{
    long result = Execute(args, flags);
    bool failed = (flags & wxEXEC_SYNC) ? result < 0 : result == 0;
    if (failed)
        Log("Execution of '%s' failed.", CommandText(args));
    return result;
}

wxArrayString Args(std::initializer_list<wxString> list)
{
    wxArrayString args;
    for (const auto& arg : list)
        args.push_back(arg);
    return args;
}

// A local document, as opposed to a link or a program's own argument text.
bool IsMissingLocalFile(const wxString& text)
{
    return !text.Contains("://") && !text.StartsWith("mailto:") && !text.StartsWith("callto:") &&
           !wxFileName::Exists(text);
}

}  // namespace

wxString GetAssociatedProgram(const wxString& name)
{
    std::string utf8(name.utf8_str());
    std::string path = name.StartsWith(".") ? FileAssociations::ProgramForExtension(utf8)
                                            : ExecutableSearch::Find(utf8);
    return wxString::FromUTF8(path.c_str());
}

long RunProgram(const wxArrayString& args, int mode)
{
    return RunLogged(args, mode == 1 ? wxEXEC_SYNC : wxEXEC_ASYNC);
}

void KillProcess(long pid, int signal)
{
    if (pid <= 0 || !wxProcess::Exists(static_cast<int>(pid)))
        return;
    wxKillError error = wxProcess::Kill(static_cast<int>(pid), static_cast<wxSignal>(signal));
    if (error != wxKILL_OK) {
        Log("Couldn't kill process %d error= %d", static_cast<int>(pid), static_cast<int>(error));
        wxMilliSleep(3000);
    }
}

int ShellOpen(const wxString& file, const wxString& parameters)
{
    if (!parameters.empty())
        return Execute(Args({file, parameters}), wxEXEC_ASYNC) != 0 ? kShellOpenDone : kShellNoAssociation;
    if (IsMissingLocalFile(file))
        return kShellFileNotFound;
    auto watch = std::make_unique<OpenerWatch>(file);
    if (Execute(Args({"xdg-open", file}), wxEXEC_ASYNC, watch.get()) == 0) {
        ReportOpenerFailure(file, _("'xdg-open' was not found: no program is set up to open it."));
        return kShellFailureReported;
    }
    watch.release();  // deletes itself when xdg-open ends
    return kShellOpenDone;
}

long OpenFileWith(const wxString& extension, const wxString& file)
{
    wxString program = GetAssociatedProgram(extension);
    if (program.empty()) {
        ReportError(_("Couldn't open '%s'."), file);
        return 0;
    }
    return RunLogged(Args({program, file}), wxEXEC_ASYNC);
}

bool OpenUrlOrFile(const wxString& text, bool preferBrowser, bool forceText)
{
    static const char* const webMarks[] = {"http://", "https://", "mailto:", "callto:",
                                           "ftp://",  "file://",  ".swf",    ".SWF"};
    wxString kind;
    for (const char* mark : webMarks)
        if (text.Contains(mark))
            kind = "htm";
    if (kind.empty())
        wxFileName::SplitPath(text, nullptr, nullptr, &kind);

    int result = kShellNoAssociation;
    if (forceText || kind == "log") {
        wxString editor = GetAssociatedProgram(".txt");
        if (!editor.empty())
            result = ShellOpen(editor, text);
    } else if (preferBrowser && kind == "htm") {
        wxString browser = GetAssociatedProgram(".htm");
        result = browser.Lower().Contains("iexplore.exe") ? ShellOpen(browser, text) : ShellOpen(text, "");
    } else {
        result = ShellOpen(text, "");
    }
    if (result > 32)
        return true;
    if (result == kShellFailureReported)
        return false;
    ReportError(_("Couldn't open '%s'."), text);
    return false;
}

void PlaySoundFile(const wxString& path)
{
    if (path.empty())
        return;
    std::string error;
    if (!SoundPlayer::PlayFile(std::string(ShippedFile(path).fn_str()), error))
        Log("Couldn't play the sound '%s': %s", path, wxString::FromUTF8(error.c_str()));
}

bool TakeDesktopSnapshot(const wxString& file, int x, int y, int width, int height)
{
    // Searched for beside this program, then along the path.
    std::string program = FindHelperProgram("Fennigrab");
    wxArrayString args = Args({program.empty() ? wxString("Fennigrab") : wxString::FromUTF8(program.c_str()),
                               wxString::Format("%d,%d,%d,%d,%s", x, y, width, height, file)});
    if (RunLogged(args, wxEXEC_SYNC) < 0) {
        ReportError(_("Couldn't take a desktop snapshot."));
        return false;
    }
    return true;
}
