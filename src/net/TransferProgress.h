// Progress of a transfer: the record that steers a caller's progress dialog or
// gauge, and the progress function the transfer client hands to libcurl, which
// opens a cancellable "Progress" dialog of its own for a slow request.
#pragma once

class wxGauge;
class wxProgressDialog;

// The shape of a progress function: the byte counts as libcurl reports them.
// Answer 0 to go on, anything else to stop the transfer (libcurl code 42).
using ProgressFunction = int (*)(void* data, double downloadTotal, double downloadDone,
                                 double uploadTotal, double uploadDone);

// Owned by the caller or by the request that made it. GUI thread only when it
// names a dialog, a gauge or a delay.
struct TransferProgress {
    TransferProgress() = default;
    TransferProgress(wxProgressDialog* dialog, wxGauge* gauge, int step, int range, long startTime, int delay);
    // Deletes the dialog when DefaultProgress opened it; a caller's dialog is left alone.
    ~TransferProgress();
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    wxProgressDialog* dialog = nullptr;
    wxGauge* gauge = nullptr;
    int step = -1;          // fixed value to show, or -1
    int range = 0;          // maximum of the dialog or gauge
    long startTime = 0;     // UTC seconds when the request began
    int delay = 0;          // seconds to wait before opening a dialog of its own
    bool ownsDialog = false;
};

// The progress function for a TransferProgress record (data). Moves the
// record's dialog and gauge to its fixed step or to the share done; in delayed
// mode opens its own dialog once the delay has passed. Returns 1 once Cancel
// was pressed in the dialog, else 0. Runs on the thread of the transfer.
int DefaultProgress(void* data, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone);

// The share of the transfer done, as a value between 0 and range cut towards
// zero: by the download when its total is known, else by the upload, else 0.
int ProgressValue(int range, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone);

// The current UTC time in whole seconds, as startTime takes it.
long ProgressNow();
