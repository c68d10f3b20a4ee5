#include "util/WindowThreadBusy.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {

// How often work that holds the window's thread lets the windows paint.
constexpr auto kPaintInterval = std::chrono::milliseconds(100);
// The step of a pause with the windows painted.
constexpr int kPauseStepMs = 20;
// While queued calls wait, the toolkit's idle handler of a dialog's own loop
// (a question during the work) finds them pending each round and never goes
// to sleep; a short rest each round keeps that loop from taking a whole core.
constexpr int kHeldIdleRestMs = 10;

// A timer event held back, for the owner it was meant for.
struct HeldTimerEvent {
    wxWeakRef<wxEvtHandler> owner;
    const wxTimer* timer;  // only compared, never reached: it may be gone
    std::unique_ptr<wxEvent> event;
};

// Queued calls stay in their queues while the toolkit's processing of them is
// suspended. Timers are not queued: under wxGTK a timer fires inside YieldFor
// whatever categories it is given, and a progress dialog's own yield lets it
// fire too, so the filter is the one place every timer event passes before its
// handler.
class TimerHoldBack : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (depth == 0 || !wxThread::IsMain())
            return Event_Skip;
        if (event.GetEventType() == wxEVT_IDLE) {
            RestWhileCallsWait(event);
            return Event_Skip;
        }
        if (event.GetEventType() != wxEVT_TIMER)
            return Event_Skip;
        auto& timerEvent = static_cast<wxTimerEvent&>(event);
        const wxTimer* timer = &timerEvent.GetTimer();
        wxEvtHandler* owner = timerEvent.GetTimer().GetOwner();
        if (!owner)
            return Event_Skip;
        // A periodic timer that fired again still runs its handler once.
        const bool known = std::any_of(held.begin(), held.end(),
                                       [timer](const HeldTimerEvent& h) { return h.timer == timer; });
        if (!known)
            held.push_back({owner, timer, std::unique_ptr<wxEvent>(event.Clone())});
        return Event_Ignore;
    }

    // Hands the held events to their owners' queues, in their order.
    void Release()
    {
        std::vector<HeldTimerEvent> waiting;
        waiting.swap(held);
        for (HeldTimerEvent& h : waiting) {
            if (wxEvtHandler* owner = h.owner.get())
                owner->QueueEvent(h.event.release());
        }
    }

    int depth = 0;
    std::vector<HeldTimerEvent> held;

private:
    static void RestWhileCallsWait(const wxEvent& idle)
    {
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (idle.GetEventObject() == wxTheApp && loop && !loop->IsYielding() && wxTheApp->HasPendingEvents())
            wxMilliSleep(kHeldIdleRestMs);
    }
};

TimerHoldBack& Filter()
{
    // Added once and never removed: the toolkit keeps a pointer to it until
    // the program ends.
    static TimerHoldBack* filter = [] {
        auto* made = new TimerHoldBack;
        wxEvtHandler::AddFilter(made);
        return made;
    }();
    return *filter;
}

}  // namespace

WindowThreadBusy::WindowThreadBusy() : counted_(wxTheApp && wxThread::IsMain())
{
    if (counted_ && Filter().depth++ == 0)
        wxTheApp->SuspendProcessingOfPendingEvents();
}

WindowThreadBusy::~WindowThreadBusy()
{
    if (!counted_ || --Filter().depth != 0)
        return;
    Filter().Release();
    wxTheApp->ResumeProcessingOfPendingEvents();
    // What waited runs when the loop next looks, even if nothing else wakes it.
    wxWakeUpIdle();
}

WindowThreadFree::WindowThreadFree()
{
    if (!wxTheApp || !wxThread::IsMain() || Filter().depth == 0)
        return;
    lifted_ = Filter().depth;
    Filter().depth = 0;
    Filter().Release();
    wxTheApp->ResumeProcessingOfPendingEvents();
    wxWakeUpIdle();
}

WindowThreadFree::~WindowThreadFree()
{
    if (lifted_ == 0)
        return;
    if (Filter().depth == 0)
        wxTheApp->SuspendProcessingOfPendingEvents();
    Filter().depth += lifted_;
}

void KeepWindowsPainted()
{
    if (!wxThread::IsMain()) return;
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kPaintInterval) return;
    last = now;
    LetWindowsPaint();
}

void LetWindowsPaint(bool withInput)
{
    if (!wxThread::IsMain()) return;
    WindowThreadBusy busy;
    // The GUI's loop runs while windows are there to paint.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && !loop->IsYielding())
        loop->YieldFor(withInput ? wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT : wxEVT_CATEGORY_UI);
}

void RunQueuedEvents(wxEvtHandler& handler)
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!wxThread::IsMain() || (loop && loop->IsYielding())) return;
    // The toolkit hands out one queued event a call and must not be asked for
    // one from an empty queue: the mark at the end keeps it from being empty.
    bool reached = false;
    handler.CallAfter([&reached] { reached = true; });
    wxWeakRef<wxEvtHandler> alive(&handler);
    while (!reached && alive) alive->ProcessPendingEvents();
}

void PauseWithWindowsPainted(int milliseconds)
{
    WindowThreadBusy busy;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        LetWindowsPaint();
        wxMilliSleep(kPauseStepMs);
    }
}
