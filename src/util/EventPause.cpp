/*
 * Alternates event handling with 20 ms sleeps until the end time, so handlers run during the pause
 * and it can overrun.
 */
#include "util/EventPause.h"

#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

void PauseWithEvents(int milliseconds)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(20);
    }
}
