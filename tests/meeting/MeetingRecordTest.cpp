// The meeting record without a site: derived names, texts, the copy of
// settings, the stored password, and the two files it writes and reads
// (nmeeting.xml checked against its schema, the session file).
#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SessionFile.h"
#include "net/PasswordObscuring.h"
#include "platform/SecureRandom.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <set>

using namespace testsupport;

namespace {

// The call runs during static initialisation, before the tests in this file start. No test reads
// the pointer; the variable only gives the call a place at namespace scope.
auto* const gui = AddWxGuiEnvironment();

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// The id must be set before SetFolderFromId, which derives the folder from it: id 22 gives
// "nmeetings/mt16". Tests that pass a room declare it before the meeting, so it is destroyed after
// the meeting that points to it.
std::unique_ptr<NMeetingInfoDlg> NewMeeting(MeetingRoom* room = nullptr, int id = 7)
{
    auto meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
    meeting->room = room;
    meeting->id = id;
    meeting->SetFolderFromId();
    return meeting;
}

// Milliseconds of a UTC date.
int64_t UtcMillis(int year, int month, int day, int hour, int minute)
{
    // Value initialisation clears the seconds and the daylight saving flag, which are not set
    // below. The year field counts from 1900 and the month field from 0, hence the subtractions.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm takes the fields as UTC, so the result doesn't depend on the time zone of the
    // machine. The cast comes before the multiplication so that the product is formed in 64 bits.
    return int64_t(timegm(&tm)) * 1000;
}

// The event folder's part after the sum is the name-based (SHA-1) UUID of
// the password, checked against Python's uuid5: a scan over the sums finds nothing.
TEST(MeetingNames, PasswordFileAndEventFolderFollowTheWeightedSum)
{
    struct Case {
        std::wstring password;
        int32_t sum;
        const char* eventFolder;
        const char* passwordFile;
    };
    // The sum adds each UTF-16 unit times its position counted from 1, in 32 bits. It doesn't
    // identify a password: "ca" gives 99 + 2 * 97 = 293 just as "ab" does, so both share
    // pas293.php and only the part after the sum tells their event folders apart. The empty
    // password gets plain "evt" without a sum, yet its file is still pas0.php.
    const Case cases[] = {
        {L"", 0, "evt", "pas0.php"},
        {L"a", 97, "evt97_a8c12eca1abf511aa9e1a529521aaa5f", "pas97.php"},
        {L"ab", 97 + 2 * 98, "evt293_514175f38f015504a6c5166fd2756262", "pas293.php"},
        // A character beyond the basic plane counts as its two surrogates.
        {L"\U0001F600", 0xD83D + 2 * 0xDE00, "evt169021_7bf309eac8a45c72bac62f617160874a", "pas169021.php"},
        // 300 x U+FFFF: 65535 * 45150 wraps past 2^31 into a negative number.
        {std::wstring(300, L'\xFFFF'), -1336062046, "evt-1336062046_15fdbfe839fd55c1ba1352f4857ccbc0", "pas-1336062046.php"},
    };
    for (const Case& c : cases) {
        const wxString password(c.password);
        EXPECT_EQ(WeightedCharacterSum(password), c.sum) << c.eventFolder;
        EXPECT_EQ(Narrow(GetEventFolderName(password)), c.eventFolder);
        EXPECT_EQ(Narrow(GetPasswordFileName(password)), c.passwordFile);
        const std::string file = c.passwordFile;
        // The old name differs in the extension alone: cutting "php" and adding "inf" turns
        // pas293.php into pas293.inf, and the sign of a negative sum stays.
        EXPECT_EQ(Narrow(GetOldPasswordFileName(password)), file.substr(0, file.size() - 3) + "inf");
    }
}

TEST(MeetingNames, KeyCodesAreLongRandomDigitStrings)
{
    // The host's secret for a running meeting: 40 digits, never the same twice,
    // and no digit favoured or left out in front.
    std::set<std::string> seen;
    // With 200 evenly distributed codes the chance that one of the ten digits never comes first is
    // about 10 * 0.9^200, or 7 in a billion, so a failure here points to the generator and not to
    // bad luck.
    std::set<char> firstDigits;
    for (int i = 0; i < 200; ++i) {
        const std::string code = MakeKeyCode();
        // This has to be an ASSERT: it ends the test before code[0] is read from a string of the
        // wrong form.
        ASSERT_TRUE(std::regex_match(code, std::regex("[0-9]{40}"))) << code;
        EXPECT_TRUE(seen.insert(code).second) << code;
        firstDigits.insert(code[0]);
    }
    EXPECT_EQ(10u, firstDigits.size());
}

TEST(MeetingNames, FolderAndAddressComeFromTheIdInHex)
{
    TestMeetingRoom room;
    room.roomUrl = "http://example.test/room/";
    // 4096 is 0x1000, which tells the two notations apart: the folder carries the id in hex as
    // mt1000, while the attendee address below passes it in decimal as id=4096.
    auto meeting = NewMeeting(&room, 4096);
    EXPECT_EQ(Narrow(meeting->GetFolder()), "nmeetings/mt1000");
    // The room address is joined as it stands: a trailing "/" gives "//".
    EXPECT_EQ(Narrow(meeting->GetFolderURL()), "http://example.test/room//nmeetings/mt1000");
    EXPECT_EQ(Narrow(meeting->GetAttendeeUrl()), "http://example.test/room//nlogin.php?id=4096");
    // No title, password or event folder was set, so this line and the next pin the defaults of a
    // new meeting.
    EXPECT_EQ(Narrow(meeting->GetMeetingTitle()), "My Meeting");
    EXPECT_EQ(Narrow(meeting->GetEventFolder()), "evt");
}

TEST(MeetingTexts, ActionStatusDurationAndVoice)
{
    struct Case {
        int loginMode, status;
        const char* action;
        const char* statusText;
    };
    // The login mode decides first: a mode with registration gives "Register" even for a recorded
    // meeting. Otherwise a recorded meeting gives "Play Recording" and the other states "Attend
    // Meeting". A status outside the known values, here 5, gives an empty status text and no
    // failure.
    const Case cases[] = {
        {LoginRegistrationAndPassword, MeetingRecorded, "Register", "recorded"},
        {LoginRegistration, MeetingPending, "Register", "not in session"},
        {LoginNameAndPassword, MeetingRecorded, "Play Recording", "recorded"},
        {LoginNameOnly, MeetingStarted, "Attend Meeting", "in progress"},
        {LoginNameOnly, MeetingStopped, "Attend Meeting", "not in session"},
        {LoginNameOnly, 5, "Attend Meeting", ""},
    };
    for (const Case& c : cases) {
        auto meeting = NewMeeting();
        meeting->loginMode = c.loginMode;
        meeting->status = c.status;
        EXPECT_EQ(Narrow(meeting->GetActionText()), c.action) << c.loginMode << " " << c.status;
        EXPECT_EQ(Narrow(meeting->GetStatusText()), c.statusText) << c.status;
    }

    auto meeting = NewMeeting();
    // That is 93784 seconds, or 93784000 ms. The hours run on past 24 and don't turn into days, so
    // the recorded meeting below shows 26:03:04.
    meeting->duration = ((26 * 60 + 3) * 60 + 4) * int64_t(1000);
    EXPECT_EQ(Narrow(meeting->GetDurationText()), "") << "not scheduled";
    meeting->scheduled = true;
    meeting->status = MeetingRecorded;
    EXPECT_EQ(Narrow(meeting->GetDurationText()), "26:03:04");
    meeting->status = MeetingPending;
    // A pending meeting shows hours and minutes only: 5400000 ms is 90 minutes, so 01:30, where
    // the recorded one above had seconds as well.
    meeting->duration = 90 * 60 * 1000;
    EXPECT_EQ(Narrow(meeting->GetDurationText()), "01:30");

    EXPECT_EQ(Narrow(meeting->GetVoiceText()), "");
    // The parts are joined with "/" in the order phone, VoIP, webcast, and VoIP appears under the
    // name of its service. A part that is off leaves no separator behind, as the second check
    // shows.
    meeting->telephoneOn = meeting->voipOn = meeting->webcast = true;
    meeting->SetVoIPService("S");
    EXPECT_EQ(Narrow(meeting->GetVoiceText()), "phone/S/webcast");
    meeting->telephoneOn = false;
    EXPECT_EQ(Narrow(meeting->GetVoiceText()), "S/webcast");
}

TEST(MeetingCopy, TakesSettingsAndKeepsIdentity)
{
    auto source = NewMeeting(nullptr, 11);
    source->SetMeetingTitle("Source");
    source->SetDescription("d");
    source->AssignPassword("pw");
    source->SetEventFolder("evt1");
    source->loginMode = LoginNameAndPassword;
    source->scheduled = true;
    source->start = 5000;
    source->status = MeetingRecorded;
    source->registration = 1;
    auto target = NewMeeting(nullptr, 22);
    // The target gets a status and an id that differ from the source, so a copied value can't be
    // mistaken for a kept one.
    target->status = MeetingStopped;
    target->CopyFrom(*source);
    EXPECT_EQ(Narrow(target->GetMeetingTitle()), "Source");
    EXPECT_EQ(Narrow(target->GetPassword()), "pw");
    EXPECT_EQ(Narrow(target->GetEventFolder()), "evt1");
    EXPECT_EQ(target->loginMode, LoginNameAndPassword);
    EXPECT_EQ(target->start, 5000);
    EXPECT_EQ(target->id, 22);
    // 22 in hex is 16. The folder stays tied to the target's own id, whereas the event folder is
    // taken over from the source.
    EXPECT_EQ(Narrow(target->GetFolder()), "nmeetings/mt16");
    EXPECT_EQ(target->status, MeetingStopped);
    // The source has 1 here. Registration belongs with id, folder and status to what a copy must
    // leave alone.
    EXPECT_EQ(target->registration, 0);
}

// Gives each test its own settings file in a temporary folder in place of the process-wide
// wxConfig object, so that no test reads or changes the settings of the user who runs it.
class MeetingSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set returns the object that was active before. It is kept, not deleted, because TearDown
        // has to put it back.
        previous_ = wxConfigBase::Set(new wxFileConfig("t", "t", Wide(dir_.File("settings.ini")), wxString(),
                                                       wxCONFIG_USE_LOCAL_FILE));
    }
    // Set hands back the test's own config, which is the one deleted. This happens before dir_ is
    // destroyed with the fixture, because wxFileConfig may still write its file when it is
    // deleted.
    void TearDown() override { delete wxConfigBase::Set(previous_); }

    TempDir dir_;
    wxConfigBase* previous_ = nullptr;
};

TEST_F(MeetingSettingsTest, LoadPasswordReadsTheObscuredEntryOrKeepsThePassword)
{
    TestMeetingRoom room;
    auto meeting = NewMeeting(&room, 0x1234);
    meeting->AssignPassword("kept");
    // The settings hold no entry yet, and a missing entry must not clear a password the meeting
    // already has.
    meeting->LoadPassword();
    EXPECT_EQ(Narrow(meeting->GetPassword()), "kept");

    wxConfigBase* store = wxConfigBase::Get();
    store->SetPath("/MeetingRooms/5eed/MeetingPasswords");
    // The entry is named by the meeting id in hex without a prefix: 0x1234 becomes "1234".
    ASSERT_TRUE(WritePassword(*store, "1234", "s3cret"));
    // The current path is state of the shared config object. Going back to the root means that
    // LoadPassword has to find the entry from there and can't profit from the path set above.
    store->SetPath("/");
    meeting->LoadPassword();
    EXPECT_EQ(Narrow(meeting->GetPassword()), "s3cret");
}

// The text MeetingFile writes for the meeting (empty path: produced only).
std::string MeetingText(NMeetingInfoDlg& meeting)
{
    MeetingFile file(wxString(), nullptr, &meeting);
    // EXPECT and not ASSERT, since the ASSERT macros need a function that returns void.
    EXPECT_TRUE(file.Save());
    return Narrow(file.GetLastText());
}

// The caller supplies the meeting, so a test can fill it first and then see which values the file
// replaced and which it left. Each call overwrites nmeeting.xml in the folder.
bool LoadMeeting(const std::string& text, NMeetingInfoDlg& meeting, const TempDir& dir)
{
    const std::string path = dir.File("nmeeting.xml");
    WriteBytes(path, text);
    MeetingFile file(Wide(path), nullptr, &meeting);
    return file.Load();
}

int CheckSchema(const std::string& text, const TempDir& dir, std::string* output)
{
    const std::string path = dir.File("checked.xml");
    WriteBytes(path, text);
    // Needs xmllint on the machine. It exits with 0 when the text is valid against the RELAX NG
    // schema; otherwise its messages are returned in output for the failure text.
    return RunCommand({"xmllint", "--noout", "--relaxng", SourceDir() + "/tests/meeting/schema/nmeeting.rng", path},
                      output);
}

TEST(MeetingFileTest, EveryFormWrittenMatchesTheSchemaAndReadsBack)
{
    TempDir dir;
    auto full = NewMeeting(nullptr, 4660);
    full->SetMeetingTitle("Q&A <\"live\">");
    full->SetDescription("a\nb & c");
    full->SetHostID("host-1");
    full->SetHostDisplayName("Ann's desk");
    full->publish = true;
    full->scheduled = true;
    full->start = UtcMillis(2040, 3, 1, 12, 30);  // beyond 32-bit seconds
    full->duration = 5400 * 1000;
    full->addToCalendar = true;
    full->telephoneOn = true;
    full->SetPhone("+1 555");
    full->SetAccessCode("9&9");
    full->voipOn = true;
    full->SetVoIPService("Call");
    full->SetVoIPUserID("me");
    full->webcast = true;
    full->loginMode = LoginRegistrationAndPassword;
    full->registration = 1;
    full->status = MeetingRecorded;
    full->framesPerMovie = 12;
    auto bare = NewMeeting(nullptr, 1);
    bare->status = 5;  // no status attribute

    // The two meetings are opposite ends of the format: one with the optional parts filled in, one
    // with little more than an id.
    for (NMeetingInfoDlg* meeting : {full.get(), bare.get()}) {
        const std::string text = MeetingText(*meeting);
        std::string output;
        EXPECT_EQ(CheckSchema(text, dir, &output), 0) << output << "\n" << text;
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    }
    const std::string text = MeetingText(*full);
    EXPECT_NE(text.find("title=\"Q&amp;A &lt;&quot;live&quot;&gt;\""), std::string::npos) << text;
    // The line break in the description is written as the two characters backslash and n, and
    // turned back into a real line break on reading.
    EXPECT_NE(text.find("a\\nb &amp; c"), std::string::npos) << text;
    // The file holds seconds, the meeting milliseconds. 2214217800 is above 2147483647, so a
    // signed 32-bit value on the way would spoil it.
    EXPECT_NE(text.find("start=\"2214217800\""), std::string::npos) << text;
    EXPECT_NE(text.find("fpf=\"12\""), std::string::npos) << text;
    EXPECT_EQ(MeetingText(*bare).find("status="), std::string::npos);

    // Starts with id 0, so the id checked below can only come from the file.
    auto read = NewMeeting(nullptr, 0);
    ASSERT_TRUE(LoadMeeting(text, *read, dir));
    EXPECT_EQ(read->id, 4660);
    EXPECT_EQ(Narrow(read->GetMeetingTitle()), "Q&A <\"live\">");
    EXPECT_EQ(Narrow(read->GetDescription()), "a\nb & c");
    EXPECT_EQ(Narrow(read->GetHostID()), "host-1");
    EXPECT_TRUE(read->publish);
    EXPECT_TRUE(read->scheduled);
    EXPECT_EQ(read->start, full->start);
    EXPECT_EQ(read->duration, full->duration);
    EXPECT_TRUE(read->addToCalendar);
    EXPECT_TRUE(read->telephoneOn);
    EXPECT_EQ(Narrow(read->GetAccessCode()), "9&9");
    EXPECT_TRUE(read->voipOn);
    EXPECT_EQ(Narrow(read->GetVoIPService()), "Call");
    EXPECT_TRUE(read->webcast);
    EXPECT_EQ(read->loginMode, LoginRegistrationAndPassword);
    EXPECT_EQ(read->registration, 1);
    EXPECT_EQ(read->status, MeetingRecorded);
    EXPECT_EQ(read->framesPerMovie, 12);
    // Nothing in this test sets a version, so this literal has to follow when the version carried
    // by a written meeting changes.
    EXPECT_EQ(Narrow(read->fileVersion.GetText()), "2.0.31.0");
}

TEST(MeetingFileTest, OlderFormsAndMissingValues)
{
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const NMeetingInfoDlg&)> check;
    };
    // Each case is loaded into a meeting prepared with the values set in the loop below, so a
    // check can tell a value that was read from one that was kept.
    const Case cases[] = {
        {"webaudio webcast beats webcast=false",
         R"(<meeting id="3" webcast="false" webaudio="webcast" title="t"/>)",
         [](const NMeetingInfoDlg& m) { EXPECT_TRUE(m.webcast); }},
        {"webaudio none beats webcast=true", R"(<meeting id="3" webcast="true" webaudio="none"/>)",
         [](const NMeetingInfoDlg& m) { EXPECT_FALSE(m.webcast); }},
        {"archive without fpf", R"(<meeting id="3" status="archive"/>)",
         [](const NMeetingInfoDlg& m) {
             EXPECT_EQ(m.status, MeetingRecorded);
             EXPECT_EQ(m.framesPerMovie, 5);
         }},
        {"login -1 is playback only", R"(<meeting id="3" login="-1"/>)",
         [](const NMeetingInfoDlg& m) { EXPECT_EQ(m.loginMode, LoginPlaybackOnly); }},
        {"unknown status keeps the old one", R"(<meeting id="3" status="paused"/>)",
         [](const NMeetingInfoDlg& m) { EXPECT_EQ(m.status, MeetingStopped); }},
        {"start -1 reads as -1000 ms; empty addToOutlook is false",
         R"(<meeting id="3"><time start="-1" duration="60" addToOutlook=""/></meeting>)",
         [](const NMeetingInfoDlg& m) {
             EXPECT_EQ(m.start, -1000);
             EXPECT_EQ(m.duration, 60000);
             EXPECT_TRUE(m.scheduled);
             EXPECT_FALSE(m.addToCalendar);
         }},
        {"no telephone clears it, no ipphone keeps VoIP and the description",
         R"(<meeting id="3"><description/></meeting>)",
         [](const NMeetingInfoDlg& m) {
             // The two absences differ: a file without a telephone element switches the telephone
             // off, while one without an ipphone element leaves VoIP as it was. An empty
             // description element doesn't replace the old text either.
             EXPECT_FALSE(m.telephoneOn);
             EXPECT_TRUE(m.voipOn);
             EXPECT_EQ(m.GetDescription(), "old");
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto meeting = NewMeeting(nullptr, 0);
        meeting->status = MeetingStopped;
        meeting->telephoneOn = true;
        meeting->voipOn = true;
        meeting->SetDescription("old");
        ASSERT_TRUE(LoadMeeting(c.text, *meeting, dir));
        EXPECT_EQ(meeting->id, 3);
        c.check(*meeting);
    }

    auto meeting = NewMeeting(nullptr, 9);
    meeting->SetMeetingTitle("unchanged");
    // A meeting without an id and a document with another root are both refused. The title "x" of
    // the first must not be taken over, since a refused file may not leave the meeting half
    // changed.
    EXPECT_FALSE(LoadMeeting(R"(<meeting title="x"/>)", *meeting, dir));
    EXPECT_FALSE(LoadMeeting(R"(<other id="1"/>)", *meeting, dir));
    EXPECT_EQ(meeting->id, 9);
    EXPECT_EQ(Narrow(meeting->GetMeetingTitle()), "unchanged");

    // A negative start is written as -1.
    meeting->scheduled = true;
    // The written value is -1 and not -5. As -1 reads back as -1000 ms, a negative start doesn't
    // keep its amount through a file.
    meeting->start = -5000;
    EXPECT_NE(MeetingText(*meeting).find("start=\"-1\""), std::string::npos);
}

TEST(SessionFileTest, WritesEveryAttributeInOrderWithoutTheSitePassword)
{
    SessionFile file(wxString(), nullptr);
    file.version = "2.0.28.0";
    file.meetingTitle = "R&D \"weekly\"";
    file.meetingId = "255";
    file.meetingDir = "http://h/room/nmeetings/mtff";
    file.sessionDir = "evt";
    file.login = "siteuser";
    file.password = "sitepass";
    file.frameDir = "nframes";
    file.uploadScript = "nscript20310.php?s=nuploadfile";
    file.eventScript = "nscript20310.php?s=npostevent";
    file.recording = true;
    ASSERT_TRUE(file.Save());
    const std::string text = Narrow(file.GetLastText());
    // The login must appear as hex digits, and the password attribute must be empty although one
    // was set above. Because the match covers the whole text, an added, missing or moved attribute
    // fails the test.
    const std::regex order(
        "<dravosc version=\"2.0.28.0\" meetingTitle=\"R&amp;D &quot;weekly&quot;\" meetingDir=\"[^\"]*\" "
        "meetingId=\"255\" login=\"[0-9A-F]+\" password=\"\" sessionDir=\"evt\" frameDir=\"nframes\" "
        "uploadScript=\"[^\"]*\" eventScript=\"[^\"]*\" recording=\"true\" rcServer=\"\" rcClient=\"\" "
        "rcPassword=\"\" rcUserID=\"\" rcUserName=\"\"\\s*/>\\s*",
        std::regex::icase);
    EXPECT_TRUE(std::regex_match(text, order)) << text;
    EXPECT_EQ(text.find("siteuser"), std::string::npos);
    EXPECT_EQ(text.find("sitepass"), std::string::npos);

    TempDir dir;
    WriteBytes(dir.File("s.xml"), text);
    SessionFile read(Wide(dir.File("s.xml")), nullptr);
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(Narrow(read.meetingTitle), "R&D \"weekly\"");
    // The login comes back in the clear, so its written form is reversible and hides it only from
    // a casual look.
    EXPECT_EQ(Narrow(read.login), "siteuser");
    EXPECT_EQ(Narrow(read.password), "");
    EXPECT_EQ(Narrow(read.meetingId), "255");
    EXPECT_TRUE(read.recording);
}

TEST(SessionFileTest, ReaderRefusesOtherRootsAndReferencesThatLeadElsewhere)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // A meetingDir must be an http or https address, and the script references must stay beside
    // the meeting: a full address, one starting with "//" and one climbing with ".." are refused.
    // Attributes may be missing, as the first case shows.
    const Case cases[] = {
        {R"(<dravosc meetingTitle="only"/>)", true},
        {R"(<dravosc meetingDir="https://h/r/nmeetings/mt7" eventScript="nscript.php?s=npostevent" recording="Yes"/>)",
         true},
        {R"(<other meetingTitle="x"/>)", false},
        {R"(<dravosc meetingDir="file:///etc"/>)", false},
        {R"x(<dravosc meetingDir="javascript:alert(1)"/>)x", false},
        {R"(<dravosc meetingDir="http://h/r" eventScript="http://evil/npostevent.php"/>)", false},
        {R"(<dravosc meetingDir="http://h/r" uploadScript="//evil/x.php"/>)", false},
        {R"(<dravosc meetingDir="http://h/r" eventScript="../../other/npostevent.php"/>)", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteBytes(dir.File("s.xml"), c.text);
        SessionFile file(Wide(dir.File("s.xml")), nullptr);
        // Set before loading, so that a refused file can be seen to leave the object's fields
        // alone.
        file.meetingTitle = "before";
        LogCapture log;
        EXPECT_EQ(file.Load(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(Narrow(file.meetingTitle), "before");
            // An ASSERT, because the next check reads the first message and needs it to exist.
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_EQ(log.Errors()[0].rfind("Couldn't read the session file: it is not a meeting session", 0), 0u)
                << log.Errors()[0];
        }
    }
    // Loads the second case again, by its index, to look at the values read. The index has to
    // follow if the list is reordered.
    WriteBytes(dir.File("s.xml"), cases[1].text);
    SessionFile file(Wide(dir.File("s.xml")), nullptr);
    ASSERT_TRUE(file.Load());
    // The file says "Yes" where the writer puts "true"; the reader takes both.
    EXPECT_TRUE(file.recording);
    EXPECT_EQ(Narrow(file.eventScript), "nscript.php?s=npostevent");
    EXPECT_EQ(Narrow(file.login), "");
}

}  // namespace
