#include "net/TransferProgress.h"

#include <algorithm>
#include <ctime>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/progdlg.h>

TransferProgress::TransferProgress(wxProgressDialog* dialog_, wxGauge* gauge_, int step_, int range_,
                                   long startTime_, int delay_)
    : dialog(dialog_), gauge(gauge_), step(step_), range(range_), startTime(startTime_), delay(delay_)
{
}

TransferProgress::~TransferProgress()
{
    if (ownsDialog && dialog) {
        delete dialog;
        dialog = nullptr;
    }
}

long ProgressNow()
{
    return static_cast<long>(std::time(nullptr));
}

int ProgressValue(int range, double downloadTotal, double downloadDone, double uploadTotal, double uploadDone)
{
    double share = 0;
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
    if (record->step >= 0) {
        if (record->dialog)
            keepGoing = record->dialog->Update(record->step, wxEmptyString);
        if (record->gauge)
            record->gauge->SetValue(record->step);
    } else if (record->delay <= 0 || record->startTime <= 0) {
        if (record->range <= 0)
            return 0;
        const int value = ProgressValue(record->range, downloadTotal, downloadDone, uploadTotal, uploadDone);
        if (record->dialog)
            keepGoing = record->dialog->Update(value, wxEmptyString);
        if (record->gauge)
            record->gauge->SetValue(value);
    } else {
        if (ProgressNow() - record->startTime <= record->delay)
            return 0;
        if (!record->dialog) {
            record->range = 100;
            record->dialog = new wxProgressDialog(_("Progress"), _("Connecting..."), 100, nullptr,
                                                  wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
            record->ownsDialog = true;
        }
        // At least 1, so that the dialog shows the transfer has begun even
        // while the totals are still unknown.
        const int value = std::max(1, ProgressValue(record->range, downloadTotal, downloadDone, uploadTotal, uploadDone));
        keepGoing = record->dialog->Update(value, wxEmptyString);
    }
    return keepGoing ? 0 : 1;
}
