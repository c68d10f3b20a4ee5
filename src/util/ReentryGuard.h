// Guard over a window's busy flag: a handler that finds the flag set does
// nothing, so no command starts inside another one's modal loop.
#pragma once

class ReentryGuard {
public:
    // Takes the flag when it is clear; Acquired() tells whether it did.
    explicit ReentryGuard(bool& flag) : flag_(flag), acquired_(!flag)
    {
        if (acquired_)
            flag_ = true;
    }
    ~ReentryGuard()
    {
        if (acquired_)
            flag_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool Acquired() const { return acquired_; }

private:
    bool& flag_;
    bool acquired_;
};
