// External commands: a second start of the program or a link hands a command
// word to the running window, which carries it out when it is next idle and
// answers in the response file; and the two ways out of the window.
#include "mainframe/MainFrm.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/wfstream.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/ReentryGuard.h"
#include "util/Files.h"
#include "util/Log.h"

using namespace mainframe_ids;

namespace {

// Local time in seconds of the last check that the meeting viewer still runs.
long viewerWatchTime = -1;

}  // namespace

void NMainFrm::SetCommand(const wxString& word, const wxString& argument)
{
    command = word;
    commandArgument = argument;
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
    if ((sharingMode == 1 || sharingMode == 2) && viewerPid != 0) {
        const long now = wxDateTime::Now().GetTicks();
        if (viewerWatchTime == -1) {
            viewerWatchTime = now;
        } else if (now - viewerWatchTime > 1) {
            if (!wxProcess::Exists(static_cast<int>(viewerPid)))
                SetSharingMode(0, true);
            viewerWatchTime = now;
        }
    }
    if (!command.empty())
        ProcessCommand();
    event.Skip();
}

void NMainFrm::PostMenuCommand(wxCommandEvent& event)
{
    commandAwaitsResult = true;
    GetEventHandler()->AddPendingEvent(event);
}

void NMainFrm::ProcessCommand()
{
    const wxString word = command;
    const wxString argument = commandArgument;
    command.clear();
    commandArgument.clear();

    wxMenuBar* menuBar = GetMenuBar();
    auto menuCommand = [](int id) { return wxCommandEvent(wxEVT_MENU, id); };
    auto refuse = [this]() { WriteCommandResult(false, wxString()); };

    if (word == "open") {
        if (argument.empty()) {
            WriteCommandResult(true, wxString());
            return;
        }
        wxString extension;
        wxFileName::SplitPath(argument, nullptr, nullptr, &extension);
        extension.MakeLower();
        if ((extension == "nrm" || extension == "xml") && !meetingRunning) {
            if (extension == "nrm") {
                wxCommandEvent open = menuCommand(ID_OPEN_ROOM_FILE);
                open.SetString(argument);
                PostMenuCommand(open);
            } else {
                JoinSharingSession(argument);
            }
            return;
        }
        ReportError("Couldn't process command.");
        refuse();
    } else if (word == "quit" || word == "Quit") {
        wxCommandEvent exit = menuCommand(ID_EXIT);
        exit.SetInt(word == "Quit" ? 1 : 0);
        PostMenuCommand(exit);
    } else if (word == "start" || word == "Start") {
        if (!meetingRunning) {
            wxCommandEvent start = menuCommand(ID_START_MEETING);
            start.SetClientData(reinterpret_cast<void*>(1));
            PostMenuCommand(start);
        } else {
            // The running meeting's address comes with the meeting record.
            refuse();
        }
    } else if (word == "end" || word == "End") {
        if (menuBar->IsEnabled(ID_END_MEETING)) {
            wxCommandEvent end = menuCommand(ID_END_MEETING);
            end.SetInt(word == "End" ? 1 : 0);
            PostMenuCommand(end);
        } else {
            WriteCommandResult(true, wxString());
        }
    } else if (word == "whiteboard") {
        if (menuBar->IsEnabled(ID_SHARE_WHITEBOARD)) {
            wxCommandEvent share = menuCommand(ID_SHARE_WHITEBOARD);
            share.SetInt(1);
            PostMenuCommand(share);
        } else {
            refuse();
        }
    } else if (word == "screen") {
        if (!menuBar->IsEnabled(ID_SHARE_SCREEN)) {
            refuse();
        } else if (menuBar->IsChecked(ID_SHARE_SCREEN)) {
            WriteCommandResult(true, wxString());
        } else {
            wxCommandEvent share = menuCommand(ID_SHARE_SCREEN);
            share.SetInt(1);
            PostMenuCommand(share);
            menuBar->Check(ID_SHARE_SCREEN, true);
        }
    } else if (word == "snapshot") {
        if (menuBar->IsEnabled(ID_SEND_SCREENSHOT)) {
            wxCommandEvent snapshot = menuCommand(ID_SEND_SCREENSHOT);
            PostMenuCommand(snapshot);
        } else {
            refuse();
        }
    } else if (word == "presentation") {
        if (meetingRunning) {
            commandAwaitsResult = true;
            notebook->SetSelection(1);
            ShowMainWindow(true);
        } else {
            refuse();
        }
    } else if (word == "picture" || word == "file" || word == "poll") {
        if (meetingRunning) {
            const int id = word == "picture" ? ID_SHARE_PICTURE : word == "file" ? ID_SEND_FILE : ID_POLL;
            wxCommandEvent post = menuCommand(id);
            PostMenuCommand(post);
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

bool NMainFrm::WriteCommandResult(bool success, const wxString& text)
{
    const wxString file = GetMainFrameHost().GetResponseFile();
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

bool NMainFrm::JoinSharingSession(const wxString&)
{
    // Sharing into a joined meeting comes with the sharing frame.
    Pending("JoinSharingSession", Guard::None);
    return false;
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
    if (commandAwaitsResult) {
        WriteCommandResult(closed, wxString());
        commandAwaitsResult = false;
    }
}
