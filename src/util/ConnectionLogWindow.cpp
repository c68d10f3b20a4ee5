/*
 * Keeps one log window for the program: ShowConnectionLog creates it on first use, and
 * CloseConnectionLog destroys it, so a later show starts afresh. Closing the frame only empties
 * and hides it, which leaves the pointer valid. Each show switches verbose logging on;
 * CloseConnectionLog switches it off.
 */
#include "util/ConnectionLogWindow.h"

#include "util/Log.h"

#include <wx/frame.h>
#include <wx/menu.h>

namespace {
ConnectionLogWindow* g_connectionLog = nullptr;
}

ConnectionLogWindow::ConnectionLogWindow(wxWindow* parent, const wxString& title)
    : wxLogWindow(parent, title, true, false)
{
}

bool ConnectionLogWindow::OnFrameClose(wxFrame* frame)
{
    if (frame) {
        if (wxMenuBar* bar = frame->GetMenuBar())
            bar->Enable(wxID_CLEAR, true);
        wxCommandEvent clear(wxEVT_MENU, wxID_CLEAR);
        clear.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(clear);
    }
    return true;
}

void ShowConnectionLog(const wxString& text, const wxString& title, wxWindow* parent)
{
    if (!g_connectionLog)
        g_connectionLog = new ConnectionLogWindow(parent, title);
    wxLog::SetVerbose(true);
    if (wxFrame* frame = g_connectionLog->GetFrame(); frame && !frame->IsShown())
        frame->Show();
    if (!text.empty()) {
        // The trace goes to the window only; other messages reach both.
        g_connectionLog->PassMessages(false);
        // Without SetVerbose(true) this message would be dropped; the "%s" keeps percent signs in
        // the trace from being read as formats.
        wxLogVerbose("%s", text);
        g_connectionLog->PassMessages(true);
    }
}

void CloseConnectionLog()
{
    if (!g_connectionLog)
        return;
    wxLog::SetVerbose(false);
    wxLog* active = wxLog::SetActiveTarget(nullptr);
    // Usually the log window is the active target itself and must not be deleted twice.
    if (active != g_connectionLog)
        delete active;
    delete g_connectionLog;
    g_connectionLog = nullptr;
}
