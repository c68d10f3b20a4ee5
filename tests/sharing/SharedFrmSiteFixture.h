// A sharing frame against a real session: Tessrel and x11vnc on a private
// Xvfb display, the meeting's event script and upload script under php -S;
// the frame itself on the test program's display, its parent a stand-in for
// the main window. Header-only, for the sharing frame's test programs.
#pragma once

#include "FrameSettings.h"
#include "SharingDesk.h"

#include "meeting/EventPostQueue.h"
#include "meeting/MeetingEventBodiless.h"
#include "net/UrlTransfer.h"
#include "sharing/SharedFrm.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"
#include "util/ProgramEvents.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace sharingtest {

// The main window's stand-in: counts what the frame posts to it.
class ParentRecorder : public wxFrame {
public:
    ParentRecorder() : wxFrame(nullptr, wxID_ANY, "parent")
    {
        Bind(EVT_SHARING_STARTED, [this](wxCommandEvent&) { ++started; });
        Bind(EVT_SHARING_PAUSED, [this](wxCommandEvent&) { ++paused; });
        Bind(EVT_SHARING_CLOSED, [this](wxCommandEvent&) { ++closed; });
        Bind(EVT_REMOTE_CONTROL_REQUEST, [this](wxCommandEvent&) { ++remoteRequests; });
    }
    int started = 0, paused = 0, closed = 0, remoteRequests = 0;
};

class SharedFrmSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        testsupport::TestSite::Options options;
        options.ftp = false;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        std::filesystem::create_directories(site.Path("room/mt1/evt"));
        ASSERT_TRUE(site.WriteStub("room/mt1"));
        ASSERT_TRUE(
            testsupport::WriteBytes(site.Path("room/mt1/nmhost.php"), testsupport::MeetingHostScript("42")));
        ASSERT_TRUE(StartDesk()) << desk.error;
        UseSender("42");
        StartMeetingEvent meeting;
        ASSERT_TRUE(meeting.Send("", "", "")) << meeting.GetLastReply();

        parent = new ParentRecorder;
        frame = new NSharedFrm(parent);
        HideHint(*frame);
    }

    // Starts the desk; by default a display of its own.
    virtual bool StartDesk() { return desk.Start("1280x1024x24", 0, recordServer); }

    // The session's upload goes to script (relative to the meeting's folder)
    // as sender.
    void Init(const std::string& script = "", const std::string& sender = "42",
              const SharingSessionInfo& base = SharingSessionInfo())
    {
        SharingSessionInfo info = base;
        info.title = "Weekly";
        info.meetingId = "mt1";
        info.meetingFolderUrl = wxString::FromUTF8(site.Url("room/mt1"));
        info.uploadScript = wxString::FromUTF8(
            script.empty() ? site.StubName() + "?s=nuploadfile&key=" + testsupport::kTestMeetingKey : script);
        info.eventFolder = "evt";
        info.framesFolder = "nframes";
        info.recording = true;
        ASSERT_TRUE(frame->InitSharing(info, wxString::FromUTF8(sender)));
    }

    void TearDown() override
    {
        if (parent)
            parent->Destroy();  // the sharing frame goes with it
        testsupport::RunPendingEvents();
        SetEventContext(nullptr, "", "", "");
        SharingDesk::WaitForNone("Tessrel");
    }

    void UseSender(const std::string& id)
    {
        SetEventContext(&http, wxString::FromUTF8(id),
                        wxString::FromUTF8(site.Url("room/mt1/" + site.StubName() + "?s=npostevent")), "evt",
                        testsupport::kTestMeetingKey);
    }

    // The meeting's event list as the site keeps it once the posts made so far have gone.
    std::string EventList() const
    {
        EventPostQueue::Get().WaitUntilIdle();
        return testsupport::ReadBytes(site.Path("room/mt1/evt/nevents.xml"));
    }
    // The posts made so far have gone and what their outcome sets off has run
    // (a report, a message box, a refused start undone).
    static void Posted()
    {
        EventPostQueue::Get().WaitUntilIdle();
        testsupport::RunPendingEvents();
    }

    // The event types in the meeting's list, in order.
    std::vector<std::string> Events() const
    {
        const std::string list = EventList();
        std::vector<std::string> types;
        size_t at = 0;
        const std::string key = "type=\"";
        while ((at = list.find(key, at)) != std::string::npos) {
            at += key.size();
            const std::string type = list.substr(at, list.find('"', at) - at);
            if (type != "StartMeeting")
                types.push_back(type);
        }
        return types;
    }

    void ExpectMenus(bool start, bool pause, bool resolution)
    {
        EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_START), start);
        EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_PAUSE), pause);
        EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_RESOLUTION), resolution);
    }

    // The uploaded movies' names in upload order, and one movie's bytes.
    std::vector<std::string> Movies() const
    {
        std::vector<std::string> names;
        const std::filesystem::path folder = site.Path("room/mt1/evt/nframes");
        if (std::filesystem::exists(folder))
            for (const auto& e : std::filesystem::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (name[0] != '.' && e.path().extension() == ".swf")  // not the script's file in the making
                    names.push_back(name);
            }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Movie(const std::string& name) const
    {
        return testsupport::ReadBytes(site.Path("room/mt1/evt/nframes/" + name));
    }

    // Set before SetUp: the desk records each server start's settings.
    bool recordServer = false;
    testsupport::TestSite site;
    SharingDesk desk;
    UrlTransfer http;
    ParentRecorder* parent = nullptr;
    NSharedFrm* frame = nullptr;
};

}  // namespace sharingtest
