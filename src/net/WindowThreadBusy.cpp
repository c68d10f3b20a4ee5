#include "net/WindowThreadBusy.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace {

// How often work that holds the window's thread lets the windows paint.
constexpr auto kPaintInterval = std::chrono::milliseconds(100);

// A timer event held back, for the owner it was meant for.
struct HeldTimerEvent {
    wxWeakRef<wxEvtHandler> owner;
    const wxTimer* timer;  // only compared, never reached: it may be gone
    std::unique_ptr<wxEvent> event;
};

// Under wxGTK a timer fires inside YieldFor whatever categories it is given,
// and a progress dialog's own yield lets it fire too: the filter is the one
// place every timer event passes before its handler.
class TimerHoldBack : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (depth == 0 || event.GetEventType() != wxEVT_TIMER || !wxThread::IsMain())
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
    if (counted_)
        ++Filter().depth;
}

WindowThreadBusy::~WindowThreadBusy()
{
    if (counted_ && --Filter().depth == 0)
        Filter().Release();
}

void KeepWindowsPainted()
{
    if (!wxThread::IsMain()) return;
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kPaintInterval) return;
    last = now;
    // The GUI's loop runs while windows are there to paint.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_UI);
}
