// Work that holds the window's thread (a request, a wait between the requests
// of one operation, an operation's progress display): the windows go on
// painting meanwhile, but nothing else runs inside it, so that nothing starts
// a second request or command in the middle of the first.
#pragma once

class wxEvtHandler;

// Marks such work for its lifetime. Queued calls (CallAfter, events queued
// from other threads or posted by windows) stay in their queues, and timer
// events that come due are held back; once the outermost mark ends, the queued
// ones run in their order and each held timer's event follows in its owner's
// queue (one per timer). Input outside a dialog that opens meanwhile waits as
// the toolkit keeps it during a paint-only yield, or is refused by that
// dialog's modality. Nests; does nothing on other threads.
class WindowThreadBusy {
public:
    WindowThreadBusy();
    ~WindowThreadBusy();
    WindowThreadBusy(const WindowThreadBusy&) = delete;
    WindowThreadBusy& operator=(const WindowThreadBusy&) = delete;

private:
    bool counted_;
};

// Lifts the marks above for its lifetime: for a question of the work that is
// asked before the work has changed anything, during which queued calls (a
// quit, the session's end) run as in any question and may cancel the work.
// The marks hold again when it ends. GUI thread only; nests.
class WindowThreadFree {
public:
    WindowThreadFree();
    ~WindowThreadFree();
    WindowThreadFree(const WindowThreadFree&) = delete;
    WindowThreadFree& operator=(const WindowThreadFree&) = delete;

private:
    int lifted_ = 0;
};

// Lets the windows paint, at most every 100 ms: only paint and layout events
// are handled, never input, a timer or a queued call. For the progress of a
// request already marked busy. Does nothing off the window's thread or inside
// another yield.
void KeepWindowsPainted();

// The same at once, marked busy for its length: for a step between requests
// that must show what changed (a label, a hidden window) before the next.
// withInput lets the user's input through too: for a modal dialog that runs
// the work itself and offers its own Stop, whose modality keeps input from
// every other window.
void LetWindowsPaint(bool withInput = false);

// Runs the events queued to handler until now, in their order, and nothing
// queued to anyone else: for a step that ends through a window's own notices
// (a frame told to end that tells its owner it has). Does nothing inside a
// yield. GUI thread only.
void RunQueuedEvents(wxEvtHandler& handler);

// Waits the time given with the windows painted and everything else held
// back as above, in short sleeps. GUI thread only.
void PauseWithWindowsPainted(int milliseconds);
