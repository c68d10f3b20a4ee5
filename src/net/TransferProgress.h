// Progress of a transfer: the record that steers a caller's progress display,
// and the progress function the transfer client hands to libcurl, which opens
// a cancellable "Progress" display of its own for a slow request.
#pragma once

#include "net/SitePrompts.h"

#include <memory>

// The shape of a progress function: the byte counts as libcurl reports them.
// Answer 0 to go on, anything else to stop the transfer (kTransferCancelled).
using ProgressFunction = int (*)(void* data, double downloadTotal, double downloadDone,
                                 double uploadTotal, double uploadDone);

// Owned by the caller or by the request that made it. GUI thread only when it
// names a display or a delay.
struct TransferProgress {
    TransferProgress() = default;
    TransferProgress(SiteProgress* display, int step, int range, long startTime, int delay);
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    SiteProgress* display = nullptr;  // the caller's, or ownDisplay's
    int step = -1;          // fixed value to show, or -1
    int range = 0;          // maximum of the display
    long startTime = 0;     // UTC seconds when the request began
    int delay = 0;          // seconds to wait before opening a display of its own
    // The display DefaultProgress opened; it closes with the record.
    std::unique_ptr<SiteProgress> ownDisplay;
};

// The progress function for a TransferProgress record (data). Moves the
// record's display to its fixed step or to the share done; in delayed mode
// opens its own display (GetSitePrompts) once the delay has passed. Returns 1
// once Cancel was pressed, else 0. Runs on the thread of the transfer.
int DefaultProgress(void* data, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone);

// The share of the transfer done, as a value between 0 and range cut towards
// zero: by the download when its total is known, else by the upload, else 0.
int ProgressValue(int range, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone);

// The current UTC time in whole seconds, as startTime takes it.
long ProgressNow();
