// A one-way signal from the owner of a worker thread to the worker's waits:
// once raised, every sleep and socket wait that watches it ends at once, so
// that stopping the capture never waits for a server that does not answer.
#pragma once

#include <atomic>

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread. The signal stays raised for the object's life.
    void Raise();
    bool IsRaised() const { return raised_.load(); }
    // A descriptor that polls readable once the signal is raised; -1 when the
    // system gave none (waits then end only at their time).
    int Handle() const { return handle_; }
    // Sleeps for milliseconds or until the signal is raised; false when raised.
    bool Sleep(int milliseconds) const;

private:
    std::atomic<bool> raised_{false};
    int handle_ = -1;
};

// Sleeps for milliseconds; a signal, when given, ends the sleep once raised.
// False when the signal is raised. Any thread.
bool SleepUnlessWoken(const WakeSignal* wake, int milliseconds);
