// Ends a list's label editor before commands and after focus changes.
#include "platform/ListLabelEditEnd.h"

#include <wx/bookctrl.h>
#include <wx/listctrl.h>

ListLabelEditEnd::ListLabelEditEnd(wxListCtrl* list) : list_(list)
{
    wxEvtHandler::AddFilter(this);
}

ListLabelEditEnd::~ListLabelEditEnd()
{
    wxEvtHandler::RemoveFilter(this);
}

int ListLabelEditEnd::FilterEvent(wxEvent& event)
{
    wxTextCtrl* editor = list_->GetEditControl();
    if (!editor)
        return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (event.GetEventObject() == editor)
        return type == wxEVT_KILL_FOCUS ? EndAfterFocusChange(editor) : Event_Skip;
    if (type == wxEVT_MENU || type == wxEVT_BUTTON || type == wxEVT_BOOKCTRL_PAGE_CHANGING ||
        type == wxEVT_CLOSE_WINDOW)
        list_->EndEditLabel(false);
    return Event_Skip;
}

int ListLabelEditEnd::EndAfterFocusChange(wxTextCtrl* editor)
{
    // The list's own handler never sees this loss: it would destroy the
    // editor now. A call queued on the list goes with the list.
    wxListCtrl* list = list_;
    list->CallAfter([list, editor] {
        if (list->GetEditControl() == editor && wxWindow::FindFocus() != editor)
            list->EndEditLabel(false);
    });
    return Event_Processed;
}
