// A meeting played through the real event script of a test site: the attendee
// list the host fetches, the log the site keeps and the reports made of it,
// registrations sent through the published form, and what an anonymous
// visitor gets of all that personal data (nothing).
#include "EventTestText.h"
#include "meeting/AttendeeListFile.h"
#include "meeting/HtmlReportWriter.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/RegistrationListFile.h"
#include "meeting/TextReportWriter.h"
#include "meeting/XmlReportWriter.h"
#include "net/ScriptRequest.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "util/TextUtil.h"
#include "PublishingTestSupport.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Plays a meeting against a served test site and checks what its scripts store and give back. The
// fixture serves a room, fills an NMeetingInfoDlg as plain data and creates its folder on the
// site; each test then saves it. Tests that send events also set the host and the shared event
// context, which carries the meeting's key. Events end up in the attendee list and in a log that
// the report writers read; form posts end up in a registration file. Plain curl requests stand
// beside the host's own calls, which shows that what is refused does exist.
auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";
// 42 is the host's user id within the meeting, while h1 and room-code are the login of the room.
// The refusal cases rely on the two being different things.
const char kHostId[] = "42";
const char kRoomId[] = "h1";
const char kRoomCode[] = "room-code";

// Texts are compared as UTF-8 bytes, so accented names are checked exactly and failures print
// readably.
std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// A command's output; a curl command sends the secrets of its addresses in
// the body, as the program does.
std::string Output(const std::vector<std::string>& argv)
{
    std::string output;
    // The exit status is not looked at: callers judge by the text alone. An empty argv throws from
    // at().
    RunCommand(argv.at(0) == "curl" ? WithSecretsInBody(argv) : argv, &output);
    return output;
}

// The report checker (python3-html5lib from Debian's interpreter); empty when content.
std::string CheckReport(const std::string& mode, const std::string& file, const std::vector<std::string>& wanted)
{
    std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/meeting/check_report.py", mode, file};
    argv.insert(argv.end(), wanted.begin(), wanted.end());
    std::string output;
    const int code = RunCommand(argv, &output);
    // Exit code and output go into the returned text, so comparing it with "" prints the checker's
    // complaint when the test fails.
    return code == 0 ? std::string() : "exit " + std::to_string(code) + ": " + output;
}

class AgentHost : public publishingtest::TestMeetingHost {
public:
    bool IsDravoAgent(const wxString& agent) const override { return agent.Contains("Dravo"); }
};

class AttendanceSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, kRoomId, kRoomCode));
        room.publishing.meetingTemplate = Wide(SourceDir() + "/res/meeting_template.html");
        room.publishing.registrationTemplate = Wide(SourceDir() + "/res/registration_template.html");
        // Settings go to a file in the temporary folder instead of the user's own. Set returns the
        // configuration in force before, which TearDown puts back.
        previous_ = wxConfigBase::Set(
            new wxFileConfig("t", "t", Wide(dir.File("settings.ini")), wxString(), wxCONFIG_USE_LOCAL_FILE));
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        // 0x3e8 becomes the folder name mt3e8, which MeetingUrl spells out; a change of the id has
        // to be made there too.
        meeting->id = 0x3e8;
        meeting->SetFolderFromId();
        // The accent, ampersand, angle brackets and quotes have to come through the meeting file,
        // the log and the reports unchanged.
        meeting->SetMeetingTitle(Wide("Caf\u00e9 & <Q&A> \"weekly\""));
        meeting->SetHostID(kHostId);
        meeting->scheduled = true;
        // Start and duration are in milliseconds: one hour from the first moment of 2100 in UTC.
        // The registration test expects this same start in the entries it reads back.
        meeting->start = 4'102'444'800'000LL;  // 2100
        meeting->duration = 3'600'000;
        ASSERT_TRUE(meeting->CreateOnSite());
    }
    void TearDown() override
    {
        // The event context holds a pointer to the room's HTTP object, so it is cleared before the
        // fixture's members are destroyed. The meeting, which points to the room, goes next. Set
        // then hands back the test's configuration, which is deleted while its temporary folder
        // still exists.
        SetEventContext(nullptr, "", "", "");
        meeting.reset();
        delete wxConfigBase::Set(previous_);
    }

    std::string MeetingUrl(const std::string& rest) const
    {
        // Addresses the meeting's own stub script; RoomNftp below addresses the room's.
        return site.Url(std::string(kRoom) + "/nmeetings/mt3e8/" + rest);
    }
    std::string RoomNftp(const std::string& query) const
    {
        // Adds no login of its own, so a query without id and code is an anonymous visitor's.
        return site.Url(std::string(kRoom) + "/" + site.StubName() + "?s=nftp&" + query);
    }
    // The attendee script's request as the main window builds it.
    wxString AttendeeRequest(const wxString& from) const
    {
        return MakeScriptUrl(meeting->GetFolder(), "ngetattendees", meeting->HostKeyQuery()) + "&evtdir=" +
               EncodeUrlText(meeting->GetEventFolder()) + "&from=" + EncodeUrlText(from);
    }
    std::vector<std::unique_ptr<Attendee>> FetchAttendees(bool& loaded)
    {
        // Load fills the list with raw pointers that the caller has to delete, so they are moved
        // into owners at once. The result of Load is passed out separately, since an empty list is
        // also a valid answer, as after the end of the meeting.
        std::vector<Attendee*> list;
        AttendeeListFile file(AttendeeRequest(kHostId), &room.site, &list, "Dravo");
        loaded = file.Load();
        std::vector<std::unique_ptr<Attendee>> owned;
        for (Attendee* a : list) owned.emplace_back(a);
        return owned;
    }
    // Posts an event's body as another client would (its own user agent).
    std::string PostAs(const std::string& agent, const std::string& query, const MeetingEvent& event)
    {
        // The body goes through a file and --data-binary so that curl sends its bytes unaltered.
        // With -g curl takes brackets and braces in the address literally.
        WriteBytes(dir.File("body"), eventtest::EventText(event, false));
        return Output({"curl", "-s", "-g", "-A", agent, "-H", "Content-Type: application/octet-stream", "--data-binary",
                    "@" + dir.File("body"),
                    MeetingUrl(site.StubName() + "?s=npostevent&evtdir=" + Narrow(meeting->GetEventFolder()) + "&" +
                               query)});
    }

    TempDir dir;
    TestSite site;
    TestMeetingRoom room;
    AgentHost host;
    ScriptedSitePrompts prompts;
    std::unique_ptr<NMeetingInfoDlg> meeting;

private:
    wxConfigBase* previous_ = nullptr;
};

struct Flags {
    const char* userId;
    uint32_t flags;
    int icon;
};

}  // namespace

TEST_F(AttendanceSiteTest, AMeetingPlayedThroughGivesAttendeesLogAndReports)
{
    // The meeting is saved and its host set before GetHostKey is read for the event context.
    ASSERT_TRUE(meeting->Save());
    ASSERT_TRUE(meeting->SetHost(kHostId));
    SetEventContext(&room.site.GetHttp(), kHostId,
                    MakeScriptUrl(room.site.GetSiteUrl() + meeting->GetFolder(), "npostevent", wxString()),
                    meeting->GetEventFolder(), meeting->GetHostKey());

    AttendeeInfo zoe;
    // Both kinds of quotes, an ampersand, angle brackets and a non-ASCII letter in one name: each
    // output format below has to give it back whole.
    zoe.fullName = Wide("Zo\u00eb & \"Al\" <O'Neil>");
    zoe.email = "zoe@example.org";
    zoe.company = "Acme & Sons";
    zoe.title = "CTO <ops>";
    zoe.phone = "+1 555 0100";
    AttendeeInfo ann;
    ann.fullName = "Ann Smith";
    ann.email = "ann@example.org";

    // In Send the addressee comes first and the sender second: drawing is allowed to a1, while the
    // raised hand comes from a1.
    ASSERT_TRUE(StartMeetingEvent().Send("", "", ""));
    ASSERT_TRUE(AddAttendeeEvent(zoe).Send("", "a1", "Zoe"));
    // The second attendee joins from a separate client with its own user agent, not through the
    // program's event context.
    ASSERT_EQ("OK", PostAs("Mozilla/5.0 Dravo/2.0.31", "type=AddAttendee&from=a2&id=9", AddAttendeeEvent(ann)));
    ASSERT_TRUE(AllowDrawingEvent().Send("a1", "", ""));
    ASSERT_TRUE(AllowPresentingEvent().Send("a2", "", ""));
    ASSERT_TRUE(RaiseHandEvent().Send("", "a1", ""));

    bool loaded = false;
    auto attendees = FetchAttendees(loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(2u, attendees.size());
    // The flags of a1 come from the drawing right and the raised hand; both are taken back later
    // and the value is then 0. The rights of a2 come from AllowPresenting.
    const Flags during[] = {{"a1", 0x11, 7}, {"a2", 0x06, 4}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(during[i].userId);
        EXPECT_EQ(during[i].userId, Narrow(attendees[i]->userId));
        EXPECT_EQ(during[i].flags, attendees[i]->flags);
        EXPECT_EQ(during[i].icon, attendees[i]->GetImageIndex());
        EXPECT_EQ("127.0.0.1", Narrow(attendees[i]->ipAddress));
        // Attendee times are in seconds, unlike the milliseconds of meetings and registrations.
        // The bound only tells a real clock time from an unset one.
        EXPECT_GT(attendees[i]->startTime, 1700000000);
    }
    EXPECT_EQ(Narrow(zoe.fullName), Narrow(attendees[0]->card.fullName));
    EXPECT_EQ(Narrow(zoe.company), Narrow(attendees[0]->card.company));
    EXPECT_EQ(Narrow(zoe.title), Narrow(attendees[0]->card.title));
    EXPECT_EQ(Narrow(zoe.phone), Narrow(attendees[0]->card.phone));
    EXPECT_EQ("Ann Smith", Narrow(attendees[1]->card.fullName));

    // The list holds addresses and cards: the host's id alone, an attendee's
    // id, the room's code or a wrong key get nothing; the meeting's key is the host's.
    const std::string query = "evtdir=" + Narrow(meeting->GetEventFolder());
    const std::string key = "&key=" + Narrow(meeting->GetHostKey());
    std::string wrongKey = key;
    // Changes the last character to another digit, so the key keeps its length but is sure to
    // differ: one ending in 0 then ends in 1, any other in 0.
    wrongKey.back() = wrongKey.back() == '0' ? '1' : '0';
    // The second row carries the right key and is still refused, because the sender it names is
    // not the host.
    const struct {
        std::string query;
        std::string reply;
    } refusals[] = {
        {query + "&from=42", "ERROR: not authorized"},
        {query + "&from=a1" + key, "ERROR: not authorized"},
        {query + "&from=42&id=h1&code=room-code", "ERROR: not authorized"},
        {query + "&from=42" + wrongKey, "ERROR: not authorized"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(r.reply, Output({"curl", "-s", "-g", MeetingUrl(site.StubName() + "?s=ngetattendees&" + r.query)}))
            << r.query;

    ASSERT_TRUE(UnraiseHandEvent().Send("", "a1", ""));
    ASSERT_TRUE(DenyDrawingEvent().Send("a1", "", ""));
    PollQuestion question;
    // Choices count from 0, so 1 marks "<Non>", which the text report shows as "B*".
    question.id = 5;
    question.text = Wide("Caf\u00e9 <best> & \"why\"?");
    question.choices.Add("Oui & non");
    question.choices.Add("<Non>");
    question.choices.Add(Wide("Peut-\u00eatre"));
    question.correct = 1;
    ASSERT_TRUE(SendQuestionEvent(question).Send("", "", ""));
    // The votes that count are a1 for 0, a2 for 1 and zz for 2. The earlier 2 of a2 is replaced,
    // and the 2 that a1 sends after the end is dropped. That gives one vote of three per choice,
    // the "33% (1/3)" of the reports.
    ASSERT_TRUE(SendAnswerEvent(5, 0).Send("", "a1", ""));
    ASSERT_TRUE(SendAnswerEvent(5, 2).Send("", "a2", ""));
    ASSERT_TRUE(SendAnswerEvent(5, 1).Send("", "a2", ""));  // his last answer counts
    ASSERT_TRUE(SendAnswerEvent(5, 2).Send("", "zz", ""));
    ASSERT_TRUE(EndQuestionEvent().Send("", "", ""));
    ASSERT_TRUE(SendAnswerEvent(5, 2).Send("", "a1", ""));  // too late
    // He leaves before the log is read, yet the reports must still give his full name beside his
    // answer.
    ASSERT_TRUE(RemoveAttendeeEvent().Send("", "a2", ""));

    attendees = FetchAttendees(loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(1u, attendees.size());
    EXPECT_EQ("a1", Narrow(attendees[0]->userId));
    EXPECT_EQ(0u, attendees[0]->flags);
    EXPECT_EQ(0, attendees[0]->GetImageIndex());

    ASSERT_TRUE(EndMeetingEvent().Send("", "", ""));
    // The list must load and be empty: the end of the meeting clears a1, who never left, without
    // making the request fail.
    attendees = FetchAttendees(loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(attendees.empty());

    // The log: one file of the day, named with a random part that the report
    // page splits into its display name and number 1.
    wxArrayString logs;
    ASSERT_TRUE(room.site.ScriptListDir(logs, "nlogs", ".xml", 1));
    ASSERT_EQ(1u, logs.size()) << Narrow(wxJoin(logs, '\n'));
    std::smatch match;
    // The match refers into this string, and the report lambda reads it later, so the line needs a
    // name and has to live as long as the match.
    const std::string line = Narrow(logs[0]);
    // Group 1 is the file name, used for the path; group 2 is the same without "_1.xml" and serves
    // as the log's name in the reports. The number after the blank is the size.
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(((\d{4}-\d\d-\d\d-[0-9a-f]{16})_1\.xml) \d+)"))) << line;
    const std::string logPath = "nlogs/" + match[1].str();
    EXPECT_EQ("", Output({"xmllint", "--noout", site.Path(std::string(kRoom) + "/" + logPath)}));

    // A writer takes Begin, then its logs, then End. The stream is closed when the lambda returns,
    // so the callers read a finished file.
    const auto report = [&](ReportWriter& writer, const std::string& name) {
        wxFileOutputStream stream(Wide(dir.File(name)));
        writer.Begin(&stream, &room.site, "Activity Report", "");
        writer.AddLog(Wide(logPath), Wide(match[2].str()));
        writer.End();
        return dir.File(name);
    };
    TextReportWriter text;
    const std::string textReport = ReadBytes(report(text, "report.txt"));
    const std::string title = "Caf\u00e9 & <Q&A> \"weekly\"";
    EXPECT_NE(std::string::npos, textReport.find("[meeting]\t'" + title + "'\r\n")) << textReport;
    EXPECT_NE(std::string::npos, textReport.find("'" + Narrow(zoe.fullName) + "'")) << textReport;
    // The row without a name is the vote of zz, who never joined and so has no card. The bar has
    // ten places, three of them filled for 33%.
    EXPECT_NE(std::string::npos,
              textReport.find("\tQuestion:Caf\u00e9 <best> & \"why\"?\r\n\t\tA : Oui & non\r\n\t\tB*: <Non>\r\n"
                              "\t\tC : Peut-\u00eatre\r\n\t\tA  B* C  \r\n"
                              "\t\tX               " + Narrow(zoe.fullName) + "\r\n"
                              "\t\t   X            Ann Smith\r\n"
                              "\t\t      X         \r\n"
                              "\t\tA : ***-------  33% (1/3)\r\n"))
        << textReport;

    HtmlReportWriter html;
    // The wanted strings are given as typed, not in escaped form.
    EXPECT_EQ("", CheckReport("html", report(html, "report.html"),
                              {title, Narrow(zoe.fullName), "Acme & Sons", "CTO <ops>", "Ann Smith",
                               "Caf\u00e9 <best> & \"why\"?", "Oui & non", "<Non>", " 33% (1/3)"}));
    XmlReportWriter xml;
    const std::string xmlReport = report(xml, "report.xml");
    EXPECT_EQ("", Output({"xmllint", "--noout", xmlReport}));
    EXPECT_EQ("", CheckReport("xml", xmlReport,
                              {title, Narrow(zoe.fullName), "Caf\u00e9 <best> & \"why\"?", "Peut-\u00eatre"}))
        << ReadBytes(xmlReport);
}

TEST_F(AttendanceSiteTest, RegistrationsComeInThroughThePublishedForm)
{
    // The login mode has to be in the saved meeting before the form is posted to the site.
    meeting->loginMode = LoginRegistration;
    ASSERT_TRUE(meeting->Save());
    const wxString page = meeting->BuildRegistrationPage(room.publishing.registrationTemplate);
    ASSERT_FALSE(page.empty());
    WriteBytes(dir.File("page.html"), Narrow(page));
    const std::string form = Output({"/usr/bin/python3", SourceDir() + "/tests/meeting/check_report.py", "form",
                                  dir.File("page.html")});
    // The posts below go to this address, so the check ties the published form to the script that
    // is then tried.
    const std::string action = MeetingUrl(site.StubName() + "?s=nregister");
    ASSERT_NE(std::string::npos, form.find("\"action\": \"" + action + "\"")) << form;
    for (const char* field : {"okmessage", "email", "fullname", "companyname", "street", "state", "country"})
        EXPECT_NE(std::string::npos, form.find(std::string("[\"") + field + "\"")) << field << form;

    // With --data-urlencode curl encodes what follows the first "=", so "street==HYPERLINK" sends
    // a value that itself begins with "=". The status code is put on a line after the reply, which
    // lets one search find a message or a 400.
    const auto post = [&](const std::vector<std::string>& fields) {
        std::vector<std::string> argv = {"curl", "-s", "-w", "\n%{http_code}"};
        for (const std::string& f : fields) argv.insert(argv.end(), {"--data-urlencode", f});
        argv.push_back(action);
        return Output(argv);
    };
    const std::string messages = "okmessage=Your registration has been completed.<br>Thanks";
    // The first two posts are accepted and the other five must leave no entry. The second sends
    // okmessage twice: the later one is used and its script tag comes back escaped, while the <br>
    // of the first reply stays as it is.
    const struct {
        std::vector<std::string> fields;
        const char* reply;
    } posts[] = {
        {{messages, "email=zoe@example.org", "fullname=Zo\u00eb & \"Al\" <O'Neil>", "companyname=Acme, Inc.",
          "street==HYPERLINK(\"x\")", "phonenumber=+1 555", "state=", "country=FR"},
         "Your registration has been completed.<br>Thanks</p>"},
        {{messages, "email=ann@example.org", "fullname=Ann Smith", "okmessage=<script>x</script>"},
         "&lt;script&gt;x&lt;/script&gt;</p>"},
        {{"email=x@example.org", "incompletemessage=Missing required field:"}, "Missing required field: fullname"},
        {{"email=x@example.org", "fullname=X", "submittime=1"}, "400"},
        {{"email=x@example.org", "fullname=X", "Bad-Name=1"}, "400"},
        // XML would read it as a namespace declaration, not as a field.
        {{"email=x@example.org", "fullname=X", "xmlns=urn:x"}, "400"},
        {{"email=x@example.org", "fullname=" + std::string(2000, 'x')}, "400"},
    };
    for (const auto& p : posts) EXPECT_NE(std::string::npos, post(p.fields).find(p.reply)) << p.fields[1];

    // The list: read by the program, one entry deleted and written back.
    wxArrayString names;
    // With 0 as the last argument the lines are bare file names; with 1, as for the log, the size
    // follows.
    ASSERT_TRUE(room.site.ScriptListDir(names, Narrow(meeting->GetFolder()) + "/nregistrations", ".xml", 0));
    ASSERT_EQ(1u, names.size());
    EXPECT_TRUE(std::regex_match(Narrow(names[0]), std::regex("nreg_[0-9a-f]{16}\\.xml"))) << Narrow(names[0]);
    const wxString path = meeting->GetFolder() + "/nregistrations/" + names[0];
    std::vector<Registration*> list;
    ASSERT_TRUE(RegistrationListFile(path, &room.site, &list).Load());
    ASSERT_EQ(2u, list.size());
    // The owners are made in the order of the list, so both have the same indexes. The deletion
    // further down relies on this.
    std::vector<std::unique_ptr<Registration>> owned;
    for (Registration* r : list) owned.emplace_back(r);
    EXPECT_EQ("Zo\u00eb & \"Al\" <O'Neil>", Narrow(list[0]->GetValue("fullname")));
    EXPECT_EQ("=HYPERLINK(\"x\")", Narrow(list[0]->GetValue("street")));
    // The okmessage field shapes the reply and is not kept with the entry.
    EXPECT_EQ("", Narrow(list[0]->GetValue("okmessage")));
    // The meeting's start was not among the posted fields; the site adds it, as it does the time
    // of submission.
    EXPECT_EQ(4102444800000LL, list[0]->meetingTime);
    EXPECT_GT(list[0]->submitTime, 1700000000000LL);

    // Reports of the entries as read.
    const auto report = [&](int format, const std::string& name) {
        // Header and footer are written through an entry, so the list must not be empty. Rows are
        // numbered from 1.
        wxString text = list[0]->WriteReportHeader(format, Wide("'Caf\u00e9' Registration Report"));
        for (size_t i = 0; i < list.size(); ++i) text += list[i]->WriteReportRow(format, int(i + 1));
        text += list.back()->WriteReportFooter(format);
        WriteBytes(dir.File(name), Narrow(text));
        return dir.File(name);
    };
    EXPECT_EQ("", CheckReport("html", report(Registration::FormatHtml, "r.html"),
                              {"'Caf\u00e9' Registration Report", "Zo\u00eb & \"Al\" <O'Neil>", "Acme, Inc."}));
    const std::string xml = report(Registration::FormatXml, "r.xml");
    EXPECT_EQ("", Output({"xmllint", "--noout", xml}));
    EXPECT_EQ("", CheckReport("xml", xml, {"Zo\u00eb & \"Al\" <O'Neil>", "=HYPERLINK(\"x\")", "Ann Smith"}));
    const std::string csv = report(Registration::FormatCsv, "r.csv");
    // In CSV a value beginning with "=" gets an apostrophe in front, so that a spreadsheet shows
    // it as text and does not run it as a formula. Inner quotes are doubled, and the comma in the
    // company stays inside its quotes. The XML report above keeps the value without the
    // apostrophe.
    EXPECT_NE(std::string::npos, ReadBytes(csv).find("\"Acme, Inc.\",\"'=HYPERLINK(\"\"x\"\")\"")) << ReadBytes(csv);
    const std::string text = ReadBytes(report(Registration::FormatText, "r.txt"));
    EXPECT_NE(std::string::npos, text.find("fullname=Zo\u00eb & \"Al\" <O'Neil>\r\n")) << text;

    // Erasing the owner deletes the entry, so its pointer has to leave the list before Save goes
    // through it.
    owned.erase(owned.begin());
    list.erase(list.begin());
    ASSERT_TRUE(RegistrationListFile(path, &room.site, &list).Save());
    std::vector<Registration*> again;
    ASSERT_TRUE(RegistrationListFile(path, &room.site, &again).Load());
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ("Ann Smith", Narrow(again[0]->GetValue("fullname")));
    delete again[0];

    // A meeting folder without its meeting file takes no registrations.
    ASSERT_TRUE(site.WriteStub(std::string(kRoom) + "/nmeetings/mt7"));
    const std::string unknown = Output({"curl", "-s", "--data-urlencode", "email=a@example.org", "--data-urlencode",
                                        "fullname=A", site.Url(std::string(kRoom) + "/nmeetings/mt7/" + site.StubName() +
                                                               "?s=nregister")});
    EXPECT_NE(std::string::npos, unknown.find("The meeting does not exist.")) << unknown;
    // The refused post must not leave a folder behind either.
    EXPECT_FALSE(fs::exists(site.Path(std::string(kRoom) + "/nmeetings/mt7/nregistrations")));

    // Closed registration is refused and nothing is added.
    meeting->registration = 1;
    ASSERT_TRUE(meeting->Save());
    EXPECT_NE(std::string::npos, post({"email=late@example.org", "fullname=Late"}).find("closed"));
    std::vector<Registration*> after;
    ASSERT_TRUE(RegistrationListFile(path, &room.site, &after).Load());
    // The one left is Ann Smith's, as saved above.
    EXPECT_EQ(1u, after.size());
    for (Registration* r : after) delete r;
}

TEST_F(AttendanceSiteTest, AnAnonymousVisitorGetsNoneOfThePersonalData)
{
    ASSERT_TRUE(meeting->Save());
    ASSERT_TRUE(meeting->SetHost(kHostId));
    SetEventContext(&room.site.GetHttp(), kHostId,
                    MakeScriptUrl(room.site.GetSiteUrl() + meeting->GetFolder(), "npostevent", wxString()),
                    meeting->GetEventFolder(), meeting->GetHostKey());
    AttendeeInfo card;
    card.fullName = "Private Person";
    card.email = "private@example.org";
    ASSERT_TRUE(StartMeetingEvent().Send("", "", ""));
    ASSERT_TRUE(AddAttendeeEvent(card).Send("", "p1", ""));
    // The log is written whole at the run's end (while it runs, within
    // seconds of a change); he is in the attendee state again after it.
    ASSERT_TRUE(EndMeetingEvent().Send("", "", ""));
    ASSERT_TRUE(AddAttendeeEvent(card).Send("", "p1", ""));
    meeting->loginMode = LoginRegistration;
    ASSERT_TRUE(meeting->Save());
    // No okmessage is sent here, so "completed" comes from the site's own text.
    ASSERT_NE(std::string::npos,
              Output({"curl", "-s", "--data-urlencode", "email=private@example.org", "--data-urlencode",
                   "fullname=Private Person", MeetingUrl(site.StubName() + "?s=nregister")})
                  .find("completed"));

    const std::string folder = Narrow(meeting->GetFolder());
    const std::string attendeeFolder = folder + "/" + Narrow(meeting->GetEventFolder()) + "/nattendees";
    // Every file of the three folders, as the site holds them (the attendee
    // state's index in a folder of its own).
    std::vector<std::string> files;
    // Paths are kept relative to the room, the form in which the site's commands take them. Dot
    // files and the index.html pages are passed over.
    for (const std::string& f : {std::string("nlogs"), folder + "/nregistrations", attendeeFolder})
        for (const auto& entry : fs::recursive_directory_iterator(site.Path(std::string(kRoom) + "/" + f)))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
                entry.path().filename() != "index.html")
                files.push_back(f + "/" + fs::relative(entry.path(), site.Path(std::string(kRoom) + "/" + f)).string());
    // The log, the registrations with their count per address, the attendee
    // state with its journal, and the index: the attendee's bucket, its head,
    // the list's limits, the index's secret and its redo record (empty until
    // a post writes several files, then its last record, marked applied).
    ASSERT_EQ(9u, files.size());
    // His name has to turn up in at least one file of the attendee state, not in each, since the
    // index and its helper files need not hold it.
    bool stateNamesHim = false;

    for (const std::string& f : {std::string("nlogs"), folder + "/nregistrations", attendeeFolder}) {
        SCOPED_TRACE(f);
        EXPECT_EQ("ERROR: not authorized", Output({"curl", "-s", RoomNftp("cmd=listdir&arg1=" + f + "&arg2=&arg3=1")}));
        // A valid room id with a wrong code gets the same answer as no login.
        EXPECT_EQ("ERROR: not authorized",
                  Output({"curl", "-s", RoomNftp("cmd=listdir&arg1=" + f + "&arg2=&arg3=1&id=h1&code=wrong")}));
        // The web server's own view of the folder shows nothing either.
        EXPECT_EQ("", Output({"curl", "-s", site.Url(std::string(kRoom) + "/" + f + "/")}));
    }
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // The body is thrown away and the status printed. For a single file the answer is "not
        // found" where the folders say "not authorized", so a visitor cannot learn from it that
        // the file exists.
        EXPECT_EQ("404", Output({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", RoomNftp("cmd=get&arg1=" + f)}));
        EXPECT_EQ("ERROR: not found", Output({"curl", "-s", RoomNftp("cmd=getsize&arg1=" + f)}));
        const fs::path file(f);
        // The host's own connection must find, measure and read the same file; otherwise the
        // refusals above would also pass for a wrong path.
        wxArrayString listed;
        EXPECT_TRUE(room.site.ScriptListDir(listed, Wide(file.parent_path().string()), Wide(file.filename().string()), 0));
        EXPECT_EQ(1u, listed.size());
        int32_t size = 0;
        EXPECT_TRUE(room.site.ScriptGetSize(Wide(f), size));
        if (file.filename() != "nredo.jnl") {
            EXPECT_GT(size, 0);
        }
        wxString content;
        ASSERT_TRUE(room.site.ReadSiteFile(Wide(f), content, false));
        // The order of the cases matters: the nclients_ file is kept apart first, since the last
        // case demands his name in whatever is neither that nor attendee state, which means the
        // log and the registrations.
        if (file.filename().string().rfind("nclients_", 0) == 0)
            EXPECT_FALSE(content.Contains("127.0.0.1")) << "addresses are kept as digests: " << Narrow(content);
        else if (f.rfind(attendeeFolder, 0) == 0)
            stateNamesHim = stateNamesHim || content.Contains("Private Person");
        else
            EXPECT_TRUE(content.Contains("Private Person")) << Narrow(content);
    }
    EXPECT_TRUE(stateNamesHim);
    // The room's own listing names the folders to the room's host alone (their
    // times tell when someone met), and never what they hold.
    const std::string top = Output({"curl", "-s", RoomNftp("cmd=listdir&arg1=&arg2=&arg3=2")});
    EXPECT_EQ(std::string::npos, top.find("nlogs")) << top;
    wxArrayString hosts;
    // The same listing with the room's login: folder lines read "nlogs/ " with more after the
    // blank, hence the test on the start of the line.
    ASSERT_TRUE(room.site.ScriptListDir(hosts, "", "", 2));
    bool named = false;
    for (const wxString& line : hosts) named = named || line.StartsWith("nlogs/ ");
    EXPECT_TRUE(named);
    // The visitor's listing of the room must not give away a file name from the three folders
    // either.
    for (const std::string& f : files) EXPECT_EQ(std::string::npos, top.find(fs::path(f).filename().string()));
}
