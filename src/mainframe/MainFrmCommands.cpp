// External commands: a second start of the program or a link hands a command
// word to the running window, which carries it out when it is next idle and
// answers in the response file; and the two ways out of the window.
#include "mainframe/MainFrm.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/wfstream.h>

#include "mainframe/MainFrmIds.h"
#include "meeting/NMeetingInfoDlg.h"
#include "platform/OpenDialogs.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"

using namespace mainframe_ids;

namespace {

// Local time in seconds of the last check that the meeting viewer still runs.
long viewerWatchTime = -1;

bool IsLeaveCommand(const wxString& word)
{
    return word == "quit" || word == "Quit" || word == "end" || word == "End";
}

// A task holds the window: a guarded handler runs, or a question is open.
bool WindowHeld()
{
    return MainFrameBusy || HasOpenModalDialog();
}

}  // namespace

void NMainFrm::SetCommand(const wxString& word, const wxString& argument, const wxString& responseFile,
                          bool fromLink)
{
    if (word.empty())
        return;
    CommandRecord record{word, argument, responseFile, fromLink, false};
    if (!IsLeaveCommand(word) && IsLeavePending()) {
        // The program is about to leave or end the meeting: nothing new is
        // started behind its back.
        AnswerRecord(record, false);
        return;
    }
    // A newer command replaces an ordinary one that still waits; its caller
    // hears that it was not carried out.
    while (!pendingCommands.empty() && !IsLeaveCommand(pendingCommands.back().word)) {
        AnswerRecord(pendingCommands.back(), false);
        pendingCommands.pop_back();
    }
    pendingCommands.push_back(record);
}

void NMainFrm::SetCommand(const wxString& word, const wxString& argument)
{
    SetCommand(word, argument, GetMainFrameHost().GetResponseFile(), false);
}

bool NMainFrm::IsLeavePending() const
{
    return std::any_of(pendingCommands.begin(), pendingCommands.end(),
                       [](const CommandRecord& record) { return IsLeaveCommand(record.word); });
}

void NMainFrm::AnswerWaitingCommands()
{
    for (CommandRecord& record : pendingCommands)
        AnswerRecord(record, IsLeaveCommand(record.word));
    pendingCommands.clear();
}

void NMainFrm::ShowMainWindow(bool show)
{
    if (!show) {
        Iconize(true);
        return;
    }
    if (IsIconized())
        Iconize(false);
    if (IsMaximized())
        Maximize(false);
    if (!IsShown())
        Show(true);
    Raise();
}

void NMainFrm::OnIdle(wxIdleEvent& event)
{
    if ((sharingMode == 1 || sharingMode == 2) && viewerLaunchedAt >= 0) {
        const long now = wxDateTime::Now().GetTicks();
        if (viewerWatchTime == -1) {
            viewerWatchTime = now;
        } else if (now - viewerWatchTime > 1) {
            // The viewer is followed by its window: a launcher may have
            // ended long ago.
            if (!IsViewerOpen()) {
                ForgetViewer();
                SetSharingMode(0, true);
            }
            viewerWatchTime = now;
        }
    }
    // A window on its way out answers what still waits when it goes.
    if (!pendingCommands.empty() && !wxTheApp->IsScheduledForDestruction(this)) {
        const size_t waiting = pendingCommands.size();
        ProcessCommand();
        // The next record need not wait for some other event to come.
        if (!pendingCommands.empty() && pendingCommands.size() < waiting)
            wxWakeUpIdle();
    }
    event.Skip();
}

void NMainFrm::PostCommand(const CommandRecord& record, wxCommandEvent& event, bool handlerAnswers)
{
    CallAfter([this, record, event, handlerAnswers] {
        // A task that began after the command's turn holds the window: a
        // quit or an end waits for it again, as if it had come just now.
        if (IsLeaveCommand(record.word) && WindowHeld()) {
            pendingCommands.push_front(record);
            CancelOpenModalDialogs();
            return;
        }
        // A handler may run a dialog whose event loop carries out another
        // command: each one answers its own record.
        CommandRecord current = record;
        wxCommandEvent posted(event);
        CommandRecord* outer = runningCommand;
        runningCommand = &current;
        GetEventHandler()->ProcessEvent(posted);
        runningCommand = outer;
        if (!current.answered)
            AnswerRecord(current, !handlerAnswers);
    });
}

void NMainFrm::AnswerRecord(CommandRecord& record, bool success, const wxString& text)
{
    record.answered = true;
    WriteCommandResult(record.responseFile, success, text);
}

void NMainFrm::AnswerCommand(bool success, const wxString& text)
{
    if (runningCommand && !runningCommand->answered)
        AnswerRecord(*runningCommand, success, text);
}

void NMainFrm::AnswerPresentationCommand(bool success)
{
    if (!presentationCommand)
        return;
    CommandRecord record = *presentationCommand;
    presentationCommand.reset();
    AnswerRecord(record, success);
}

bool NMainFrm::ConfirmLinkCommand(const CommandRecord& record)
{
    if (!record.fromLink)
        return true;
    wxString question;
    const wxString& word = record.word;
    if (word == "start" || word == "Start")
        question = _("A link asks to start a meeting.");
    else if (word == "screen")
        question = _("A link asks to share your screen with the meeting.");
    else if (word == "snapshot")
        question = _("A link asks to send a picture of your screen to every attendee.");
    else if (word == "whiteboard")
        question = _("A link asks to share the whiteboard with the meeting.");
    else if (word == "open")
        question = wxString::Format(_("A link asks to open \"%s\"."), record.argument);
    else
        return true;
    return AllowLinkAction(question);
}

bool NMainFrm::AllowLinkAction(const wxString& what)
{
    const wxString question = what + "\n" + _("Do you want to allow it?");
    return ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxYES;
}

void NMainFrm::ProcessCommand()
{
    CommandRecord record = pendingCommands.front();
    // A quit or an end does not wait for the user: it answers every open
    // question as Cancel and is carried out once the dialogs have closed and
    // the task that asked has ended; the task, seeing it wait, cancels itself.
    if (IsLeaveCommand(record.word) && WindowHeld()) {
        CancelOpenModalDialogs();
        return;
    }
    pendingCommands.pop_front();
    // A link cannot end a meeting or the program unasked.
    if (record.fromLink && record.word == "End")
        record.word = "end";
    else if (record.fromLink && record.word == "Quit")
        record.word = "quit";
    const wxString& word = record.word;
    const wxString& argument = record.argument;

    wxMenuBar* menuBar = GetMenuBar();
    auto menuCommand = [](int id) { return wxCommandEvent(wxEVT_MENU, id); };
    auto answer = [this, &record](bool success) { AnswerRecord(record, success); };
    auto refuse = [&answer]() { answer(false); };
    // Carries out a command the user may first have to allow; a refusal
    // answers "ERROR".
    auto post = [&](wxCommandEvent event, bool handlerAnswers) {
        if (!ConfirmLinkCommand(record)) {
            refuse();
            return;
        }
        PostCommand(record, event, handlerAnswers);
    };

    if (word == "open") {
        if (argument.empty()) {
            answer(true);
            return;
        }
        wxString extension;
        wxFileName::SplitPath(argument, nullptr, nullptr, &extension);
        extension.MakeLower();
        if ((extension == "nrm" || extension == "xml") && !meetingRunning) {
            if (extension == "nrm") {
                wxCommandEvent open = menuCommand(ID_OPEN_ROOM_FILE);
                open.SetString(argument);
                post(open, true);
            } else {
                // A link's session file asks once it is read: only then is
                // its meeting known.
                answer(JoinSharingSession(argument, record.fromLink));
            }
            return;
        }
        ReportError(_("Couldn't process command."));
        refuse();
    } else if (word == "quit" || word == "Quit") {
        wxCommandEvent exit = menuCommand(ID_EXIT);
        exit.SetInt(word == "Quit" ? 1 : 0);
        post(exit, true);
    } else if (word == "start" || word == "Start") {
        if (!meetingRunning) {
            wxCommandEvent start = menuCommand(ID_START_MEETING);
            start.SetClientData(reinterpret_cast<void*>(1));
            post(start, true);
        } else if (currentMeeting) {
            // Starts nothing: tells where the running meeting is.
            AnswerRecord(record, true, currentMeeting->GetFolderURL());
        } else {
            refuse();
        }
    } else if (word == "end" || word == "End") {
        if (menuBar->IsEnabled(ID_END_MEETING)) {
            wxCommandEvent end = menuCommand(ID_END_MEETING);
            end.SetInt(word == "End" ? 1 : 0);
            post(end, true);
        } else {
            answer(true);
        }
    } else if (word == "whiteboard") {
        if (menuBar->IsEnabled(ID_SHARE_WHITEBOARD)) {
            wxCommandEvent share = menuCommand(ID_SHARE_WHITEBOARD);
            share.SetInt(1);
            post(share, true);
        } else {
            refuse();
        }
    } else if (word == "screen") {
        if (!menuBar->IsEnabled(ID_SHARE_SCREEN)) {
            refuse();
        } else if (menuBar->IsChecked(ID_SHARE_SCREEN)) {
            answer(true);
        } else if (ConfirmLinkCommand(record)) {
            wxCommandEvent share = menuCommand(ID_SHARE_SCREEN);
            share.SetInt(1);
            PostCommand(record, share, true);
            menuBar->Check(ID_SHARE_SCREEN, true);
        } else {
            refuse();
        }
    } else if (word == "snapshot") {
        if (menuBar->IsEnabled(ID_SEND_SCREENSHOT))
            post(menuCommand(ID_SEND_SCREENSHOT), false);
        else
            refuse();
    } else if (word == "presentation") {
        if (meetingRunning) {
            // Answered by the next import; a later "presentation" takes the wait over.
            if (presentationCommand)
                AnswerPresentationCommand(false);
            presentationCommand = record;
            notebook->SetSelection(1);
            ShowMainWindow(true);
        } else {
            refuse();
        }
    } else if (word == "picture" || word == "file" || word == "poll") {
        if (meetingRunning) {
            const int id = word == "picture" ? ID_SHARE_PICTURE : word == "file" ? ID_SEND_FILE : ID_POLL;
            post(menuCommand(id), false);
        } else {
            refuse();
        }
    } else if (word == "hide") {
        // Never produced by the command line, which minimises the window
        // itself; kept so that a forwarded "hide" does what it says.
        ShowMainWindow(false);
    } else {
        ShowMainWindow(true);
    }
}

bool NMainFrm::WriteCommandResult(const wxString& file, bool success, const wxString& text)
{
    if (file.empty())
        return false;
    wxString line = success ? "OK" : "ERROR";
    if (!text.empty())
        line += " " + text;
    wxLogNull quiet;  // a file that cannot be written is answered by the result alone
    wxFileOutputStream stream(file);
    if (!stream.IsOk())
        return false;
    return WriteTextFile(stream, line, wxConvUTF8);
}

void NMainFrm::OnClose(wxCloseEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    bool ended = true;
    if (meetingRunning && currentMeeting)
        ended = EndMeeting(event.CanVeto());
    if (joinedShareFrame) {
        wxCommandEvent closed;
        OnSharingClosed(closed);
    }
    if (ended || !event.CanVeto())
        Destroy();
    else
        event.Veto();
}

void NMainFrm::OnExit(wxCommandEvent& event)
{
    if (meetingRunning && event.GetInt() == 1)
        EndMeeting(false);
    // A close that was neither done nor vetoed (the window was busy) leaves
    // the window open: that is no success.
    const bool closed = Close(false) && wxTheApp->IsScheduledForDestruction(this);
    AnswerCommand(closed);
}
