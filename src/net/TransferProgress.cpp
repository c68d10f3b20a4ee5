/*
 * Turns libcurl's byte counts into moves of a progress display and hands Cancel back as a non-zero
 * result, which makes libcurl abort. The record picks the mode, tested in this order: a fixed
 * step, the share done at once, or the share after a delay.
 */
#include "net/TransferProgress.h"

#include <algorithm>
#include <ctime>
#include <wx/intl.h>

TransferProgress::TransferProgress(SiteProgress* display_, int step_, int range_, long startTime_, int delay_)
    : display(display_), step(step_), range(range_), startTime(startTime_), delay(delay_)
{
}

long ProgressNow()
{
    return static_cast<long>(std::time(nullptr));
}

int ProgressValue(int range, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone)
{
    double share = 0;
    // A total of 0 is skipped, so nothing divides by it; 50 of 200 bytes with range 100 gives 25.
    if (downloadTotal > 0)
        share = downloadDone / downloadTotal;
    else if (uploadTotal > 0)
        share = uploadDone / uploadTotal;
    return static_cast<int>(share * range);
}

int DefaultProgress(void* data, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone)
{
    auto* record = static_cast<TransferProgress*>(data);
    if (!record)
        return 0;

    bool keepGoing = true;
    // Step 0 is a fixed value too; only a negative step selects the share.
    if (record->step >= 0) {
        if (record->display)
            keepGoing = record->display->Update(record->step);
    } else if (record->delay <= 0 || record->startTime <= 0) {
        if (record->range <= 0)
            return 0;
        const int value = ProgressValue(record->range, downloadTotal, downloadDone, uploadTotal, uploadDone);
        if (record->display)
            keepGoing = record->display->Update(value);
    } else {
        // Whole seconds, strictly more than delay: begun at 100 with delay 3, 103 still waits and
        // 104 goes on.
        if (ProgressNow() - record->startTime <= record->delay)
            return 0;
        if (!record->display) {
            record->range = 100;
            record->ownDisplay = GetSitePrompts().OpenProgress(_("Progress"), _("Connecting..."), 100);
            // Later calls find display set and reuse it; ownDisplay keeps it alive.
            record->display = record->ownDisplay.get();
            // With none opened the transfer goes on, and the next call tries again.
            if (!record->display)
                return 0;
        }
        // At least 1, so that the display shows the transfer has begun even
        // while the totals are still unknown.
        const int value = std::max(1, ProgressValue(record->range, downloadTotal, downloadDone, uploadTotal, uploadDone));
        keepGoing = record->display->Update(value);
    }
    return keepGoing ? 0 : 1;
}
