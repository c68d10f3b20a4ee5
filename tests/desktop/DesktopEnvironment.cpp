/*
 * Prepares what the desktop tests share for a whole run: a virtual X display, an ALSA default
 * device that writes to a file, and a started wxWidgets with an active event loop. Registration
 * happens during static initialisation; gtest then calls SetUp before the first test and TearDown
 * after the last. The display name and output path are empty until SetUp has filled them.
 */
#include "DesktopEnvironment.h"

#include "util/Log.h"
#include "support/VirtualDisplay.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

using namespace testsupport;

namespace desktoptest {
namespace {

std::string display;
std::string alsaOutput;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(HaveProgram("Xvfb")) << "Xvfb is missing";
        ASSERT_TRUE(HaveProgram("openbox")) << "openbox is missing";
        ASSERT_TRUE(screen_.Start("1024x768x24", true)) << screen_.Error();
        display = screen_.Name();
        // Both variables must be set before wxEntryStart, which connects to the display.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);

        // ALSA reads only this file: the default device writes to a file.
        alsaOutput = dir_.File("alsa-out.raw");
        std::string config = dir_.File("asound.conf");
        WriteBytes(config, "pcm.!default {\n type file\n slave { pcm { type null } }\n file \"" + alsaOutput +
                               "\"\n format \"raw\"\n}\n");
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

        static char name[] = "desktop_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // wxEntryCleanup deletes this object, so nothing here does.
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // Lets WaitFor run the toolkit's pending work (windows mapping, children ending).
        loop_ = std::make_unique<wxGUIEventLoop>();
        wxEventLoopBase::SetActive(loop_.get());
    }

    void TearDown() override
    {
        // Taken out of use before it is destroyed, so that wxWidgets keeps no pointer to a dead
        // loop.
        wxEventLoopBase::SetActive(nullptr);
        loop_.reset();
        wxEntryCleanup();
        // Comes last, as the toolkit is connected to this display until its cleanup.
        screen_.Stop();
    }

private:
    TempDir dir_;
    std::unique_ptr<wxGUIEventLoop> loop_;
    VirtualDisplay screen_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

std::string DisplayName()
{
    return display;
}

std::string AlsaOutputPath()
{
    return alsaOutput;
}

// Checks the condition before the clock, so one that already holds succeeds even with a zero
// timeout.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // With true, a call from inside another Yield returns quietly instead of asserting.
        if (wxTheApp)
            wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool ProcessEnded(long pid)
{
    std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    // The program name stands in parentheses and may itself contain one, so the last is searched.
    // In "12 (a) b) Z 1" the state is two characters after it; Z is a process that ended but
    // wasn't yet waited for.
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

Capture::Capture()
{
    SetLogFile(dir_.File("dravo.log"));
    previous_ = wxLog::SetActiveTarget(this);
}

Capture::~Capture()
{
    // Puts the former target back before this object is gone, or later messages would reach a
    // destroyed one.
    wxLog::SetActiveTarget(previous_);
    SetLogFile("");
}

std::vector<std::string> Capture::LogLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(dir_.File("dravo.log"));
    std::string line;
    // Cuts the first 18 characters; a line no longer than that becomes an empty entry, so the line
    // count stays right.
    while (std::getline(in, line))
        lines.push_back(line.size() > 18 ? line.substr(18) : std::string());
    return lines;
}

void Capture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Other levels are dropped, not passed on to the previous target.
    if (level == wxLOG_Error)
        errors.push_back(std::string(msg.utf8_str()));
}

}  // namespace desktoptest
