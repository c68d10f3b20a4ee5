// The capture thread of a sharing frame: connects the session's RFB client to
// the local VNC server and runs capture cycles, each handing one movie to
// the session's spool (which posts it whatever the site does), until its
// owner stops it or a cycle fails; a stop keeps the movie of the cycle it
// cut short. It reads the frame's settings
// from a record of atomics and reports a failure only by posting
// EVT_SHARING_FAILED with the error code stored in that record.
#pragma once

#include "platform/OwnWindowWatch.h"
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
    // Turns the capture loop began (cycles and paused sleeps), for watching it.
    std::atomic<unsigned> turns{0};
};

// One cycle's record, for watching the capture (tests, benchmarks).
struct CaptureCycleReport {
    int movieSize = 0;
    int budget = 0;
    int divisor = 0;
    int cycleMs = 0;    // how long the cycle itself took, without the pause after it
    bool held = false;  // no cycle: the capture is paused from now on, until resumed
    int leftOut = 0;    // the parts of the area the movie leaves out
    // Where the cycle's time went (SharingSession::CycleTimes).
    int waitMs = 0;
    int turnsMs = 0;
    int movieMs = 0;
    int uploadMs = 0;
};

class ScreenCaptureThread : public wxThread {
public:
    static constexpr int kHeldSleepMs = 300;
    static constexpr int kOverBudgetStreak = 3;

    // The error code of a capture that cannot leave the program's windows out;
    // apart from every code of an upload (DataUploader), which a cycle returns.
    static constexpr int kWatchFailed = 20;

    // The session, the controls and the failure target (may be null) must
    // outlive the thread. The program's windows that own names are left out
    // of every movie wherever they open, the kept one's pixels (the ring, the
    // strokes) are shown; no movie is sent while they cannot be watched.
    // Joinable: the owner stops it with Stop.
    ScreenCaptureThread(SharingSession& session, CaptureControls& controls, const OwnWindows& own,
                        wxEvtHandler* failureTarget);
    ~ScreenCaptureThread() override = default;

    // Asks the loop to end and waits for the thread, which ends whatever it
    // waits for: a server that does not answer holds nothing up. Owner's
    // thread only; a thread that has already ended is only joined.
    void Stop();

    // Called on the capture thread after every cycle that ran, and once when
    // a pause begins (tests).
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
    // Tells the observer, once per pause, that the capture is paused.
    void ReportHold(bool& held, int divisor);

    SharingSession& session_;
    CaptureControls& controls_;
    const OwnWindows own_;
    wxEvtHandler* failureTarget_;
    WakeSignal wake_;
    void (*observer_)(void*, const CaptureCycleReport&) = nullptr;
    void* observerData_ = nullptr;
};
