// Work that holds the window's thread (a request, a wait for the post queue):
// the windows go on painting meanwhile, but no timer's handler runs inside it,
// so that nothing starts a second request in the middle of the first.
#pragma once

// Marks such work for its lifetime. Timer events that come due meanwhile are
// held back and queued to their owners, in their order, once the outermost
// mark ends (one per timer). Nests; does nothing on other threads.
class WindowThreadBusy {
public:
    WindowThreadBusy();
    ~WindowThreadBusy();
    WindowThreadBusy(const WindowThreadBusy&) = delete;
    WindowThreadBusy& operator=(const WindowThreadBusy&) = delete;

private:
    bool counted_;
};

// Lets the windows paint, at most every 100 ms: only paint and layout events
// are handled, never input; timers wait while a WindowThreadBusy marks the
// work. Does nothing off the window's thread or inside another yield.
void KeepWindowsPainted();
