#include "sharing/ScreenCaptureThread.h"

#include "sharing/SharingSession.h"

#include <chrono>

wxDEFINE_EVENT(EVT_SHARING_FAILED, wxCommandEvent);

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ScreenCaptureThread::ScreenCaptureThread(SharingSession& session, CaptureControls& controls,
                                         wxEvtHandler* failureTarget)
    : wxThread(wxTHREAD_JOINABLE), session_(session), controls_(controls), failureTarget_(failureTarget)
{
}

void ScreenCaptureThread::Stop()
{
    stopRequested_ = true;
    if (IsRunning() || IsPaused())
        Delete();
    else
        Wait();
}

int ScreenCaptureThread::JpegQuality(int imageQuality)
{
    static const int kQuality[] = {3, 4, 7};
    return (imageQuality >= 0 && imageQuality <= 2) ? kQuality[imageQuality] : kQuality[1];
}

int ScreenCaptureThread::Budget(int refreshRate, int imageQuality)
{
    int budget = refreshRate == 1 ? 20480 : refreshRate == 2 ? 40960 : 0;
    if (imageQuality == 0)
        budget = int(budget * 0.75);
    else if (imageQuality == 2)
        budget = int(budget * 1.5);
    return budget;
}

void ScreenCaptureThread::AdaptRate(int movieSize, int budget, int& divisor, int& streak)
{
    if (movieSize > budget) {
        if (++streak >= kOverBudgetStreak) {
            streak = kOverBudgetStreak;
            if (divisor > 1)
                divisor /= 2;
        }
    } else if (--streak < 0) {
        streak = 0;
        divisor = SharingSession::kTurnsPerCycle;
    }
}

wxThread::ExitCode ScreenCaptureThread::Entry()
{
    int divisor = SharingSession::kTurnsPerCycle;
    int streak = 0;
    int quality = controls_.imageQuality;
    int code = session_.Connect(JpegQuality(quality), SharingSession::kCompressionLevel);
    int64_t t = NowMs();
    bool held = false;
    while (code == 0 && !stopRequested_ && !TestDestroy()) {
        if (controls_.notCapturing) {
            if (!held && observer_)
                observer_(observerData_, CaptureCycleReport{0, 0, divisor, 0, true});
            held = true;
            Sleep(kHeldSleepMs);
            continue;
        }
        held = false;
        const int rate = controls_.refreshRate;
        bool forceFull = false;
        const int newQuality = controls_.imageQuality;
        if (newQuality != quality) {
            quality = newQuality;
            session_.SetQuality(JpegQuality(quality), SharingSession::kCompressionLevel);
            forceFull = true;
        }
        const int budget = Budget(rate, quality);
        int movieSize = 0;
        const int64_t start = NowMs();
        code = session_.RunCycle(divisor, budget, movieSize, forceFull);
        if (code != 0)
            break;
        if (observer_)
            observer_(observerData_, CaptureCycleReport{movieSize, budget, divisor, int(NowMs() - start), false});
        AdaptRate(movieSize, budget, divisor, streak);
        const int64_t elapsed = NowMs() - t;
        if (elapsed < SharingSession::kCycleMs) {
            Sleep(unsigned(SharingSession::kCycleMs - elapsed));
            t = NowMs();
        } else {
            t = NowMs();
        }
    }
    session_.Disconnect();
    if (code != 0) {
        controls_.errorCode = code;
        if (failureTarget_)
            wxQueueEvent(failureTarget_, new wxCommandEvent(EVT_SHARING_FAILED, 0));
    }
    return reinterpret_cast<ExitCode>(static_cast<intptr_t>(code));
}
