// What a meeting publishes, built without a site: the start timer's delay,
// the event list file, the viewer parameter texts (read back by PHP), the
// meeting and registration pages (read back by an HTML5 parser) and the
// addresses handed out.
#include "meeting/AttendeePages.h"
#include "meeting/EventListFile.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/RegionOptions.h"
#include "net/SiteConnection.h"
#include "PublishingTestSupport.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "support/ShippedFiles.h"
#include "support/TestMeetingRoom.h"
#include "support/WxGuiTest.h"
#include "util/Files.h"
#include "util/TextUtil.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <regex>

using namespace testsupport;
using publishingtest::CheckAttendeePage;
using publishingtest::CheckPage;
using publishingtest::TestMeetingHost;

namespace {

auto* const gui = AddWxGuiEnvironment();

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// ---------------------------------------------------------------- start timer

TEST(MeetingStartTimer, DelayFollowsTheSchedule)
{
    const int64_t now = 1'800'000'000'000LL;  // 2027
    const struct {
        const char* what;
        int64_t start;
        long long delay;
    } cases[] = {
        {"an hour ahead", now + 3'600'000, 3'600'000},
        {"an hour ahead, part second", now + 3'600'500, 3'600'000},
        {"in the past", now - 60'000, -1},
        {"now", now, -1},
        {"within this second", now + 999 - now % 1000, -1},
        {"no start", -1, -1},
        {"24.8 days: just below the longest delay", now + 2'147'483'000LL, 2'147'483'000LL},
        {"24.9 days", now + 2'151'360'000LL, -1},
        {"30 days", now + 30LL * 86'400'000, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(StartTimerDelay(c.start, now), c.delay) << c.what;
    // After January 2038: the seconds do not wrap, a start an hour later still arms.
    const int64_t after2038 = 4'102'444'800'000LL;
    EXPECT_EQ(StartTimerDelay(after2038 + 3'600'000, after2038), 3'600'000);
    EXPECT_EQ(StartTimerDelay(after2038 - 3'600'000, after2038), -1);
}

TEST(MeetingStartTimer, ScheduleStartArmsOneTimerOrNone)
{
    NMeetingInfoDlg meeting(nullptr);
    const int64_t nowSeconds = wxGetUTCTimeMillis().GetValue() / 1000;
    meeting.start = (nowSeconds + 3600) * 1000;
    meeting.ScheduleStart(true);
    ASSERT_TRUE(meeting.startTimer);
    EXPECT_EQ(meeting.startTimer->GetId(), kMeetingStartTimerId);
    EXPECT_TRUE(meeting.startTimer->IsOneShot());
    EXPECT_TRUE(meeting.startTimer->IsRunning());
    // A second may pass between the two clock readings.
    EXPECT_TRUE(meeting.startTimer->GetInterval() == 3'600'000 || meeting.startTimer->GetInterval() == 3'599'000)
        << meeting.startTimer->GetInterval();
    EXPECT_EQ(meeting.startTimer->GetOwner(), &meeting);

    meeting.ScheduleStart(false);
    EXPECT_FALSE(meeting.startTimer);

    for (int64_t start : {(nowSeconds - 3600) * 1000, (nowSeconds + 30 * 86400) * 1000, int64_t(-1)}) {
        meeting.start = (nowSeconds + 60) * 1000;
        meeting.ScheduleStart(true);
        ASSERT_TRUE(meeting.startTimer);
        meeting.start = start;
        meeting.ScheduleStart(true);
        EXPECT_FALSE(meeting.startTimer) << start;
    }
}

// ----------------------------------------------------------------- event list

const char kHeader[] = "<eventlist>\n";

std::unique_ptr<NMeetingInfoDlg> ReadList(const std::string& text, TempDir& dir, int64_t eventsStart = 0)
{
    auto meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
    meeting->eventsStart = eventsStart;
    WriteBytes(dir.File("nevents.xml"), text);
    EventListFile file(Wide(dir.File("nevents.xml")), nullptr, meeting.get());
    EXPECT_TRUE(file.Load());
    return meeting;
}

std::string WriteList(NMeetingInfoDlg& meeting)
{
    EventListFile file(wxString(), nullptr, &meeting);
    EXPECT_TRUE(file.Save());
    return Narrow(file.GetLastText());
}

std::vector<int64_t> Times(const NMeetingInfoDlg& meeting)
{
    std::vector<int64_t> times;
    for (const auto& event : meeting.events) times.push_back(event->time);
    return times;
}

TEST(EventListFile, TimesCountFromTheMeetingStart)
{
    TempDir dir;
    const std::string list = std::string(kHeader) +
                             "\t<event time=\"1000\" type=\"StartMeeting\" id=\"1\"/>\n"
                             "\t<event time=\"1060\" type=\"SendSlide\" id=\"2\">\n"
                             "\t\t<slide slideurl=\"u\" presentationid=\"p\" count=\"2\" title=\"Q&amp;A\"/>\n"
                             "\t</event>\n"
                             "\t<event time=\"1900\" type=\"EndMeeting\" id=\"3\"/>\n"
                             "</eventlist>\n";
    auto meeting = ReadList(list, dir, 77);
    EXPECT_EQ(Times(*meeting), (std::vector<int64_t>{0, 60, 900}));
    EXPECT_EQ(meeting->eventsStart, 1000);
    EXPECT_EQ(meeting->eventsLength, 900);
    EXPECT_EQ(WriteList(*meeting), list) << "written back at the file's times, labels filled for display only";

    // Without a StartMeeting the origin the meeting had stays.
    auto plain = ReadList(std::string(kHeader) + "\t<event time=\"50\" type=\"RaiseHand\" id=\"1\"/>\n</eventlist>\n",
                          dir, 0);
    EXPECT_EQ(Times(*plain), (std::vector<int64_t>{50}));
    // A second StartMeeting moves the origin for the events after it.
    auto twice = ReadList(std::string(kHeader) +
                              "\t<event time=\"100\" type=\"StartMeeting\" id=\"1\"/>\n"
                              "\t<event time=\"150\" type=\"RaiseHand\" id=\"2\"/>\n"
                              "\t<event time=\"500\" type=\"StartMeeting\" id=\"3\"/>\n"
                              "\t<event time=\"530\" type=\"RaiseHand\" id=\"4\"/>\n"
                              "</eventlist>\n",
                          dir);
    EXPECT_EQ(Times(*twice), (std::vector<int64_t>{0, 50, 0, 30}));
    // A list found deeper in another root; times after 2038 kept whole.
    auto deep = ReadList("<recording><part><eventlist>"
                         "<event time=\"4102444800\" type=\"StartMeeting\" id=\"1\"/>"
                         "<event time=\"4102448400\" type=\"EndMeeting\" id=\"2\"/>"
                         "</eventlist></part></recording>",
                         dir);
    EXPECT_EQ(Times(*deep), (std::vector<int64_t>{0, 3600}));
    EXPECT_EQ(deep->eventsStart, 4102444800LL);
    // An empty array writes an empty list.
    NMeetingInfoDlg empty(nullptr);
    EXPECT_EQ(WriteList(empty), "<eventlist/>\n");
}

TEST(EventListFile, UnknownTypesAreSkippedAndLabelsFilledForDisplay)
{
    TempDir dir;
    ProgramLogFile log;
    auto meeting = ReadList(std::string(kHeader) +
                                "\t<event time=\"1\" type=\"RaiseHand\" id=\"1\"/>\n"
                                "\t<event time=\"2\" type=\"GrantControl\" id=\"2\"/>\n"
                                "\t<event time=\"3\" type=\"MadeUp\" id=\"3\"/>\n"
                                "\t<event time=\"4\" id=\"4\"/>\n"
                                "\t<event time=\"5\" type=\"SendSlide\" id=\"5\">\n"
                                "\t\t<slide slideurl=\"u\" presentationid=\"p\" count=\"2\" title=\"Intro\"/>\n"
                                "\t</event>\n"
                                "\t<event time=\"6\" type=\"SendSlide\" id=\"6\">\n"
                                "\t\t<slide slideurl=\"u\" presentationid=\"p\" count=\"2\"/>\n"
                                "\t</event>\n"
                                "\t<event time=\"7\" type=\"AddLabel\" id=\"7\" label=\"Mine\"/>\n"
                                "\t<other time=\"8\" type=\"RaiseHand\"/>\n"
                                "</eventlist>\n",
                            dir);
    std::vector<std::string> labels;
    for (const auto& event : meeting->events) labels.push_back(Narrow(event->label));
    EXPECT_EQ(labels, (std::vector<std::string>{"[RaiseHand]", "Intro", "[SendSlide]", "Mine"}));
    EXPECT_EQ(Times(*meeting), (std::vector<int64_t>{1, 5, 6, 7}));
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("unknown event GrantControl"), std::string::npos) << logged;
    EXPECT_NE(logged.find("unknown event MadeUp"), std::string::npos) << logged;
    // Only the label the file carried is written back.
    const std::string written = WriteList(*meeting);
    EXPECT_EQ(written.find("[RaiseHand]"), std::string::npos) << written;
    EXPECT_EQ(written.find("label=\"Intro\""), std::string::npos) << written;
    EXPECT_NE(written.find("label=\"Mine\""), std::string::npos) << written;
}

// The exact bytes of a list holding each kind of body the list writer meets
// (none, character data, attributes, an optional header value of each kind),
// texts that need escaping, non-ASCII text, a negative id and a time after
// 2038: the site's scripts and older copies of the program read these bytes.
TEST(EventListFile, WrittenBytesStayAsTheyWere)
{
    NMeetingInfoDlg meeting(nullptr);
    meeting.eventsStart = 4102444800LL;
    const auto add = [&](std::unique_ptr<MeetingEvent> event, int64_t time, int32_t id, uint32_t flags) {
        event->time = time;
        event->eventId = id;
        event->presentFlags = flags;
        event->userAgent = "Agent/1.0 (X11)";
        event->senderId = "u7";
        event->senderName = Wide("Zo\u00eb \"Z\" O'Hara & <co>");
        event->showLabel = true;
        event->label = Wide("Frage \u2014 \u65e5\u672c");
        meeting.events.push_back(std::move(event));
    };
    add(std::make_unique<StartMeetingEvent>(), 0, 1, 0);
    add(std::make_unique<SendMessageEvent>(Wide("a < b && \"c\" > 'd'\nzweite Zeile \u00fc\u20ac")), 61, -5,
        EventHasSenderId | EventHasSenderName);
    const wxString title = Wide("Q&A: \u00c4nderungen");
    add(std::make_unique<SendSlideEvent>("http://example.org/p/s1.jpg?a=1&b=2", 12, "5f3", &title), 62, 32767,
        EventHasAll);
    add(std::make_unique<SendMessageEvent>(wxString()), 63, 0, EventHasLabel);
    add(std::make_unique<RaiseHandEvent>(), 64, 2147483647, EventHasUserAgent | EventHasShowLabel);
    add(std::make_unique<EndMeetingEvent>(), 10800, -2147483647 - 1, 0);
    const std::string expected =
        "<eventlist>\n"
        "\t<event time=\"4102444800\" type=\"StartMeeting\" id=\"1\"/>\n"
        "\t<event time=\"4102444861\" type=\"SendMessage\" id=\"-5\" from=\"u7\" "
        "fromname=\"Zo\u00eb &quot;Z&quot; O&apos;Hara &amp; &lt;co&gt;\">\n"
        "\t\t<message>a &lt; b &amp;&amp; &quot;c&quot; &gt; &apos;d&apos;\nzweite Zeile \u00fc\u20ac</message>\n"
        "\t</event>\n"
        "\t<event time=\"4102444862\" type=\"SendSlide\" id=\"32767\" useragent=\"Agent/1.0 (X11)\" from=\"u7\" "
        "fromname=\"Zo\u00eb &quot;Z&quot; O&apos;Hara &amp; &lt;co&gt;\" showLabel=\"true\" "
        "label=\"Frage \u2014 \u65e5\u672c\">\n"
        "\t\t<slide slideurl=\"http://example.org/p/s1.jpg?a=1&amp;b=2\" presentationid=\"5f3\" count=\"12\" "
        "title=\"Q&amp;A: \u00c4nderungen\"/>\n"
        "\t</event>\n"
        "\t<event time=\"4102444863\" type=\"SendMessage\" id=\"0\" label=\"Frage \u2014 \u65e5\u672c\">\n"
        "\t\t<message/>\n"
        "\t</event>\n"
        "\t<event time=\"4102444864\" type=\"RaiseHand\" id=\"2147483647\" useragent=\"Agent/1.0 (X11)\" "
        "showLabel=\"true\"/>\n"
        "\t<event time=\"4102455600\" type=\"EndMeeting\" id=\"-2147483648\"/>\n"
        "</eventlist>\n";
    EXPECT_EQ(WriteList(meeting), expected);
}

// ---------------------------------------------------------- viewer parameters

// The pairs as PHP's parse_str reads them, "key=value" in order; the closing
// random number checked and left off.
std::vector<std::string> ParsedByPhp(const wxString& text)
{
    TempDir dir;
    WriteBytes(dir.File("params.inf"), Narrow(text));
    std::string output;
    const int code = RunCommand({"php", "-r",
                                 "parse_str(file_get_contents($argv[1]), $a);"
                                 "foreach ($a as $k => $v) echo $k, '=', $v, \"\\n\";",
                                 dir.File("params.inf")},
                                &output);
    EXPECT_EQ(code, 0) << output;
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < output.size()) {
        const size_t end = output.find('\n', from);
        lines.push_back(output.substr(from, end - from));
        from = end + 1;
    }
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("[0-9]+="))) << lines.back();
        lines.pop_back();
    }
    return lines;
}

class ViewerParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteScriptVersion = "2.0.31.0";
        room.roomUrl = "http://ann:secret@example.org/room";
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->id = 0x3e8;
        meeting->SetFolderFromId();
    }

    TestMeetingHost host;
    TestMeetingRoom room;
    std::unique_ptr<NMeetingInfoDlg> meeting;
};

using Lines = std::vector<std::string>;

Lines Head(const std::string& userId)
{
    return {"BaseDir=http://example.org/room/nmeetings/mt3e8/", "RoomDir=../../", "HostVcf=../../" + userId + ".vcf"};
}
Lines Tail() { return {"ScriptFile=nscript20310.php", "LocaleDir=../../../2.0.31.0/locale/"}; }
Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
const Lines kSounds = {"AttendSoundName=default", "HandSoundName=default", "MessageSoundName=default"};

TEST_F(ViewerParams, AttendeeTextHasTheKeysInOrder)
{
    const struct {
        const char* what;
        std::function<void(TestMeetingHost&, TestMeetingRoom&, NMeetingInfoDlg&)> setup;
        Lines expected;
    } cases[] = {
        {"nothing set", [](auto&, auto&, auto&) {},
         Join({Head("u77"), Tail(),
               {"LogoFile=mylogo.jpg"},
               kSounds,
               {"ShowVideo=1", "FrameCount=10", "DefLocale=", "AppName=Quorvex Test", "AppVersion=2.0.31.0"}})},
        {"every room option, locale pt_BR, initialisation file with links",
         [](TestMeetingHost& h, TestMeetingRoom& r, NMeetingInfoDlg&) {
             h.locale = "pt_BR";
             h.picture = "/home/ann/.dravo/mypict.jpg";
             h.options.attendeeSoundIndex = 1;
             h.options.raiseHandSoundIndex = 2;
             InitFile& init = h.UseInitFile();
             init.logo = "brand.png";
             init.endPage = "http://init/end";
             init.aboutUrl = "http://init/about";
             init.helpUrl = "http://init/help";
             init.downloadUrl = "http://init/get";
             init.shareMedia = true;
             RoomPublishing& p = r.publishing;
             p.hostPicture = true;
             p.hasLogo = true;
             p.logoUrl = "http://room/logo.gif";
             p.redirect = true;
             p.redirectUrl = "http://room/bye";
             p.hasMusic = true;
             p.musicUrl = "http://room/wait.mp3";
             p.background = "sky.jpg";
             p.sendAll = true;
             p.seeAll = true;
         },
         Join({Head("u77"),
               {"HostPict=../../u77.jpg"},
               Tail(),
               {"LogoFile=http://room/logo.gif", "MessageSoundName=default", "ShowVideo=1",
                "WaitMusic=http://room/wait.mp3", "EndPage=http://room/bye", "Background=sky.jpg", "CanSendAll=1",
                "CanSeeAll=1", "FrameCount=10", "DefLocale=pt", "AboutUrl=http://init/about",
                "HelpUrl=http://init/help", "DownloadUrl=http://init/get", "CanShareMedia=1",
                "MediaListUrl=../../../nmedia/", "AppName=Quorvex Test", "AppVersion=2.0.31.0"}})},
        {"recorded, locale zh_TW, logo and end page of the initialisation file",
         [](TestMeetingHost& h, TestMeetingRoom& r, NMeetingInfoDlg& m) {
             h.locale = "zh_TW";
             h.picture = "/home/ann/.dravo/mypict.jpg";  // the room does not show it
             InitFile& init = h.UseInitFile();
             init.logo = "brand.png";
             init.endPage = "http://init/end";
             r.publishing.hasMusic = false;
             r.publishing.musicUrl = "http://room/unused.mp3";
             m.status = MeetingRecorded;
             m.framesPerMovie = 5;
         },
         Join({Head("u77"), Tail(),
               {"LogoFile=brand.png"},
               kSounds,
               {"ShowVideo=1", "EndPage=http://init/end", "HideWindows=1", "FrameCount=5", "DefLocale=zh_TW",
                "AppName=Quorvex Test", "AppVersion=2.0.31.0"}})},
        {"room logo switched on but empty, locale zh_CN",
         [](TestMeetingHost& h, TestMeetingRoom& r, NMeetingInfoDlg&) {
             h.locale = "zh_CN";
             h.UseInitFile().logo = "brand.png";
             r.publishing.hasLogo = true;
         },
         Join({Head("u77"), Tail(),
               {"LogoFile=mylogo.jpg"},
               kSounds,
               {"ShowVideo=1", "FrameCount=10", "DefLocale=zh_CN", "AppName=Quorvex Test", "AppVersion=2.0.31.0"}})},
    };
    for (const auto& c : cases) {
        TestMeetingHost caseHost;
        TestMeetingRoom caseRoom;
        caseRoom.roomUrl = room.roomUrl;
        NMeetingInfoDlg caseMeeting(nullptr);
        caseMeeting.room = &caseRoom;
        caseMeeting.id = 0x3e8;
        caseMeeting.SetFolderFromId();
        c.setup(caseHost, caseRoom, caseMeeting);
        EXPECT_EQ(ParsedByPhp(caseMeeting.GetViewerParams()), c.expected) << c.what;
    }
}

TEST_F(ViewerParams, HostTextHasTheKeysInOrder)
{
    wxString temp = GetTempFolder();
    temp.Replace("\\", "/");
    const Lines me = {"MyID=h9", "MyName=Ann Lee", "ShowPresenterControls=1", "ShowDrawingTools=0",
                      "TempDir=" + Narrow(temp)};
    const Lines fixed = {"ShowDownloads=0", "HideTitlebar=0", "AddAttendee=0", "EnableAudio=0"};
    const Lines all = {"CanSendAll=1", "CanSeeAll=1", "HideMenu=0"};

    // No video server: no video pair; registration without password: no password.
    meeting->loginMode = LoginRegistration;
    meeting->AssignPassword("pw");
    EXPECT_EQ(ParsedByPhp(meeting->GetHostViewerParams("Ann Lee", "h9", 1, 0)),
              Join({Head("h9"), Tail(), fixed, kSounds, all, me,
                    {"FrameCount=10", "DefLocale=", "CanShareSlide=1", "LogoFile=mylogo.jpg",
                     "AppName=Quorvex Test"}}));

    // A video server with a chosen entry; password modes add the password.
    host.locale = "pt_BR";
    host.options.videoServerUrl = "rtmp://video.example.org/live";
    host.options.enableVideoChoice = 1;
    VideoServer server;
    server.type = "red5";
    server.windowWidth = 320;
    server.bandwidth = 256;
    server.maxWindows = 4;
    host.options.videoServer = server;
    room.publishing.background = "sky.jpg";
    InitFile& init = host.UseInitFile();
    init.aboutUrl = "http://init/about";
    init.downloadUrl = "http://init/get";
    init.shareMedia = true;
    for (int mode : {LoginNameAndPassword, LoginRegistrationAndPassword}) {
        meeting->loginMode = mode;
        Lines lines = ParsedByPhp(meeting->GetHostViewerParams("Ann Lee", "h9", 1, 0));
        ASSERT_GT(lines.size(), 12u);
        const std::string video = lines[13];
        EXPECT_TRUE(std::regex_match(video, std::regex("VideoUrl=rtmp://video.example.org/live/"
                                                       "nmeetings/mt3e8_[0-9a-f]+")))
            << video;
        lines.erase(lines.begin() + 13);
        EXPECT_EQ(lines, Join({Head("h9"), Tail(), fixed, kSounds,
                               {"ShowVideo=2", "VideoType=red5", "VideoWidth=320", "VideoBandwidth=256",
                                "MaxVideos=4"},
                               all,
                               {"Background=sky.jpg"},
                               me,
                               {"Password=pw", "FrameCount=10", "DefLocale=pt", "AboutUrl=http://init/about",
                                "CanShareMedia=1", "MediaListUrl=../../../nmedia/", "CanShareSlide=1",
                                "LogoFile=mylogo.jpg", "AppName=Quorvex Test"}}))
            << mode;
    }

    // The host's video switch off, or no entry: the show-video pair alone.
    for (bool videoHost : {false, true}) {
        host.options.videoHost = videoHost;
        if (videoHost) host.options.videoServer.reset();
        host.options.enableVideoChoice = 0;
        const Lines lines = ParsedByPhp(meeting->GetHostViewerParams("Ann Lee", "h9", 1, 0));
        ASSERT_GT(lines.size(), 14u);
        EXPECT_EQ(lines[12], "ShowVideo=1");
        EXPECT_EQ(lines[14], "CanSendAll=1") << videoHost;
    }
}

// -------------------------------------------------------------------- pages

class MeetingPages : public ViewerParams {
protected:
    void SetUp() override
    {
        ViewerParams::SetUp();
        CombinedScriptMode = true;
        SitePhpExtension = "php";
        room.roomUrl = "http://example.org/room";
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle("Q&A <script>alert(\"x\")</script> 'quoted'");
        meeting->SetDescription("Line one & <b>two</b>\nsee http://example.org/a?b=1&c=2 \"now\"\nlast");
        room.publishing.host.fullName = "Ann <Lee> & \"Co\"";
        room.publishing.host.title = "Chief";
        room.publishing.host.email = "ann@example.org";
        room.publishing.host.company = "Lee & Sons";
    }

    std::string Check(const wxString& page, const std::string& mode, std::vector<std::string> extra = {})
    {
        TempDir dir;
        WriteBytes(dir.File("page.html"), Narrow(page));
        extra.push_back("TITLE=" + Narrow(meeting->GetMeetingTitle()));
        extra.push_back("DESCRIPTION=" + Narrow(meeting->GetDescription()));
        extra.push_back("HOST=" + Narrow(room.publishing.host.fullName));
        return CheckPage(dir.File("page.html"), mode, extra);
    }

    wxString Resource(const char* name) const { return Wide(SourceDir() + "/res/" + name); }
};

TEST_F(MeetingPages, MeetingPageShowsTypedTextsAndNoMarker)
{
    ForbidDialogs noDialogs;
    meeting->telephoneOn = true;
    meeting->SetPhone("+1 555 0100");
    const wxString page = meeting->LoadPageTemplate(Resource("meeting_template.html"), wxString());
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(Check(page, "meeting", {"VIEW=http://example.org/room/nmeetings/mt3e8/dravo.php"}), "");
    EXPECT_TRUE(page.Contains("+1 555 0100"));
    EXPECT_TRUE(page.Contains(">Attend Meeting<"));
    EXPECT_TRUE(page.Contains(host.footer));
    EXPECT_TRUE(page.Contains("<a href=\"http://example.org/a?b=1&amp;c=2\">"));

    // A recording offers playback; a view folder gives the offline page.
    meeting->status = MeetingRecorded;
    meeting->telephoneOn = false;
    const wxString offline = meeting->LoadPageTemplate(Resource("meeting_template.html"), "/tmp/export");
    EXPECT_EQ(Check(offline, "meeting", {"VIEW=/tmp/export/dravo.html"}), "");
    EXPECT_TRUE(offline.Contains(">Play Recording<"));
    EXPECT_FALSE(offline.Contains("+1 555 0100")) << "numbers only with the telephone option";
}

TEST_F(MeetingPages, TheHostRowNamesTheProfileWhileTheRoomsHostWasNeverFilled)
{
    ForbidDialogs noDialogs;
    host.profile = {"Pat Profile", "Lead", "Profile Co", "pat@example.org", "+1 555 0199", "", ""};
    const AttendeeInfo roomHost = room.publishing.host;
    struct Case {
        const char* what;
        AttendeeInfo roomCard;
        int status;
        const char* viewFolder;
        const char* shown;
        const char* mail;
    } cases[] = {
        {"meeting, room host never filled", {}, MeetingPending, "", "Pat Profile Lead Profile Co", "pat@example.org"},
        {"recording copy, room host never filled", {}, MeetingRecorded, "/tmp/export", "Pat Profile Lead Profile Co",
         "pat@example.org"},
        {"room host filled", roomHost, MeetingPending, "", "Ann <Lee> & \"Co\" Chief Lee & Sons", "ann@example.org"},
        {"room host with an e-mail only", {"", "", "", "desk@example.org", "", "", ""}, MeetingPending, "", "",
         "desk@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.publishing.host = c.roomCard;
        meeting->status = c.status;
        const wxString page = meeting->LoadPageTemplate(Resource("meeting_template.html"), c.viewFolder);
        ASSERT_FALSE(page.empty());
        TempDir dir;
        WriteBytes(dir.File("page.html"), Narrow(page));
        EXPECT_EQ(CheckPage(dir.File("page.html"), "meeting",
                            {"HOSTROW=" + std::string(c.shown), "MAIL=mailto:" + std::string(c.mail)}),
                  "");
    }
}

TEST_F(MeetingPages, MarkersAreReplacedEverywhereAndUnknownOnesStay)
{
    wxString page = "<!--MEETING_TITLE-->|<!--MEETING_TITLE-->|<!--MEETING_DATE-->|<!--TIME_ZONE-->|<!--OTHER-->";
    meeting->SetMeetingTitle("T");
    meeting->BuildMeetingPage(page, wxString());
    EXPECT_EQ(page, "T|T|||<!--OTHER-->") << "no schedule: empty date and time zone";

    meeting->scheduled = true;
    meeting->start = 1'800'000'000'000LL;
    wxString timed = "<!--MEETING_TIME-->|<!--TIME_ZONE-->";
    meeting->BuildMeetingPage(timed, wxString());
    EXPECT_TRUE(std::regex_match(Narrow(timed), std::regex(".+\\|UTC[+-][0-9]{2}:[0-9]{2}"))) << Narrow(timed);

    NMeetingInfoDlg roomless(nullptr);
    wxString untouched = "<!--MEETING_TITLE-->";
    roomless.BuildMeetingPage(untouched, wxString());
    EXPECT_EQ(untouched, "<!--MEETING_TITLE-->");
}

TEST_F(MeetingPages, BadTemplatesGiveAnEmptyPageAndAMessage)
{
    TempDir dir;
    WriteBytes(dir.File("plain.html"), "<html><!--MEETING_TITLE--></html>");
    WriteBytes(dir.File("meeting.html"), "<meta content=\"MeetingTemplate\"><!--MEETING_TITLE-->");
    WriteBytes(dir.File("latin1.html"), "<meta content=\"MeetingTemplate\">\xE9\xFF");
    const struct {
        const char* what;
        std::function<wxString()> build;
        const char* message;
    } cases[] = {
        {"missing meeting template", [&] { return meeting->LoadPageTemplate(Wide(dir.File("none.html")), ""); },
         "Couldn't open file '"},
        {"meeting template without its tag", [&] { return meeting->LoadPageTemplate(Wide(dir.File("plain.html")), ""); },
         "Invalid template file"},
        {"meeting template not UTF-8", [&] { return meeting->LoadPageTemplate(Wide(dir.File("latin1.html")), ""); },
         nullptr},
        {"missing registration template", [&] { return meeting->BuildRegistrationPage(Wide(dir.File("none.html"))); },
         "Couldn't read file '"},
        {"registration template with the meeting tag only",
         [&] { return meeting->BuildRegistrationPage(Wide(dir.File("meeting.html"))); }, "Invalid template file"},
    };
    for (const auto& c : cases) {
        ErrorCapture errors;
        EXPECT_TRUE(c.build().empty()) << c.what;
        if (c.message) {
            ASSERT_EQ(errors.errors.size(), 1u) << c.what;
            EXPECT_TRUE(errors.errors[0].StartsWith(c.message)) << c.what << ": " << Narrow(errors.errors[0]);
        }
    }
}

TEST_F(MeetingPages, RegistrationPageOpenAndClosed)
{
    ForbidDialogs noDialogs;
    meeting->loginMode = LoginRegistration;
    const wxString open = meeting->BuildRegistrationPage(Resource("registration_template.html"));
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(Check(open, "open", {"ACTION=http://example.org/room/nmeetings/mt3e8/nscript20310.php?s=nregister"}), "");
    EXPECT_TRUE(open.Contains("If you have already registered, click here."));

    // The lists are built once: a later page takes the kept texts as they are.
    const wxString states = StateOptionText();
    ASSERT_EQ(states.Freq('\n'), 97);
    ASSERT_EQ(CountryOptionText().Freq('\n'), 260);
    StateOptionText() = "<option value=\"KEPT\">Kept</option>\n";
    const wxString second = meeting->BuildRegistrationPage(Resource("registration_template.html"));
    EXPECT_TRUE(second.Contains("<option value=\"KEPT\">Kept</option>"));
    EXPECT_FALSE(second.Contains("\"AGS\""));
    StateOptionText() = states;

    meeting->registration = 1;
    const wxString closed = meeting->BuildRegistrationPage(Resource("registration_template.html"));
    EXPECT_EQ(Check(closed, "closed"), "");
    EXPECT_TRUE(closed.Contains("<!--BEGIN_REGISTRATION--><!--END_REGISTRATION-->"));

    // Closed without the begin marker: nothing is removed.
    TempDir dir;
    WriteBytes(dir.File("t.html"), "<meta content=\"RegistrationTemplate\"><form></form><!--END_REGISTRATION-->"
                                   "<!--REGISTRATION_STATUS_TEXT--><!--REGISTERED_ATTEND_TEXT-->");
    EXPECT_EQ(Narrow(meeting->BuildRegistrationPage(Wide(dir.File("t.html")))),
              "<meta content=\"RegistrationTemplate\"><form></form><!--END_REGISTRATION-->"
              "Registration for this meeting is closed.<!--REGISTERED_ATTEND_TEXT-->");
}

// Every page attendees read of a meeting, as the meeting's save and the
// recording copy build them from the shipped templates.
TEST_F(MeetingPages, EveryAttendeePageIsValidAndSaysTheViewerIsNotIncluded)
{
    ForbidDialogs noDialogs;
    publishingtest::LocalTimeZone zone(publishingtest::kCentralEurope);
    meeting->scheduled = true;
    meeting->start = int64_t(1797580800) * 1000;  // 2026-12-18 08:00 UTC
    meeting->duration = 3600 * 1000;
    const std::string when = "Friday 18 December 2026, 09:00 UTC+01:00";
    struct Case {
        const char* what;
        int status;
        int login;
        int registration;
        const char* viewFolder;  // null: the registration page
        const char* notice;
    } cases[] = {
        {"meeting page", MeetingPending, LoginNameOnly, 0, "", "see when the meeting takes place"},
        {"recording copy", MeetingRecorded, LoginNameOnly, 0, "/tmp/export", "see when the meeting took place"},
        {"registration open", MeetingPending, LoginRegistration, 0, nullptr, "you can register for the meeting"},
        {"registration closed", MeetingPending, LoginRegistration, 1, nullptr, "see when the meeting takes place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meeting->status = c.status;
        meeting->loginMode = c.login;
        meeting->registration = c.registration;
        const wxString page = c.viewFolder ? meeting->LoadPageTemplate(Resource("meeting_template.html"), c.viewFolder)
                                           : meeting->BuildRegistrationPage(Resource("registration_template.html"));
        ASSERT_FALSE(page.empty());
        TempDir dir;
        WriteBytes(dir.File("page.html"), Narrow(page));
        EXPECT_EQ(CheckAttendeePage(dir.File("page.html"), {when, c.notice}), "");
        EXPECT_EQ(page.Contains("you can register"), std::string(c.notice) == "you can register for the meeting");
        EXPECT_TRUE(page.Contains("<html lang=\"en\">"));
    }
}

// Templates of older rooms link the plugin markers to the plugin's vendor:
// the links go with their markers, and the notice takes the first marker's place.
TEST(AttendeePageMarkers, PluginLinksOfOlderTemplatesAreDropped)
{
    const wxString notice = XmlEscape(GetViewerNotice(AttendeePage::Meeting), false);
    struct Case {
        const char* what;
        const char* page;
        wxString expected;
    } cases[] = {
        {"the old default line",
         "<p><!--REQUIRE_FLASH_TEXT--> <a href=\"https://www.adobe.com/\"><!--CHECK_FLASH_TEXT--></a> | <a "
         "href=\"https://www.adobe.com/\"><!--DOWNLOAD_FLASH_TEXT--></a></p>",
         "<p>" + notice + "</p>"},
        {"upper-case tags, one link",
         "<P><!--REQUIRE_FLASH_TEXT--><BR><A HREF='x' target=_blank> <!--DOWNLOAD_FLASH_TEXT--> </A></P>",
         "<P>" + notice + "<BR></P>"},
        {"a marker without a link", "[<!--CHECK_FLASH_TEXT-->]", "[]"},
        {"the notice's own marker", "<p class=\"notice\"><!--VIEWER_NOTICE_TEXT--></p>",
         "<p class=\"notice\">" + notice + "</p>"},
        {"other links stay", "<abbr title=\"t\">x</abbr> <a href=\"y\">z</a>",
         "<abbr title=\"t\">x</abbr> <a href=\"y\">z</a>"},
        {"language", "<html lang=\"<!--PAGE_LANGUAGE-->\">", "<html lang=\"en\">"},
    };
    publishingtest::TestMeetingHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxString page = c.page;
        FillAttendeePageMarkers(page, AttendeePage::Meeting);
        EXPECT_EQ(Narrow(page), Narrow(c.expected));
    }
    for (const auto& [locale, lang] : std::vector<std::pair<const char*, const char*>>{
             {"de", "de"}, {"pt_BR", "pt-BR"}, {"sr_RS@latin", "sr-RS"}, {"", "en"}}) {
        host.locale = locale;
        EXPECT_EQ(Narrow(GetPageLanguage()), lang) << locale;
    }
}

// A meeting's time as attendees read it: the local time with the zone in
// force at that moment, wherever the host's clock stands today.
TEST(AttendeePageTimes, StartWrittenOutWithTheZoneOfThatDay)
{
    struct Case {
        const char* zone;
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {publishingtest::kCentralEurope, 1797580800, "Friday 18 December 2026, 09:00 UTC+01:00"},
        {publishingtest::kCentralEurope, 1784361600, "Saturday 18 July 2026, 10:00 UTC+02:00"},
        {"UTC0", 1797580800, "Friday 18 December 2026, 08:00 UTC+00:00"},
        {"NST3:30NDT,M3.2.0,M11.1.0", 1797580800, "Friday 18 December 2026, 04:30 UTC-03:30"},
        {"UTC0", 2240611200, "Tuesday 1 January 2041, 00:00 UTC+00:00"},  // after January 2038
        {"UTC0", -1, "Wednesday 31 December 1969, 23:59 UTC+00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        publishingtest::LocalTimeZone zone(c.zone);
        EXPECT_EQ(Narrow(FormatMeetingStart(c.seconds * 1000)), c.expected);
    }
}

TEST(RegionOptions, TablesHoldTheirRows)
{
    EXPECT_STREQ(StateOptions[0].name, "California");
    EXPECT_STREQ(StateOptions[96].code, "Other");
    EXPECT_STREQ(StateOptions[10].code, "BC");
    EXPECT_STREQ(CountryOptions[242].code, "US");
    EXPECT_STREQ(CountryOptions[242].name, "United States");
    EXPECT_STREQ(CountryOptions[259].name, "Other");
}

// ------------------------------------------------------------- addresses

TEST_F(MeetingPages, AddressesHandedOut)
{
    EXPECT_EQ(meeting->GetPageUrl(), "http://example.org/room/nmeetings/mt3e8/dravo.php");
    meeting->loginMode = LoginRegistrationAndPassword;
    EXPECT_EQ(meeting->GetPageUrl(), "http://example.org/room/nlogin.php?id=1000");

    const struct {
        int identification;
        bool withPassword;
        const char* expected;
    } cases[] = {
        {0, false, "?user=USER"},
        {0, true, "?user=USER&pass=a%26b%3Dc%20d%23%C3%A9"},
        {1, false, "?email=EMAIL"},
        {1, true, "?email=EMAIL&pass=a%26b%3Dc%20d%23%C3%A9"},
        {2, true, ""},
    };
    meeting->oneClickPassword = wxString::FromUTF8("a&b=c d#é");
    for (const auto& c : cases) {
        meeting->oneClickIdentification = c.identification;
        meeting->oneClickWithPassword = c.withPassword;
        EXPECT_EQ(Narrow(meeting->GetOneClickUrl()),
                  std::string("http://example.org/room/nmeetings/mt3e8/dravo.php") + c.expected);
    }

    wxString embed;
    {
        ShippedFolder program(SourceDir());
        embed = meeting->GetEmbedHtml();
    }
    EXPECT_TRUE(embed.Contains("data=\"http://example.org/room/dravo.swf?VarsFile="
                               "http://example.org/room/nmeetings/mt3e8/nparams.inf\""))
        << Narrow(embed);
    EXPECT_FALSE(embed.Contains("<!--"));
    {
        ErrorCapture errors;
        TempDir elsewhere;
        ShippedFolder program(elsewhere.Path());
        EXPECT_TRUE(meeting->GetEmbedHtml().empty());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0], "Couldn't open file 'res/embed.html'.");
    }
}

TEST(MeetingTemplates, ChoiceOfTemplate)
{
    EXPECT_EQ(ChooseTemplate("", "", "res/x.html"), "res/x.html");
    EXPECT_EQ(ChooseTemplate("Default", "i.html", "res/x.html"), "i.html");
    EXPECT_EQ(ChooseTemplate("own.html", "i.html", "res/x.html"), "own.html");
}

}  // namespace
