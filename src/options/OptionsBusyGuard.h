// Holds OptionsBusy for one handler of the options dialog, so that the login
// test and the audio-service requests never start inside one another's modal
// loops. GUI thread only.
#pragma once

#include "options/OptionsDlg.h"

class OptionsBusyGuard {
public:
    OptionsBusyGuard() : acquired_(!OptionsBusy) { OptionsBusy = true; }
    ~OptionsBusyGuard()
    {
        if (acquired_)
            OptionsBusy = false;
    }
    OptionsBusyGuard(const OptionsBusyGuard&) = delete;
    OptionsBusyGuard& operator=(const OptionsBusyGuard&) = delete;
    // False when another handler holds the flag: this one must do nothing.
    bool Acquired() const { return acquired_; }

private:
    bool acquired_;
};
