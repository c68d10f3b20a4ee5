// The room check on a room published on the test site, in FTP and script
// mode, as host and as visitor; delays and failures come from the site's
// router, so that a slow machine can only make a figure larger.
#include "RoomSiteFixture.h"

#include "meeting/MeetingHost.h"
#include "room/NRoomCheckDlg.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <wx/listctrl.h>

namespace roomtest {
namespace {

namespace fs = std::filesystem;
using testsupport::AddWxGuiEnvironment;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

auto* const gui = AddWxGuiEnvironment();

// The event goes to the button and, as a command event, on up to its parents, so the dialog's
// handler has run when this returns. A missing control ends only this helper, not the calling
// test.
void PressButton(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// One row of the result list; status is the row's image index, compared with the dialog's Status
// constants.
struct Line {
    std::string text;
    int status;
};

// Publish sets up the site, the room and the dialog; a test then calls RunTests and reads the rows
// back through Lines. The dialog belongs to the fixture, which destroys it in TearDown unless a
// test has set the pointer to null.
class RoomCheckTest : public RoomSiteFixture {
protected:
    // A room as publishing leaves it: the folder with host file, stub, default
    // page and meetings folder, and the viewer in the version folder.
    void Publish(bool ftp, bool asHost)
    {
        testsupport::TestSiteOptions options;
        // The tests' delays and failures are made by the site's router, so it has to be switched
        // on before the site starts.
        options.routed = true;
        options.ftp = ftp;
        StartSite(options);
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        ASSERT_TRUE(WriteBytes(RoomPath("index.html"), "<html>room</html>"));
        fs::create_directories(RoomPath("nmeetings"));
        // A copy of the program's own movie, so the size of the local file is also the size of the
        // download; the delay in the slow test is worked out from it.
        ASSERT_TRUE(WriteBytes(site.Path(Narrow(GetMeetingHost().GetVersionText()) + "/dravo.swf"), ReadBytes(ProgramMovie())));
        if (ftp)
            UseFtp();
        else
            UseScripts();
        room->LoginAsHost = asHost;
        dialog = new NRoomCheckDlg(nullptr);
        dialog->Show();
    }
    void TearDown() override
    {
        // Before the base TearDown, so the dialog is gone before the fixture it was run against.
        if (dialog) dialog->Destroy();
        RoomSiteFixture::TearDown();
    }
    // The viewer of the program folder, which the fixture made the working folder.
    static std::string ProgramMovie() { return Narrow(wxGetCwd()) + "/dravo.swf"; }
    wxListCtrl* Results() const { return static_cast<wxListCtrl*>(dialog->FindWindow(10802)); }
    std::vector<Line> Lines() const
    {
        std::vector<Line> lines;
        wxListCtrl* list = Results();
        for (long i = 0; i < list->GetItemCount(); ++i) {
            wxListItem item;
            item.SetId(i);
            // GetItem fills in only what the mask names; without it the text and the image would
            // not be fetched.
            item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
            list->GetItem(item);
            lines.push_back({Narrow(item.GetText()), item.GetImage()});
        }
        return lines;
    }
    // Nothing the check made stays on the site.
    void ExpectSiteClean()
    {
        // Walks the whole site and not just the room, since the check also works outside the room
        // folder. A name counts when it begins with "check" and ends in ".txt", or when it ends in
        // ".tmp".
        for (const auto& entry : fs::recursive_directory_iterator(site.Root())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.rfind("check", 0) == 0 && entry.path().extension() == ".txt") << entry.path();
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
        // The folder itself must remain: is_empty throws if it is gone.
        EXPECT_TRUE(fs::is_empty(RoomPath("nmeetings"))) << "the test meeting stayed";
    }
    static std::string Texts(const std::vector<Line>& lines)
    {
        std::string all;
        for (const auto& line : lines) all += line.text + " [" + std::to_string(line.status) + "]\n";
        return all;
    }

    NRoomCheckDlg* dialog = nullptr;
};

TEST_F(RoomCheckTest, HealthyRoomPassesEveryTestAndLeavesNothingBehind)
{
    // Only the beginnings are compared, because measured figures follow in some rows. A host gets
    // 12 rows over FTP and 10 in script mode; a visitor gets 6, without FTP rows even when the
    // room uses FTP.
    const struct {
        bool ftp;
        bool host;
        std::vector<std::string> starts;
    } cases[] = {
        {true, true, {"FTP server log in OK", "FTP folder check OK", "Meeting room URL OK", "PHP server OK",
                      "HTTP request latency is", "PHP request latency is", "Download speed is",
                      "Meeting creation OK", "Upload speed for large files is", "Upload speed for small files is",
                      "Meeting deletion OK", "Meeting Room Check completed successfully"}},
        {false, true, {"Meeting room URL OK", "PHP server OK", "HTTP request latency is", "PHP request latency is",
                       "Download speed is", "Meeting creation OK", "Upload speed for large files is",
                       "Upload speed for small files is", "Meeting deletion OK",
                       "Meeting Room Check completed successfully"}},
        {true, false, {"Meeting room URL OK", "PHP server OK", "HTTP request latency is", "PHP request latency is",
                       "Download speed is", "Meeting Room Check completed successfully"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ftp ? "FTP" : "script") + (c.host ? " host" : " visitor"));
        // GoogleTest calls SetUp once for the whole test, so each case ends the previous fixture
        // state and builds a new one. The calls stay paired, as the framework's own TearDown
        // closes the last.
        TearDown();
        SetUp();
        Publish(c.ftp, c.host);
        dialog->RunTests(*room);
        const auto lines = Lines();
        // Fatal, because the loop below indexes starts by the row number.
        ASSERT_EQ(lines.size(), c.starts.size()) << Texts(lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text.rfind(c.starts[i], 0), 0u) << Texts(lines);
            // Timed lines may warn on a loaded machine; none may fail.
            EXPECT_NE(lines[i].status, NRoomCheckDlg::StatusError) << Texts(lines);
        }
        EXPECT_FALSE(dialog->IsRunning());
        ExpectSiteClean();
        dialog->Destroy();
        // The next TearDown would otherwise destroy the same dialog a second time.
        dialog = nullptr;
        site.Stop();
    }
}

TEST_F(RoomCheckTest, SlowRequestsGiveTheLatencyAndDownloadWarnings)
{
    // A visitor in script mode gets 6 rows: row 2 is the HTTP latency, row 4 the download speed
    // and row 5 the closing line.
    Publish(false, false);
    // 10 requests of at least 301 ms average above 300 ms.
    ASSERT_TRUE(site.DelayPaths("=/room1/", 301));
    // Each download waits long enough that 3 of them stay under 100 kbps.
    const auto movieBytes = ReadBytes(ProgramMovie()).size();
    // Speed is bytes * 8 / ms, so waiting bytes * 8 / 100 ms alone caps it at 100 kbps, and the
    // extra 50 ms push it below. For 40000 bytes the wait is 3250 ms, which gives at most 98 kbps.
    ASSERT_TRUE(site.DelayPaths("dravo.swf", static_cast<int>(movieBytes * 8 / 100 + 50)));
    dialog->RunTests(*room);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u) << Texts(lines);
    EXPECT_EQ(lines[2].status, NRoomCheckDlg::StatusWarning) << Texts(lines);
    EXPECT_NE(lines[2].text.find(" ms (desired: <300 ms)"), std::string::npos) << lines[2].text;
    // The figure starts right after the prefix, and stoi stops at the space before "ms".
    EXPECT_GE(std::stoi(lines[2].text.substr(std::string("HTTP request latency is ").size())), 301);
    EXPECT_EQ(lines[4].status, NRoomCheckDlg::StatusWarning) << Texts(lines);
    EXPECT_NE(lines[4].text.find(" kbps (desired: >100 kbps)"), std::string::npos) << lines[4].text;
    // Warnings are no errors.
    EXPECT_EQ(lines[5].text, "Meeting Room Check completed successfully");
}

TEST_F(RoomCheckTest, FailingPhpEndsTheRunWithTheErrorLine)
{
    // Over FTP a host's run starts with two FTP rows, so the PHP row is row 3. The run ends there,
    // before a meeting is created.
    Publish(true, true);
    ASSERT_TRUE(site.FailPaths("nscript"));
    dialog->RunTests(*room);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u) << Texts(lines);
    EXPECT_EQ(lines[2].text, "Meeting room URL OK");
    EXPECT_EQ(lines[3].status, NRoomCheckDlg::StatusError) << Texts(lines);
    // The row first shows what is being checked; the result must have replaced that text.
    EXPECT_EQ(lines[3].text.rfind("Checking PHP server...", 0), std::string::npos) << "the line is finished";
    EXPECT_EQ(lines[4].text, "Meeting Room Check completed with error");
    EXPECT_EQ(lines[4].status, NRoomCheckDlg::StatusError);
    ExpectSiteClean();
}

TEST_F(RoomCheckTest, CloseDuringTheUploadTestStillDeletesTheTestMeeting)
{
    Publish(false, true);
    // The uploads wait, so that the line stays current while the dialog
    // takes its Close between them (no timer runs inside the check); Close
    // is pressed as the upload line shows.
    ASSERT_TRUE(site.DelayPaths("nscript", 100));
    // Keeps the handler to a single press, as later rows arrive through the same event.
    bool closed = false;
    // Bound before RunTests, which inserts the rows while it runs. The press therefore happens
    // inside the running check, and Skip lets other handlers see the event as well.
    Results()->Bind(wxEVT_LIST_INSERT_ITEM, [&](wxListEvent& event) {
        event.Skip();
        if (closed || Results()->GetItemText(event.GetIndex()) != "Checking upload speed for large files...") return;
        closed = true;
        PressButton(dialog, 10805);
    });
    dialog->RunTests(*room);
    ASSERT_TRUE(closed);
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    // An aborted run has no closing "completed" row, but it must still get as far as deleting its
    // meeting.
    EXPECT_EQ(lines.back().text, "Meeting deletion OK") << Texts(lines);
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_FALSE(dialog->IsShown()) << "closed at the abort end";
    ExpectSiteClean();
}

TEST_F(RoomCheckTest, NoRoomSelectedStartsNothing)
{
    // Publish isn't called, so no site is started and no room is handed over; the button is the
    // only way in here.
    dialog = new NRoomCheckDlg(nullptr);
    // Must exist before the press, since the message box opens inside it and would otherwise wait
    // for a user.
    MessageBoxAnswers boxes({wxID_OK});
    PressButton(dialog, 10804);
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0], "Invalid meeting room.");
    EXPECT_EQ(Results()->GetItemCount(), 0);
}

TEST(RoomCheckSpeed, KilobitsPerSecondWithZeroTimeAsOneMillisecond)
{
    const struct {
        long long bytes;
        long ms;
        // Bits per millisecond equal kilobits per second: 1200 * 8 / 24 = 400 and 40000 * 8 / 6400
        // = 50. With 0 ms taken as 1, 307200 * 8 / 1 = 2457600, so there is no division by zero.
        long kbps;
    } cases[] = {{1200, 24, 400}, {1200, 120, 80}, {307200, 0, 2457600}, {40000, 6400, 50}};
    for (const auto& c : cases) EXPECT_EQ(CheckSpeedKbps(c.bytes, c.ms), c.kbps) << c.bytes << " / " << c.ms;
}

}  // namespace
}  // namespace roomtest
