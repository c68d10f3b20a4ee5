// The desk of the screen-sharing tests: a private X display (or the test
// program's own), a working folder for the server's settings file, a private
// run-time folder, and the VNC server program Tessrel found on the path,
// listening on a free port. The server is killed and waited for when the desk
// goes.
#pragma once

#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <functional>
#include <string>
#include <vector>

namespace sharingtest {

// Asks done every 50 ms until it holds or the seconds pass; its last answer.
bool WaitFor(const std::function<bool()>& done, int seconds);

class SharingDesk {
public:
    SharingDesk() = default;
    ~SharingDesk();
    SharingDesk(const SharingDesk&) = delete;
    SharingDesk& operator=(const SharingDesk&) = delete;

    // Starts the display ("1024x768x24"); port 0 picks a free one. With
    // recorder, the stand-in that records the settings file and the commands
    // comes first.
    bool Start(const std::string& screen, int port = 0, bool recorder = false);
    // The same on a display that runs already (":5"), such as the one the
    // test program's windows are on.
    bool StartOn(const std::string& display, int port = 0, bool recorder = false);

    // Process ids of running processes with that executable name on our
    // display (other test programs on the machine have displays of their own).
    static std::vector<int> Processes(const std::string& name);
    // The children of a process.
    static std::vector<int> Children(int pid);
    // Waits until no process of that name runs.
    static bool WaitForNone(const std::string& name, int seconds = 20);

    // Runs a program on the desk's display; its exit code.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr) const;
    // The pointer's place on the display.
    bool PointerAt(int& x, int& y) const;

    // The switches of every Tessrel command the recorder saw, one line each
    // ("-sharerect 10,20,410,320").
    std::vector<std::string> Commands() const;

    const std::string& Display() const { return display_; }
    int port = 0;
    testsupport::TempDir work;     // the working folder
    testsupport::TempDir runtime;  // XDG_RUNTIME_DIR
    std::string recordFile;        // what the recorder saw at server starts
    std::string commandFile;       // the commands it passed on
    std::string error;

private:
    bool Prepare(int wantedPort, bool recorder);

    testsupport::VirtualDisplay xvfb;
    std::string display_;
    testsupport::EnvGuard env_;
    std::string oldCwd_;
};

}  // namespace sharingtest
