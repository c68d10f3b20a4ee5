// Waiting for a program started with RunProgram to end while the windows go
// on painting: the wait ends as the program ends, not at the next look some
// time later. GUI thread only.
#pragma once

class ProcessWatch {
public:
    // Watches the child process pid. Made right after RunProgram, before the
    // windows' events are handled again, so that the child cannot have been
    // waited for and its id reused.
    explicit ProcessWatch(long pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // True while the process runs.
    bool Running() const;
    // Waits up to milliseconds for the process to end, letting the windows
    // paint at least every tenth of a second (nothing queued, no timer and no
    // input runs meanwhile); true once it has ended.
    bool WaitForEnd(int milliseconds);

private:
    long pid_;
    // Readable once the process has ended; -1 where the system gives none,
    // and the process is then looked at every tenth of a second.
    int handle_ = -1;
};
