/*
 * Passes files dropped on the message view to the main window's SendFile, one by one in the order
 * of the event.
 */
#include "mainframe/TextCtrl.h"

#include "mainframe/MainFrm.h"
#include "util/ReentryGuard.h"

wxIMPLEMENT_DYNAMIC_CLASS(NTextCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(NTextCtrl, wxTextCtrl)
    EVT_DROP_FILES(NTextCtrl::OnDropFiles)
wxEND_EVENT_TABLE()

NTextCtrl::NTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style)
{
}

void NTextCtrl::OnDropFiles(wxDropFilesEvent& event)
{
    // If the flag cannot be acquired, the whole drop is ignored, not queued.
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // Null when the control sits in some other top-level window.
    NMainFrm* frame = wxDynamicCast(wxGetTopLevelParent(this), NMainFrm);
    if (!frame)
        return;
    // One refusal does not stop the other files.
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        frame->SendFile(event.GetFiles()[i]);
}
