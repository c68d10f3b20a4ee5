/*
 * Runs a sharing frame against a local site whose folders the tests read back. SetUp starts the
 * site, lays out the meeting folder, starts the desk, posts the meeting's start and only then
 * creates the frame; a test calls Init itself before it shares. What the frame posts to its parent
 * is counted by ParentRecorder, while Events, Movies and Movie read what reached the site's disk.
 * TearDown removes the windows first, then the event context, and last waits for the server
 * processes.
 */
#include "SharedFrmFixture.h"

#include "meeting/MeetingEventBodiless.h"
#include "util/ProgramEvents.h"
#include "support/WxGuiTest.h"

#include <algorithm>
#include <filesystem>

using namespace testsupport;
namespace fs = std::filesystem;

namespace sharingtest {

ParentRecorder::ParentRecorder() : wxFrame(nullptr, wxID_ANY, "parent")
{
    Bind(EVT_SHARING_STARTED, [this](wxCommandEvent&) { ++started; });
    Bind(EVT_SHARING_PAUSED, [this](wxCommandEvent&) { ++paused; });
    Bind(EVT_SHARING_CLOSED, [this](wxCommandEvent&) { ++closed; });
}

void SharedFrmSessionTest::SetUpTestSuite()
{
    UrlTransfer::GlobalInit("quorvex-test");
}

void SharedFrmSessionTest::TearDownTestSuite()
{
    UrlTransfer::GlobalCleanup();
}

void SharedFrmSessionTest::SetUp()
{
    TestSite::Options options;
    options.ftp = false;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    fs::create_directories(site.Path("room/mt1/evt"));
    ASSERT_TRUE(site.WriteStub("room/mt1"));
    ASSERT_TRUE(WriteBytes(site.Path("room/mt1/nmhost.php"), "<?php $hostId='42'; $keyCode='1'; ?>"));
    ASSERT_TRUE(StartDesk()) << desk.error;
    // Must come before the Send below, which posts as the sender set here; 42 is the host id
    // written to nmhost.php.
    UseSender("42");
    StartMeetingEvent meeting;
    ASSERT_TRUE(meeting.Send("", "", "")) << meeting.GetLastReply();

    parent = new ParentRecorder;
    frame = new NSharedFrm(parent);
}

void SharedFrmSessionTest::Init(const std::string& script, const std::string& sender)
{
    SharingSessionInfo info;
    info.title = "Weekly";
    info.meetingId = "mt1";
    info.meetingFolderUrl = wxString::FromUTF8(site.Url("room/mt1"));
    info.uploadScript = wxString::FromUTF8(script.empty() ? site.StubName() + "?s=nuploadfile" : script);
    info.eventFolder = "evt";
    info.framesFolder = "nframes";
    info.recording = true;
    ASSERT_TRUE(frame->InitSharing(info, wxString::FromUTF8(sender)));
}

void SharedFrmSessionTest::TearDown()
{
    // Null when an ASSERT in SetUp returned before the windows were made.
    if (parent)
        parent->Destroy();  // the sharing frame goes with it
    // Destroy only queues the parent for deletion; handling events here lets it go while the site
    // and desk still exist.
    RunPendingEvents();
    SetEventContext(nullptr, "", "", "");
    SharingDesk::WaitForNone("Tessrel");
}

void SharedFrmSessionTest::UseSender(const std::string& id)
{
    SetEventContext(&http, wxString::FromUTF8(id),
                    wxString::FromUTF8(site.Url("room/mt1/" + site.StubName() + "?s=npostevent")), "evt");
}

std::vector<std::string> SharedFrmSessionTest::Events() const
{
    const std::string list = ReadBytes(site.Path("room/mt1/evt/nevents.xml"));
    std::vector<std::string> types;
    size_t at = 0;
    const std::string key = "type=\"";
    while ((at = list.find(key, at)) != std::string::npos) {
        at += key.size();
        const std::string type = list.substr(at, list.find('"', at) - at);
        // SetUp posts a StartMeeting before each test, so that type is dropped from the list.
        if (type != "StartMeeting")
            types.push_back(type);
    }
    return types;
}

void SharedFrmSessionTest::ExpectMenus(bool start, bool pause, bool resolution)
{
    EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_START), start);
    EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_PAUSE), pause);
    EXPECT_EQ(frame->GetMenu().IsEnabled(ID_SHARE_RESOLUTION), resolution);
}

std::vector<std::string> SharedFrmSessionTest::Movies() const
{
    std::vector<std::string> names;
    const fs::path folder = site.Path("room/mt1/evt/nframes");
    // The folder may not exist yet, and directory_iterator would throw; the list is then empty.
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name[0] != '.' && e.path().extension() == ".swf")  // not the script's file in the making
                names.push_back(name);
        }
    // Directory order is unspecified. Callers take the entries past a remembered count as the new
    // movies, which needs a stable order by name.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SharedFrmSessionTest::Movie(const std::string& name) const
{
    return ReadBytes(site.Path("room/mt1/evt/nframes/" + name));
}

}  // namespace sharingtest
