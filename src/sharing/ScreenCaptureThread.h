// The capture thread of a sharing frame: connects the session's RFB client to
// the local VNC server and runs capture cycles, each uploading one movie,
// until its owner stops it or a cycle fails. It reads the frame's settings
// from a record of atomics and reports a failure only by posting
// EVT_SHARING_FAILED with the error code stored in that record.
#pragma once

#include "sharing/engine/WakeSignal.h"

#include <atomic>
#include <wx/event.h>
#include <wx/thread.h>

class SharingSession;

wxDECLARE_EVENT(EVT_SHARING_FAILED, wxCommandEvent);

// The values the GUI thread and the capture thread share, each read and
// written whole. The sharing frame owns the record.
struct CaptureControls {
    std::atomic<int> refreshRate{1};   // 0 low, 1 medium, 2 high
    std::atomic<int> imageQuality{1};  // 0 low, 1 medium, 2 high
    std::atomic<bool> notCapturing{false};
    std::atomic<int> errorCode{0};
    // The program's own menus, dialogs and tips that are open. While any is,
    // the capture holds with its connection closed, so that nothing of them
    // reaches a movie; a cycle during which one opened is thrown away, and
    // the capture starts on a fresh connection with the whole area once
    // none is open. GUI thread: WindowOpened before the window shows,
    // WindowClosed once it is gone.
    std::atomic<int> openWindows{0};
    std::atomic<unsigned> windowsOpened{0};
    void WindowOpened()
    {
        ++windowsOpened;
        ++openWindows;
    }
    void WindowClosed()
    {
        if (openWindows.load() > 0)
            --openWindows;
    }
    // Turns the capture loop began (cycles and held sleeps), for watching it.
    std::atomic<unsigned> turns{0};
};

// Holds the capture while a window of the program is open in its scope.
class CaptureWindowHold {
public:
    explicit CaptureWindowHold(CaptureControls& controls) : controls_(controls) { controls_.WindowOpened(); }
    ~CaptureWindowHold() { controls_.WindowClosed(); }
    CaptureWindowHold(const CaptureWindowHold&) = delete;
    CaptureWindowHold& operator=(const CaptureWindowHold&) = delete;

private:
    CaptureControls& controls_;
};

// One cycle's record, for watching the capture (tests, benchmarks).
struct CaptureCycleReport {
    int movieSize = 0;
    int budget = 0;
    int divisor = 0;
    int cycleMs = 0;    // how long the cycle itself took, without the pause after it
    bool held = false;  // no cycle: the capture is held from now on, until released
};

class ScreenCaptureThread : public wxThread {
public:
    static constexpr int kHeldSleepMs = 300;
    static constexpr int kOverBudgetStreak = 3;

    // The session, the controls and the failure target (may be null) must
    // outlive the thread. Joinable: the owner stops it with Stop.
    ScreenCaptureThread(SharingSession& session, CaptureControls& controls, wxEvtHandler* failureTarget);
    ~ScreenCaptureThread() override = default;

    // Asks the loop to end and waits for the thread, which ends whatever it
    // waits for: a server that does not answer holds nothing up. Owner's
    // thread only; a thread that has already ended is only joined.
    void Stop();

    // Called on the capture thread after every cycle that ran, and once when
    // a hold begins (tests).
    void SetCycleObserver(void (*observer)(void* data, const CaptureCycleReport& report), void* data)
    {
        observer_ = observer;
        observerData_ = data;
    }

    static int JpegQuality(int imageQuality);
    // The byte budget of a cycle: by refresh rate, scaled by image quality.
    static int Budget(int refreshRate, int imageQuality);
    // The next request divisor and over-budget streak after a movie.
    static void AdaptRate(int movieSize, int budget, int& divisor, int& streak);

protected:
    ExitCode Entry() override;

private:
    bool Stopping() { return wake_.IsRaised() || TestDestroy(); }
    // Tells the observer, once per hold, that the capture holds.
    void ReportHold(bool& held, int divisor);

    SharingSession& session_;
    CaptureControls& controls_;
    wxEvtHandler* failureTarget_;
    WakeSignal wake_;
    void (*observer_)(void*, const CaptureCycleReport&) = nullptr;
    void* observerData_ = nullptr;
};
