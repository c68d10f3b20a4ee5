/*
 * Sets up the surroundings a sharing test needs and takes them down again. Both ways of starting
 * settle the display name first and then meet in Prepare, which enters the working folder, sets
 * the environment and chooses the port. These are settings of the whole test process, so child
 * processes inherit them and the process searches compare against the current DISPLAY.
 */
#include "SharingDesk.h"

#include "platform/ProcessList.h"
#include "sharing/ServerControl.h"

#include <chrono>
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace sharingtest {

bool WaitFor(const std::function<bool()>& done, int seconds)
{
    // Twenty tries a second: 2 seconds give 40 tries, then one last question after the final
    // sleep. With 0 seconds the condition is still asked once.
    for (int i = 0; i < seconds * 20; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

SharingDesk::~SharingDesk()
{
    // Members are destroyed only after this body, so DISPLAY still names the desk's display for
    // the search and the wait, and the process has left the working folder before that folder's
    // object goes.
    if (IsServerRunning() || !Processes("Tessrel").empty())
        KillServer();
    WaitForNone("Tessrel");
    if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << oldCwd_;
}

bool SharingDesk::Start(const std::string& screen, int wantedPort, bool recorder)
{
    if (!xvfb.Start(screen, false)) {
        error = xvfb.Error();
        return false;
    }
    display_ = xvfb.Name();
    return Prepare(wantedPort, recorder);
}

bool SharingDesk::StartOn(const std::string& display, int wantedPort, bool recorder)
{
    display_ = display;
    return Prepare(wantedPort, recorder);
}

bool SharingDesk::Prepare(int wantedPort, bool recorder)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
        error = "no working folder";
        return false;
    }
    // Kept before the folder changes; an empty value tells the destructor there is nowhere to go
    // back to.
    oldCwd_ = cwd;
    if (chdir(work.Path().c_str()) != 0) {
        error = "cannot enter " + work.Path();
        return false;
    }
    const char* path = getenv("PATH");
    std::string searchPath = RuntimeDir() + ":" + (path ? path : "/usr/bin:/bin");
    if (recorder) {
        // Goes in front of the run-time folder, so a search for Tessrel meets the recorder first.
        // The recorder starts the real program by its full path and so cannot find itself again.
        searchPath = BinaryDir() + "/tests/tessrel-recorder:" + searchPath;
        recordFile = work.File("recorded");
        commandFile = work.File("commands");
        env_.Set("QUORVEX_TESSREL_RECORD", recordFile);
        env_.Set("QUORVEX_TESSREL_COMMANDS", commandFile);
        env_.Set("QUORVEX_REAL_TESSREL", RuntimeDir() + "/Tessrel");
    }
    env_.Set("PATH", searchPath);
    env_.Set("DISPLAY", Display());
    env_.Set("XDG_RUNTIME_DIR", runtime.Path());
    port = wantedPort > 0 ? wantedPort : FreeLoopbackPort();
    SetServerPort(port);
    return true;
}

std::vector<int> SharingDesk::Processes(const std::string& name)
{
    const char* ours = getenv("DISPLAY");
    std::vector<int> found;
    for (int pid : ProcessList::Ids()) {
        std::string exe, display;
        // The display names must be equal as text, so ":5" does not match ":5.0"; without a
        // DISPLAY of our own nothing matches.
        if (ProcessList::ExecutableName(pid, exe) && exe == name &&
            ProcessList::EnvironmentValue(pid, "DISPLAY", display) && ours && display == ours)
            found.push_back(pid);
    }
    return found;
}

std::vector<int> SharingDesk::Children(int pid)
{
    std::vector<int> children;
    for (int id : ProcessList::Ids()) {
        std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks.
        const size_t close = line.rfind(')');
        // Reading starts after the last parenthesis, as the name may hold one too: "42 (a) b) S 7"
        // leaves " S 7", state S and parent 7.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        int ppid = 0;
        if (rest >> state >> ppid && ppid == pid)
            children.push_back(id);
    }
    return children;
}

bool SharingDesk::WaitForNone(const std::string& name, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (Processes(name).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int SharingDesk::Run(const std::vector<std::string>& argv, std::string* output) const
{
    return RunCommand(argv, output);  // DISPLAY is set for the desk
}

std::vector<std::string> SharingDesk::Commands() const
{
    std::vector<std::string> lines;
    std::istringstream text(ReadBytes(commandFile));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

bool SharingDesk::PointerAt(int& x, int& y) const
{
    std::string out;
    if (Run({"xdotool", "getmouselocation"}, &out) != 0)
        return false;
    // Both numbers must be read: "x:512 y:384 screen:0" gives 2. On false, x may already have
    // changed.
    return sscanf(out.c_str(), "x:%d y:%d", &x, &y) == 2;
}

}  // namespace sharingtest
