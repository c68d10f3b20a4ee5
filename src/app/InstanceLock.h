// Single instance per user: the copy that runs holds an advisory lock on a file
// beside its command socket, in the user's private run-time folder. The lock
// goes with the process, so a copy that crashed or is being ended by the
// system never keeps the next start out, and copies of other users or other
// run-time folders never meet it.
#pragma once

#include <wx/string.h>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Outcome {
        Acquired,      // this copy holds the lock (also when it already did)
        HeldElsewhere, // another copy of this user runs
        Unavailable,   // no lock file could be had; error says why
    };

    // Takes the lock without waiting.
    Outcome TryAcquire(wxString* error = nullptr);
    bool Held() const { return fd_ >= 0; }
    // Gives the lock up and removes its file (also done by the destructor;
    // the process's end gives the lock up but leaves the file).
    void Release();

private:
    int fd_ = -1;
    wxString path_;
};

// Path of the lock file: beside the command socket, "<socket>.lock".
bool GetInstanceLockPath(wxString& path, wxString* error);
