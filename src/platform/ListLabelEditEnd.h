// Ends the in-place label editor of a list control where it is safe to end.
// The toolkit's list destroys its editor from inside the editor's own loss of
// the keyboard; GTK sends that loss while it walks the window's widgets
// (making them insensitive under a modal progress display, for one) and goes
// on to use the destroyed editor. GUI thread only.
#pragma once

#include <wx/eventfilter.h>

class wxListCtrl;
class wxTextCtrl;

// While it exists, an editor open on the list ends before any command acts
// (a menu entry, tool, accelerator, button, page change or a window's close),
// keeping what was typed as the list does when it loses the keyboard, so that
// the command sees the new label. When the editor loses the keyboard for any
// other reason it ends once that change is complete, never inside it, unless
// the keyboard has come back to it by then. The list must outlive this object.
class ListLabelEditEnd : public wxEventFilter {
public:
    explicit ListLabelEditEnd(wxListCtrl* list);
    ~ListLabelEditEnd() override;
    ListLabelEditEnd(const ListLabelEditEnd&) = delete;
    ListLabelEditEnd& operator=(const ListLabelEditEnd&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    int EndAfterFocusChange(wxTextCtrl* editor);

    wxListCtrl* list_;
};
