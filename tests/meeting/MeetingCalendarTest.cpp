// Calendar entries through the real plandrix: what the calendar file holds
// after an add and a remove, read back with python3-icalendar, and what the
// user learns when plandrix fails or is missing.
#include "meeting/NMeetingInfoDlg.h"
#include "support/ErrorCapture.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace testsupport;

namespace {

auto* const gui = AddWxGuiEnvironment();

// Debian's interpreter holds python3-icalendar, whatever python3 PATH names first.
// One line per event: summary | local start | minutes | description, line
// breaks shown as <NL>.
const char kReader[] = R"(
import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for event in calendar.walk('VEVENT'):
    print('%s|%s|%d|%s' % (str(event['SUMMARY']).replace('\n', '<NL>'),
        event.decoded('DTSTART').strftime('%Y-%m-%d %H:%M'),
        event.decoded('DURATION').total_seconds() // 60, str(event['DESCRIPTION']).replace('\n', '<NL>')))
)";

class MeetingCalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        // The folder that holds plandrix goes first, so the dialog finds this one before any other
        // on the PATH.
        env.Set("PATH", RuntimeDir() + ":" + (path ? path : "/usr/bin:/bin"));
        // Sends the calendar file to the temporary folder, so the tests leave the user's own
        // calendar alone.
        env.Set("XDG_DATA_HOME", data.Path());
        room.site.SetSiteUrl("http://example.test/room");
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->id = 4321;
        meeting->scheduled = true;
        // The start is kept as milliseconds since the epoch. The date is built in local time, so
        // the reader shows 14:30 in whatever zone the test runs.
        meeting->start = wxDateTime(6, wxDateTime::May, 2030, 14, 30).GetValue().GetValue();
        // 90 minutes in milliseconds, 5400000; the calendar gets whole minutes.
        meeting->duration = 90 * 60 * 1000;
    }

    // The events of the calendar file as the reader prints them.
    std::string Events()
    {
        WriteBytes(data.File("read.py"), kReader);
        std::string output;
        const std::string calendar = data.Path() + "/plandrix/calendar.ics";
        // A missing or unreadable calendar makes the Python script exit with an error, which fails
        // here with its traceback.
        EXPECT_EQ(RunCommand({"/usr/bin/python3", data.File("read.py"), calendar}, &output), 0) << output;
        return output;
    }

    TempDir data;
    EnvGuard env;
    // The dialog keeps a plain pointer to the room. Members are destroyed in reverse order, so the
    // room must stay declared before meeting to outlive it.
    TestMeetingRoom room;
    std::unique_ptr<NMeetingInfoDlg> meeting;
};

TEST_F(MeetingCalendarTest, AddThenRemoveKeepsTheTextsAsTheyAre)
{
    // Comma, semicolon, line break and backslash all need escaping in iCalendar text, so each one
    // would come back changed if it were written raw or escaped twice.
    meeting->SetMeetingTitle("Plan, \"A\";\nB\\C");
    meeting->SetPhone("+1 555 0100");
    meeting->SetAccessCode("77#");
    meeting->SetDescription("first line\nsecond, line");
    {
        LogCapture log;
        ASSERT_TRUE(meeting->AddToCalendar(true));
    }
    EXPECT_EQ(Events(),
              "Plan, \"A\";<NL>B\\C|2030-05-06 14:30|90|URL for Attendees: http://example.test/room/nlogin.php?id=4321"
              "<NL>Telephone:+1 555 0100<NL>Access Code:77#<NL>Description: first line<NL>second, line\n");

    // A second meeting at another time stays when the first goes.
    auto other = std::make_unique<NMeetingInfoDlg>(nullptr);
    other->SetMeetingTitle("Other");
    // One hour later, 3600 * 1000 ms, which the reader shows as 15:30.
    other->start = meeting->start + 3600 * 1000;
    // One millisecond short of a minute: the duration is cut to whole minutes, not rounded, and
    // reads back as 0.
    other->duration = 59999;
    ASSERT_TRUE(other->AddToCalendar(false));
    // The entry is identified by its start and title, so both must be those it was added with.
    ASSERT_TRUE(meeting->RemoveFromCalendar(meeting->GetStartDateTime(), meeting->GetMeetingTitle(), false));
    // This dialog was given no room, phone, code or description; the labels still appear, with
    // nothing after them.
    EXPECT_EQ(Events(),
              "Other|2030-05-06 15:30|0|URL for Attendees: <NL>Telephone:<NL>Access Code:<NL>Description: \n");
}

TEST_F(MeetingCalendarTest, FailuresAreAlwaysShownAndSuccessOnlyWhenAsked)
{
    meeting->SetMeetingTitle("Review");
    {
        MessageCapture messages;
        // Nothing has been added yet, so the removal fails, and it is reported although the last
        // argument asks for no message.
        EXPECT_FALSE(meeting->RemoveFromCalendar(meeting->GetStartDateTime(), "Review", false));
        EXPECT_TRUE(meeting->AddToCalendar(false));
        EXPECT_TRUE(meeting->AddToCalendar(true));
        EXPECT_TRUE(meeting->RemoveFromCalendar(meeting->GetStartDateTime(), "Review", true));
        // Four calls leave three messages: the silent add is the one missing. The order of the
        // calls is the order of the texts.
        EXPECT_EQ(messages.texts, (std::vector<std::string>{"Couldn't remove 'Review' from the calendar",
                                                            "'Review' has been added to your calendar",
                                                            "'Review' has been removed from your calendar"}));
    }
}

TEST_F(MeetingCalendarTest, WithoutTheCalendarProgramTheAddFailsAtOnce)
{
    // Replaces the PATH of SetUp with one that lacks the program's folder, so plandrix cannot be
    // found.
    env.Set("PATH", "/usr/bin:/bin");
    meeting->SetMeetingTitle("Nowhere");
    MessageCapture messages;
    // The steady clock is not moved by changes of the system time, which could otherwise falsify
    // the measured wait.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(meeting->AddToCalendar(true));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20)) << "never waits for the time limit";
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Couldn't add 'Nowhere' to the calendar"}));
}

TEST_F(MeetingCalendarTest, PlandrixRefusesBadInputAndLeavesAForeignFileAlone)
{
    const std::string plandrix = RuntimeDir() + "/plandrix";
    const std::string calendar = data.Path() + "/plandrix/calendar.ics";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // As the cases show, 1 stands for arguments that are refused and 2 for an entry that is
        // not there; a foreign calendar file gives 3 below.
        int exitCode;
    };
    // The cases share one calendar and depend on their order. The first removal must run before
    // the add to find nothing. The title "T" then misses the stored "t", which shows that case
    // counts, and the last removal succeeds only because the entry is still there.
    const Case cases[] = {
        {"no command", {}, 1},
        {"unknown command", {"list", "2030-01-01 10:00", "t"}, 1},
        {"start without time", {"add", "2030-01-01", "10", "t", "n"}, 1},
        {"month 13", {"add", "2030-13-01 10:00", "10", "t", "n"}, 1},
        {"minutes not a number", {"add", "2030-01-01 10:00", "-5", "t", "n"}, 1},
        {"remove with too many arguments", {"remove", "2030-01-01 10:00", "t", "x"}, 1},
        {"remove of a missing entry", {"remove", "2030-01-01 10:00", "t"}, 2},
        {"add", {"add", "2030-01-01 10:00", "10", "t", "n"}, 0},
        {"remove of another title", {"remove", "2030-01-01 10:00", "T"}, 2},
        {"remove", {"remove", "2030-01-01 10:00", "t"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{plandrix};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunCommand(argv), c.exitCode);
    }
    // A file that is not a calendar is neither extended nor replaced.
    const std::string foreign = "BEGIN:VCARD\r\nFN:Someone\r\nEND:VCARD\r\n";
    // Takes the place of the calendar left by the cases above, at the path where plandrix looks
    // for it.
    ASSERT_TRUE(WriteBytes(calendar, foreign));
    EXPECT_EQ(RunCommand({plandrix, "add", "2030-01-01 10:00", "10", "t", "n"}), 3);
    // The exit code alone would not show a file that was rewritten before the refusal, so the
    // bytes are compared as well.
    EXPECT_EQ(ReadBytes(calendar), foreign);
}

}  // namespace
