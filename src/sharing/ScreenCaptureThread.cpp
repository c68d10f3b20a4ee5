/*
 * Runs screen sharing on a joinable thread: Entry connects the session, then runs one cycle after
 * another until it is stopped or a code other than 0 ends the loop. Each turn reads the hold, rate
 * and quality anew from the shared controls, and the movie size of a cycle sets the divisor of the
 * next. The program's own windows are watched and left out; when the watch is lost, sharing ends.
 * Stop has to be called from another thread, as it waits for this one.
 */
#include "sharing/ScreenCaptureThread.h"

#include "platform/OwnWindowWatch.h"
#include "sharing/SharingSession.h"
#include "util/Log.h"

#include <chrono>
#include <vector>

wxDEFINE_EVENT(EVT_SHARING_FAILED, wxCommandEvent);

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ScreenCaptureThread::ScreenCaptureThread(SharingSession& session, CaptureControls& controls, const OwnWindows& own,
                                         wxEvtHandler* failureTarget)
    : wxThread(wxTHREAD_JOINABLE), session_(session), controls_(controls), own_(own), failureTarget_(failureTarget)
{
}

void ScreenCaptureThread::Stop()
{
    // Raised first, so that a sleeping thread wakes at once. Delete then asks a live thread to end
    // and waits for it; one that has ended by itself only needs joining.
    wake_.Raise();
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
    // Rate 1 at quality 0 gives 15360, rate 2 at quality 2 gives 61440; a rate other than 1 or 2
    // gives 0 at any quality.
    int budget = refreshRate == 1 ? 20480 : refreshRate == 2 ? 40960 : 0;
    if (imageQuality == 0)
        budget = int(budget * 0.75);
    else if (imageQuality == 2)
        budget = int(budget * 1.5);
    return budget;
}

void ScreenCaptureThread::AdaptRate(int movieSize, int budget, int& divisor, int& streak)
{
    // Once the streak reaches kOverBudgetStreak, each oversized cycle halves the divisor, down to
    // 1. Cycles within budget count the streak back down, and only one that finds it at 0 restores
    // the full divisor. The cap on the streak keeps that way back short.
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

void ScreenCaptureThread::ReportHold(bool& held, int divisor)
{
    // Reported once per hold; the next capturing turn clears the flag.
    if (!held && observer_)
        observer_(observerData_, CaptureCycleReport{0, 0, divisor, 0, true});
    held = true;
}

wxThread::ExitCode ScreenCaptureThread::Entry()
{
    session_.SetWakeSignal(&wake_);
    // The program's windows are left out of what is sent, never waited for:
    // the rest of the area keeps flowing while a menu or dialog is open.
    // Where they cannot be watched, nothing is sent at all.
    OwnWindowWatch watch(own_);
    const auto leftOut = [&] {
        std::vector<OwnWindowRect> rects = watch.Collect();
        // Asked after Collect, so that a watch lost while collecting is noticed; the whole area is
        // then left out.
        if (!watch.IsOpen())
            rects = {OwnWindowWatch::kEverywhere};
        return rects;
    };
    const auto watching = [&] {
        if (watch.IsOpen())
            return true;
        Log("Couldn't watch the program's windows on display '%s': screen sharing stopped, so that they are not "
            "sent",
            wxString::FromUTF8(own_.display));
        return false;
    };
    int divisor = SharingSession::kTurnsPerCycle;
    int streak = 0;
    int quality = controls_.imageQuality;
    // Without a watch no connection is opened.
    int code = watching() ? session_.Connect(JpegQuality(quality), SharingSession::kCompressionLevel) : kWatchFailed;
    int64_t t = NowMs();
    bool held = false;
    while (code == 0 && !Stopping()) {
        ++controls_.turns;
        if (controls_.notCapturing) {
            ReportHold(held, divisor);
            // What the windows did while nothing was sent is of no use later.
            watch.Collect();
            wake_.Sleep(kHeldSleepMs);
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
        code = session_.RunCycle(divisor, budget, movieSize, forceFull, leftOut);
        if (Stopping()) {
            // Whatever the cycle met, it was cut short on purpose.
            code = 0;
            break;
        }
        if (code == 0 && !watching())
            code = kWatchFailed;
        if (code != 0)
            break;
        if (observer_) {
            const SharingSession::CycleTimes& times = session_.LastTimes();
            observer_(observerData_,
                      CaptureCycleReport{movieSize, budget, divisor, int(NowMs() - start), false,
                                         int(session_.LastMask().Parts().size()), times.wait, times.turns,
                                         times.movie, times.upload});
        }
        AdaptRate(movieSize, budget, divisor, streak);
        // Measured since the last pause ended, so the work counts towards kCycleMs and a longer
        // cycle is followed by no pause.
        const int64_t elapsed = NowMs() - t;
        if (elapsed < SharingSession::kCycleMs)
            wake_.Sleep(int(SharingSession::kCycleMs - elapsed));
        t = NowMs();
    }
    if (Stopping())
        code = 0;
    session_.Disconnect();
    session_.SetWakeSignal(nullptr);
    if (code != 0) {
        // Stored before the event is queued, so that its handler finds the code.
        controls_.errorCode = code;
        if (failureTarget_)
            wxQueueEvent(failureTarget_, new wxCommandEvent(EVT_SHARING_FAILED, 0));
    }
    return reinterpret_cast<ExitCode>(static_cast<intptr_t>(code));
}
