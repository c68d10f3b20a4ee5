// Where a window that opens during an operation goes: on the operation's
// progress display. A dialog without an owner is kept by the window manager
// above every window of the program, and a display with one is still above
// what opens over another window; a question, login or report that opens
// meanwhile must sit on the display to be seen and answered.
#pragma once

class wxWindow;

// Marks a window as an operation's progress display for the object's
// lifetime; the newest mark counts. GUI thread only.
class OperationDisplayMark {
public:
    explicit OperationDisplayMark(wxWindow* display);
    ~OperationDisplayMark();
    OperationDisplayMark(const OperationDisplayMark&) = delete;
    OperationDisplayMark& operator=(const OperationDisplayMark&) = delete;

private:
    wxWindow* display_;
};

// The window a modal dialog that opens now belongs on: the newest operation
// display shown on screen, else preferred (which may be null). Not for a
// window that outlives the operation: it would close with the display. GUI
// thread only.
wxWindow* PromptParent(wxWindow* preferred);

// The owner an operation's progress display opens over: the program's main
// window while the screen shows it, else none. GUI thread only.
wxWindow* OperationDisplayOwner();
