// Attendee lists, registration lists and meeting logs read from files, and the
// reports made of them, checked with the tools their users open them with:
// html5lib for HTML, xmllint and ElementTree for XML, Python's csv for CSV.
#include "meeting/Attendee.h"
#include "meeting/AttendeeListFile.h"
#include "meeting/HtmlReportWriter.h"
#include "meeting/MeetingHost.h"
#include "meeting/MeetingLogFile.h"
#include "meeting/Registration.h"
#include "meeting/RegistrationListFile.h"
#include "meeting/ReportWriter.h"
#include "meeting/TextReportWriter.h"
#include "meeting/XmlReportWriter.h"
#include "support/TestSupport.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Text crosses between wxString and std::string as UTF-8 both ways, so comparisons and file
// contents do not depend on the locale the tests run under.
std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

wxArrayString Strings(const std::vector<std::string>& texts)
{
    wxArrayString out;
    for (const std::string& t : texts) out.Add(Wide(t));
    return out;
}

// Runs the report checker; its complaints, empty when it found none. Debian's
// interpreter holds python3-html5lib, whatever python3 PATH names first.
std::string CheckReport(const std::string& mode, const std::string& file, const std::vector<std::string>& wanted)
{
    // Each wanted text is an argument of its own, so one with spaces, quotes or markup such as
    // "Dee <Ray>" stays in one piece.
    std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/meeting/check_report.py", mode, file};
    argv.insert(argv.end(), wanted.begin(), wanted.end());
    std::string output;
    const int code = RunCommand(argv, &output);
    // The exit code goes into the complaint so that a checker failing without a word still yields
    // a non-empty string, which the callers' comparison with "" then catches.
    return code == 0 ? std::string() : "exit " + std::to_string(code) + ": " + output;
}

// Asks whether the file parses as XML. With --noout the document itself is not printed, so the
// returned text holds xmllint's messages only.
std::string Xmllint(const std::string& file)
{
    std::string output;
    return RunCommand({"xmllint", "--noout", file}, &output) == 0 ? std::string() : output;
}

// A host that knows an agent by the word "Dravo" anywhere in its string, in that exact case.
// "Mozilla Dravo" therefore counts as one and "Mozilla/5.0" does not.
class AgentHost : public MeetingHost {
public:
    wxString GetUserID() const override { return "42"; }
    wxString GetProfileFullName() const override { return {}; }
    wxWindow* GetParentWindow() const override { return nullptr; }
    bool IsDravoAgent(const wxString& agent) const override { return agent.Contains("Dravo"); }
};

}  // namespace

// ---- attendee lists ----

TEST(AttendeeListTest, FlagsAndIconsFollowTheListedAttributes)
{
    AgentHost host;
    // The host has to be in place before a list is loaded, since the expected agent bit 0x02
    // follows from its IsDravoAgent.
    SetMeetingHost(&host);
    // Bits add up: drawing 0x01, agent 0x02, presenter 0x04, raised hand 0x10. The first row is 1
    // + 2 + 4 = 0x07, and its icon is the presenter's 4 rather than 3 for drawing plus agent. A
    // raised hand makes that 0x17 and moves the icon to 8; without a presenter a hand gives 6, or
    // 7 with drawing. "true", "1", "yes", "Y", "t" and "T" count as set; "no", "0" and the empty
    // value do not.
    const struct {
        const char* attributes;
        uint32_t flags;
        int icon;
    } cases[] = {
        {R"(drawing="true" isPresenter="1" useragent="Dravo/2.0")", 0x07, 4},
        {R"(drawing="true" isPresenter="1" raiseHand="Y" useragent="Dravo/2.0")", 0x17, 8},
        {R"(drawing="no")", 0x00, 0},
        {R"(drawing="no" useragent="Mozilla Dravo")", 0x02, 2},
        {R"(drawing="")", 0x00, 0},
        {R"(drawing="1")", 0x01, 1},
        {R"(drawing="yes" useragent="Dravo")", 0x03, 3},
        {R"(raiseHand="t")", 0x10, 6},
        {R"(raiseHand="T" drawing="Y")", 0x11, 7},
        {R"(isPresenter="true" raiseHand="0" useragent="Mozilla/5.0")", 0x04, 4},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        WriteBytes(dir.File("list.xml"),
                   std::string("<attendeelist><attendee userid=\"u\" ") + c.attributes + "/></attendeelist>");
        // The list receives raw pointers that the caller has to delete; the file object only
        // borrows the vector.
        std::vector<Attendee*> attendees;
        AttendeeListFile file(Wide(dir.File("list.xml")), nullptr, &attendees, "Dravo");
        ASSERT_TRUE(file.Load());
        ASSERT_EQ(1u, attendees.size());
        EXPECT_EQ(c.flags, attendees[0]->flags);
        EXPECT_EQ(c.icon, attendees[0]->GetImageIndex());
        delete attendees[0];
    }
    // The host bit is the main window's: a presenting host shows icon 5.
    Attendee presenter;
    // Presenter 0x04 and host 0x08 make 0x0C. Clearing the host bit again must leave the presenter
    // bit alone, which brings back icon 4.
    presenter.SetFlag(Attendee::BitPresenter, true);
    presenter.SetFlag(Attendee::BitHost, true);
    EXPECT_EQ(0x0Cu, presenter.flags);
    EXPECT_EQ(5, presenter.GetImageIndex());
    presenter.SetFlag(Attendee::BitHost, false);
    EXPECT_EQ(4, presenter.GetImageIndex());
    // The registered host is a local of this test, so it is taken out again before it goes out of
    // scope and leaves a dangling pointer behind.
    SetMeetingHost(nullptr);
}

// The list sits below another root element, one card is nested in a wrapper, and a foreign element
// stands between the attendees. The reader must find the list and the card at their depth and pass
// over the rest.
TEST(AttendeeListTest, CardsAreReadAsTypedAndAppendedInOrder)
{
    TempDir dir;
    WriteBytes(dir.File("list.xml"),
               "<?xml version=\"1.0\"?><reply><attendeelist>\n"
               "<attendee userid=\"a&amp;b\" userip=\"10.0.0.7\" startTime=\"1700000000\" useragent=\"x &amp; y\">"
               "<wrap><attendeeinfo fullname=\"Zo&#235; &amp; &quot;Al&quot; &lt;O&apos;Neil&gt;\" "
               "title=\"CTO\" company=\"Acme\" email=\"z@example.org\" phone=\"+1 555\" ipphone=\"Sip\" "
               "ipphoneID=\"z1\"/></wrap></attendee>\n"
               "<note/>\n"
               "<attendee userid=\"b\"/>\n"
               "</attendeelist></reply>");
    // One attendee is there beforehand to show that loading appends: 1 + 2 from the file makes 3,
    // and the file's first attendee is at index 1.
    std::vector<Attendee*> attendees = {new Attendee};
    AttendeeListFile file(Wide(dir.File("list.xml")), nullptr, &attendees, "Dravo");
    ASSERT_TRUE(file.Load());
    ASSERT_EQ(3u, attendees.size());
    const Attendee& a = *attendees[1];
    // The user id keeps its escaped form, unlike the card's texts below. Code that compares ids
    // must compare them in this form.
    EXPECT_EQ("a&amp;b", Narrow(a.userId));
    EXPECT_EQ("10.0.0.7", Narrow(a.ipAddress));
    EXPECT_EQ(1700000000, a.startTime);
    // The named entities amp, quot, lt, gt and apos are decoded in card texts, while the numeric
    // reference &#235; is left as it was written.
    EXPECT_EQ("Zo&#235; & \"Al\" <O'Neil>", Narrow(a.card.fullName));
    EXPECT_EQ("CTO", Narrow(a.card.title));
    EXPECT_EQ("Acme", Narrow(a.card.company));
    EXPECT_EQ("z@example.org", Narrow(a.card.email));
    EXPECT_EQ("+1 555", Narrow(a.card.phone));
    EXPECT_EQ("Sip", Narrow(a.card.voipService));
    EXPECT_EQ("z1", Narrow(a.card.voipId));
    EXPECT_EQ("b", Narrow(attendees[2]->userId));
    EXPECT_TRUE(attendees[2]->card.fullName.empty());
    // An absent start time reads as 0, the attendee's value for no time.
    EXPECT_EQ(0, attendees[2]->startTime);
    for (Attendee* p : attendees) delete p;

    // No list, or a list without attendees: nothing appended, still read.
    WriteBytes(dir.File("empty.xml"), "<attendeelist/>");
    std::vector<Attendee*> none;
    AttendeeListFile empty(Wide(dir.File("empty.xml")), nullptr, &none, "Dravo");
    EXPECT_TRUE(empty.Load());
    EXPECT_TRUE(none.empty());
}

// ---- registration lists ----

namespace {

// The first row has both times and escaped texts. The second has a submit time of 0 and no meeting
// time, the third a negative and a non-numeric one; all four of these must read as unset. The
// third row also goes by another element name and still counts as a registration.
const char kRegistrations[] =
    "<registrationlist>\n"
    "\t<registration submittime=\"1700000000\" meetingtime=\"1700500000\" fullname=\"Ann &amp; Bo\" "
    "email=\"ann@example.org\" companyname=\"Acme, Inc.\" street=\"1 &quot;Main&quot; St\"/>\n"
    "\t<registration submittime=\"0\" fullname=\"=SUM(A1:A9)\" email=\"x@example.org\"/>\n"
    "\t<other submittime=\"-5\" meetingtime=\"abc\" fullname=\"&lt;script&gt;alert(1)&lt;/script&gt;\" "
    "email=\"y@example.org\"/>\n"
    "</registrationlist>\n";

}  // namespace

// Goes full circle: the file is read and compared with literal values, saved from the same
// objects, and the saved file is read again and compared with those objects.
TEST(RegistrationListTest, ReadsTimesAndFieldsAndWritesThemBack)
{
    TempDir dir;
    WriteBytes(dir.File("list.xml"), kRegistrations);
    std::vector<std::unique_ptr<Registration>> owned;
    std::vector<Registration*> list;
    RegistrationListFile file(Wide(dir.File("list.xml")), nullptr, &list);
    ASSERT_TRUE(file.Load());
    // The loaded objects are handed to owners before the count is asserted, so an early return
    // still frees them. The raw list stays usable for saving until the test ends.
    for (Registration* r : list) owned.emplace_back(r);
    ASSERT_EQ(3u, list.size());

    // Times are held in milliseconds, so 1700000000 in the file becomes 1700000000000, and -1
    // stands for no time. The two time attributes do not appear among the fields; the others keep
    // the order they have in the file.
    const struct {
        int64_t submit, meeting;
        std::vector<std::pair<std::string, std::string>> fields;
    } expected[] = {
        {1700000000000LL, 1700500000000LL,
         {{"fullname", "Ann & Bo"}, {"email", "ann@example.org"}, {"companyname", "Acme, Inc."},
          {"street", "1 \"Main\" St"}}},
        {-1, -1, {{"fullname", "=SUM(A1:A9)"}, {"email", "x@example.org"}}},
        {-1, -1, {{"fullname", "<script>alert(1)</script>"}, {"email", "y@example.org"}}},
    };
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].submit, list[i]->submitTime);
        EXPECT_EQ(expected[i].meeting, list[i]->meetingTime);
        // Names and values are parallel arrays in which index k of both belongs to one field. The
        // count is asserted first because the loop indexes the expected fields by it.
        ASSERT_EQ(expected[i].fields.size(), list[i]->names.size());
        for (size_t k = 0; k < list[i]->names.size(); ++k) {
            EXPECT_EQ(expected[i].fields[k].first, Narrow(list[i]->names[k]));
            EXPECT_EQ(expected[i].fields[k].second, Narrow(list[i]->values[k]));
        }
    }
    // With a name listed twice, the first value wins. Names are matched by exact case, and a name
    // that is not found gives an empty string.
    Registration twice;
    twice.names = Strings({"email", "email"});
    twice.values = Strings({"first", "second"});
    EXPECT_EQ("first", Narrow(twice.GetValue("email")));
    EXPECT_EQ("", Narrow(twice.GetValue("Email")));

    // Written back: times as seconds only when set, values escaped; read again unchanged.
    RegistrationListFile out(Wide(dir.File("out.xml")), nullptr, &list);
    ASSERT_TRUE(out.Save());
    const std::string text = ReadBytes(dir.File("out.xml"));
    // The times come back divided by 1000 and stand before the fields, with the ampersand escaped
    // again.
    EXPECT_NE(std::string::npos, text.find("submittime=\"1700000000\" meetingtime=\"1700500000\" fullname=\"Ann &amp; Bo\""))
        << text;
    // An unset time is -1 in memory. This would find it if it were written out as a number instead
    // of being left off.
    EXPECT_EQ(std::string::npos, text.find("submittime=\"-"));
    std::vector<Registration*> again;
    RegistrationListFile reread(Wide(dir.File("out.xml")), nullptr, &again);
    ASSERT_TRUE(reread.Load());
    ASSERT_EQ(3u, again.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(list[i]->submitTime, again[i]->submitTime);
        // Comparing the whole arrays covers the order of the fields as well as their texts, after
        // one more pass of escaping and decoding.
        EXPECT_EQ(list[i]->names, again[i]->names);
        EXPECT_EQ(list[i]->values, again[i]->values);
        delete again[i];
    }
}

// Times that the fuzz targets found overflowing on their way to milliseconds
// or to the toolkit's dates: beyond the calendar they are no time at all.
TEST(RegistrationListTest, TimesBeyondTheCalendarAreNoTimes)
{
    TempDir dir;
    // 17000000000500000 seconds times 1000 is about 1.7e19, more than the 9.2e18 a signed 64-bit
    // integer holds, so the limit must be checked before multiplying. 253402300799 is the last
    // second of the year 9999 in UTC and must still be accepted.
    WriteBytes(dir.File("list.xml"), "<registrationlist><registration submittime=\"17000000000500000\" "
                                     "meetingtime=\"253402300799\"/></registrationlist>");
    std::vector<Registration*> list;
    RegistrationListFile registrations(Wide(dir.File("list.xml")), nullptr, &list);
    ASSERT_TRUE(registrations.Load());
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(-1, list[0]->submitTime);
    EXPECT_EQ(253402300799000LL, list[0]->meetingTime);
    delete list[0];

    WriteBytes(dir.File("attendees.xml"), "<attendeelist><attendee userid=\"a\" startTime=\"170000012000000240\"/>"
                                          "<attendee userid=\"b\" startTime=\"1700000000\"/>"
                                          "<attendee userid=\"c\" startTime=\"-1\"/></attendeelist>");
    std::vector<Attendee*> attendees;
    AttendeeListFile attendeeList(Wide(dir.File("attendees.xml")), nullptr, &attendees, "Dravo");
    ASSERT_TRUE(attendeeList.Load());
    ASSERT_EQ(3u, attendees.size());
    // Attendees keep their times in seconds and use 0 for no time, where a registration uses
    // milliseconds and -1. A time too large and a negative one both become 0, and the good one
    // between them is untouched.
    EXPECT_EQ(0, attendees[0]->startTime);
    EXPECT_EQ(1700000000, attendees[1]->startTime);
    EXPECT_EQ(0, attendees[2]->startTime);
    for (Attendee* attendee : attendees) delete attendee;

    EXPECT_EQ("", Narrow(reporttext::FormatTime(170000012000000240LL, "%c")));
    // The toolkit's "no date", which asserted when formatted.
    EXPECT_EQ("", Narrow(reporttext::FormatTime(-1, "%c")));
    // What "%c" gives depends on locale and time zone, so only its being non-empty is checked.
    EXPECT_NE("", Narrow(reporttext::FormatTime(1700000000, "%c")));
}

TEST(RegistrationListTest, ReportsShowEveryValueAsTyped)
{
    // The rows are built by hand, without a file in between, so the values reach the report
    // writers exactly as given here: quotes, markup, a comma, a line break and the four leading
    // characters that start a formula.
    Registration ann;
    ann.names = Strings({"fullname", "email", "companyname", "street"});
    ann.values = Strings({"Ann & \"Bo\" <b>x</b>", "ann@example.org", "Acme, Inc.", "1 Main St\nFloor 2"});
    Registration formula;
    formula.names = ann.names;
    formula.values = Strings({"=SUM(A1:A9)", "+1@example.org", "-Acme", "@home"});
    const std::vector<const Registration*> rows = {&ann, &formula};

    TempDir dir;
    const wxString title = "'Q&A <1>' Registration Report";
    // Puts a report together in the order its users must keep: one header, the rows numbered from
    // 1, one footer. The first row writes the header because the column names come from its
    // fields, and the second row shares those names. Each format gets a file of its own.
    const auto report = [&](int format) {
        wxString text = rows[0]->WriteReportHeader(format, title);
        for (size_t i = 0; i < rows.size(); ++i) text += rows[i]->WriteReportRow(format, int(i + 1));
        text += rows.back()->WriteReportFooter(format);
        const std::string file = dir.File("report" + std::to_string(format));
        WriteBytes(file, Narrow(text));
        return file;
    };

    const std::string html = report(Registration::FormatHtml);
    EXPECT_EQ("", CheckReport("html", html, {"'Q&A <1>' Registration Report", "Ann & \"Bo\" <b>x</b>", "Acme, Inc.",
                                             "=SUM(A1:A9)", "fullname", "companyname"}));
    const std::string htmlText = ReadBytes(html);
    // Pins the exact tail of the page. "</tr>" and the line break take 7 characters and the
    // closing tags after them 27, so the match plus 7 must lie 27 before the end, with nothing
    // following.
    EXPECT_EQ(htmlText.size() - 27, htmlText.rfind("</tr>\r\n</tr></table></body></html>") + 7) << htmlText;

    const std::string xml = report(Registration::FormatXml);
    EXPECT_EQ("", Xmllint(xml));
    EXPECT_EQ("", CheckReport("xml", xml, {"'Q&A <1>' Registration Report", "Ann & \"Bo\" <b>x</b>", "=SUM(A1:A9)"}));

    // Quoted per RFC 4180; a cell that a spreadsheet would run begins with "'".
    const std::string csv = report(Registration::FormatCsv);
    // The wanted cells are one JSON array of rows, joined from three literals. The raw strings
    // need the delimiter x because the formula cell contains a parenthesis followed by a quote,
    // which would end a plain raw string. The street with its line break must come back as a
    // single cell, and cells beginning with =, +, - or @ carry the apostrophe.
    EXPECT_EQ("", CheckReport("csv", csv,
                              {R"x([["fullname","email","companyname","street"],)x"
                               R"x(["Ann & \"Bo\" <b>x</b>","ann@example.org","Acme, Inc.","1 Main St\nFloor 2"],)x"
                               R"x(["'=SUM(A1:A9)","'+1@example.org","'-Acme","'@home"]])x"}));

    Registration plain;
    plain.names = Strings({"fullname", "company"});
    plain.values = Strings({"Ann", "Acme"});
    // The text form separates records by a line of 50 dashes and writes one name=value line for
    // each field. The row number passed in does not show, and neither header nor footer adds any
    // decoration.
    EXPECT_EQ(std::string(50, '-') + "\r\nfullname=Ann\r\ncompany=Acme\r\n",
              Narrow(plain.WriteReportRow(Registration::FormatText, 1)));
    EXPECT_EQ("T\r\n", Narrow(plain.WriteReportHeader(Registration::FormatText, "T")));
    EXPECT_EQ("", Narrow(plain.WriteReportFooter(Registration::FormatText)));
}

// ---- meeting logs and activity reports ----

namespace {

// Shared by the filter, text, HTML and XML tests, so a change here moves expectations in all of
// them. In the first poll u1 chose 0 and u3 and u4 chose 1, while u2 did not answer. The second
// entry lists no attendees, yet u3 answers there and is named from the first entry; "zz" belongs
// to nobody. The third entry has neither a time nor a poll.
const char kLog[] = R"(<?xml version="1.0"?>
<logs>
	<log time="1700000000" type="meeting" by="42">
		<meeting title="Q&amp;A Weekly" hostname="Host"/>
		<attendee userid="u1" userip="1.2.3.4" startTime="1700000060" endTime="1700003600">
			<attendeeinfo fullname="Bob Jones" email="bob@example.org" company="Acme &amp; Sons"/>
		</attendee>
		<attendee userid="u2" startTime="1700000120"><x><attendeeinfo fullname="Cy Young" email="cy@example.org"/></x></attendee>
		<attendee userid="u3" startTime="1700000180"><attendeeinfo fullname="Ann Smith" email="ann@example.org"/></attendee>
		<attendee userid="u4" startTime="1700000240"><attendeeinfo fullname="Dee &lt;Ray&gt;" email="dee@example.org"/></attendee>
		<poll>
			<event type="SendQuestion"><question id="7" text="Best &lt;colour&gt; &amp; shade?" correct="1"><choice text="Red"/><choice text="Blue &amp; teal"/><choice text="Green"/></question></event>
			<event type="SendAnswer" from="u1"><answer questionid="7" choice="0"/></event>
			<event type="SendAnswer" from="u3"><answer questionid="7" choice="1"/></event>
			<event type="SendAnswer" from="u4"><answer questionid="7" choice="1"/></event>
		</poll>
	</log>
	<log time="1700100000" type="meeting" by="42">
		<meeting title="Planning"/>
		<replayerinfo fullname="Rex Play" email="rex@example.org"/>
		<poll>
			<event><question text="Lunch?"><choice text="Pizza"/><choice text="Soup"/></question></event>
			<event from="u3"><answer choice="1"/></event>
			<event from="zz"><answer choice="0"/></event>
		</poll>
	</log>
	<log type="meeting"><meeting title="Untimed"/></log>
</logs>
)";

// Records the reader's calls, one line each.
class RecordingWriter : public ReportWriter {
public:
    void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString&) override
    {
        calls.push_back("entry " + Narrow(title) + "|" + std::to_string(time) + "|" + Narrow(type));
    }
    // The element's name is recorded too, since it tells an attendee's card (attendeeinfo) from a
    // replayer's (replayerinfo).
    void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element) override
    {
        calls.push_back("person " + Narrow(name) + "|" + std::to_string(start) + "|" + std::to_string(end) + "|" +
                        Narrow(element.GetName()));
    }
    void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                        const wxArrayString& names, const std::vector<int>& choices) override
    {
        std::string line = "poll " + Narrow(question) + "|" + Narrow(wxJoin(answers, ',')) + "|" +
                           std::to_string(correct) + "|";
        // Names and choices run in parallel, one pair for each answer. A space follows every pair,
        // the last one included, so expected poll lines end in a space.
        for (size_t i = 0; i < names.size(); ++i) line += Narrow(names[i]) + ":" + std::to_string(choices[i]) + " ";
        calls.push_back(line);
    }
    void CloseSection() override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

// Choices and the correct answer are counted from 0, so 1 means "Blue & teal". Cy Young is missing
// because only those who answered are listed.
const char kPoll1All[] = "poll Best <colour> & shade?|Red,Blue & teal,Green|1|Bob Jones:0 Ann Smith:1 Dee <Ray>:1 ";

}  // namespace

// A poll answer is named after the first attendee of its id (ids match
// exactly: one differing only in case is another, unknown sender).
TEST(MeetingLogTest, AnAnswerTakesTheNameOfItsIdsFirstAttendee)
{
    TempDir dir;
    WriteBytes(dir.File("log.xml"), R"(<logs><log time="1" type="meeting"><meeting title="T"/>
<attendee userid="a" startTime="2"><attendeeinfo fullname="A1"/></attendee>
<attendee userid="b" startTime="3"><attendeeinfo fullname="B"/></attendee>
<attendee userid="a" startTime="4"><attendeeinfo fullname="A2"/></attendee>
<poll><event><question text="Q"><choice text="x"/><choice text="y"/></question></event>
<event from="a"><answer choice="1"/></event><event from="A"><answer choice="0"/></event></poll>
</log></logs>)");
    RecordingWriter writer;
    // No stream is needed here, since the recorder keeps the calls in memory.
    writer.Begin(nullptr, nullptr, "Activity Report", "");
    EXPECT_TRUE(writer.AddLog(Wide(dir.File("log.xml")), "log"));
    writer.End();
    ASSERT_FALSE(writer.calls.empty());
    // The last call closes the entry, so the poll is the one before it. "a" takes the name A1
    // rather than the later A2, "A" gets an empty name but keeps its answer, and a question
    // without a correct attribute gives -1.
    EXPECT_EQ("poll Q|x,y|-1|A1:1 :0 ", writer.calls[writer.calls.size() - 2]);
}

// An entry is written from the first thing in it that matches. A match in the title brings
// everything, one at an attendee brings that attendee and all that follows, and one in a poll
// brings the poll without the people. The comparison ignores case and works on decoded text, which
// is why "<colour> &" is found.
TEST(MeetingLogTest, TheFilterChoosesEntriesPeopleAndRespondents)
{
    TempDir dir;
    WriteBytes(dir.File("log.xml"), kLog);
    const std::string bob = "person Bob Jones|1700000060|1700003600|attendeeinfo";
    const std::string cy = "person Cy Young|1700000120|0|attendeeinfo";
    const std::string ann = "person Ann Smith|1700000180|0|attendeeinfo";
    const std::string dee = "person Dee <Ray>|1700000240|0|attendeeinfo";
    // A replayer has no times of its own: the start is taken from the entry's time and the end
    // stays 0.
    const std::string rex = "person Rex Play|1700100000|0|replayerinfo";
    const std::string entry1 = "entry Q&A Weekly|1700000000|meeting";
    const std::string entry2 = "entry Planning|1700100000|meeting";
    // With "SMITH" the first entry starts at Ann, so Bob and Cy are left out, but its poll lists
    // all three respondents because the entry is already being written. In the second entry
    // nothing matches before the poll, and there only Ann's answer does, so the unnamed respondent
    // is dropped. An entry without a match makes no calls at all, not even a close.
    const struct {
        const char* filter;
        std::vector<std::string> calls;
    } cases[] = {
        {"", {entry1, bob, cy, ann, dee, kPoll1All, "close", entry2, rex, "poll Lunch?|Pizza,Soup|-1|Ann Smith:1 :0 ",
              "close", "entry Untimed|0|meeting", "close"}},
        // Written at the third attendee; later attendees and the whole poll follow.
        {"SMITH", {entry1, ann, dee, kPoll1All, "close", entry2, "poll Lunch?|Pizza,Soup|-1|Ann Smith:1 ", "close"}},
        {"<colour> &", {entry1, kPoll1All, "close"}},
        {"teal", {entry1, kPoll1All, "close"}},
        {"acme & sons", {entry1, bob, cy, ann, dee, kPoll1All, "close"}},
        {"q&a", {entry1, bob, cy, ann, dee, kPoll1All, "close"}},
        {"rex@", {entry2, rex, "poll Lunch?|Pizza,Soup|-1|Ann Smith:1 :0 ", "close"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        RecordingWriter writer;
        writer.Begin(nullptr, nullptr, "Activity Report", c.filter);
        EXPECT_TRUE(writer.AddLog(Wide(dir.File("log.xml")), "log"));
        // A log that cannot be read says so, and adds nothing.
        EXPECT_FALSE(writer.AddLog(Wide(dir.File("missing.xml")), "gone"));
        writer.End();
        EXPECT_EQ(c.calls, writer.calls);
    }

    // An empty search text counts as found, and a non-empty one is not found in an empty text.
    EXPECT_TRUE(ContainsNoCase("anything", ""));
    EXPECT_TRUE(ContainsNoCase("Ann SMITH", "smith"));
    EXPECT_FALSE(ContainsNoCase("", "x"));
}

// A running meeting's log as the scripts keep it in pieces: attendances
// numbered, polls and answers among them as they came, an answer changed in
// place, a card changed in a new piece after the blanked old one. It reads as
// the log written whole does: attendances in their order, then each poll with
// its answers, a lone answer going to the latest poll that asked its question.
TEST(MeetingLogTest, ALogKeptInPiecesReadsAsTheWholeOne)
{
    const std::string card1 = R"(<attendeeinfo fullname="Ann" email="ann@example.org"/>)";
    const std::string card2 = R"(<attendeeinfo fullname="Bob" email="bob@example.org"/>)";
    const std::string card3 = R"(<attendeeinfo fullname="Cy B" email="cy@example.org"/>)";
    const std::string question7 = R"(<event time="5" type="SendQuestion" id="9" from="42"><question id="7" text="Tea?" correct="0"><choice text="Yes"/><choice text="No"/></question></event>)";
    const std::string question8 = R"(<event time="6" type="SendQuestion" id="10" from="42"><question id="8" text="Milk?" correct="-1"><choice text="A"/><choice text="B"/><choice text="C"/></question></event>)";
    // Only sender, question and choice vary. The event's time and id are the same in each answer,
    // so they cannot be what orders the answers or tells them apart.
    const auto answer = [](const std::string& from, int question, int choice) {
        return "<event time=\"7\" type=\"SendAnswer\" id=\"11\" from=\"" + from + "\"><answer questionid=\"" +
               std::to_string(question) + "\" choice=\"" + std::to_string(choice) + "\"/></event>";
    };
    // The reference form: attendances in the order u1, u2, u3, and each answer inside the poll it
    // belongs to.
    const std::string whole = "<logs><log time=\"1\" type=\"meeting\" by=\"42\"><meeting title=\"T\" hostname=\"H\"/>"
                              "<attendee userid=\"u1\" userip=\"1\" startTime=\"2\" endTime=\"9\">" + card1 +
                              "</attendee><attendee userid=\"u2\" userip=\"2\" startTime=\"3\">" + card3 +
                              "</attendee><attendee userid=\"u3\" userip=\"3\" startTime=\"4\">" + card2 +
                              "</attendee><poll>" + question7 + answer("u2", 7, 1) + answer("u1", 7, 0) +
                              "</poll><poll>" + question8 + answer("u3", 8, 2) + "</poll></log></logs>";
    // The same meeting in pieces. The order attributes run 0, 2, 1 through the file, so u2 has to
    // be moved back between the others. The 120 spaces stand where an old piece was blanked, the
    // blanks before a closing bracket are harmless padding, and the three answers lie outside
    // their polls and must find them by question id.
    const std::string pieces =
        "<logs><log time=\"1\" type=\"meeting\" by=\"42\"><meeting title=\"T\" hostname=\"H\"/>"
        "<attendee userid=\"u1\" userip=\"1\" startTime=\"2\" order=\"0\" endTime=\"9\">" + card1 + "</attendee>"
        "<poll>" + question7 + "</poll>" + answer("u2", 7, 1) + std::string(120, ' ') +
        "<attendee userid=\"u3\" userip=\"3\" startTime=\"4\" order=\"2\"        >" + card2 + "</attendee>" +
        answer("u1", 7, 0) + "<poll>" + question8 + "</poll>" + answer("u3", 8, 2) +
        "<attendee userid=\"u2\" userip=\"2\" startTime=\"3\" order=\"1\">" + card3 + "</attendee></log></logs>";
    TempDir dir;
    // Writes the text over the same file and reads it with a fresh recorder. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value. AddLog alone has
    // already delivered every call, so the calls are returned without End.
    const auto read = [&](const std::string& text, const std::string& filter) {
        WriteBytes(dir.File("log.xml"), text);
        RecordingWriter writer;
        writer.Begin(nullptr, nullptr, "Activity Report", filter);
        EXPECT_TRUE(writer.AddLog(Wide(dir.File("log.xml")), "log"));
        return writer.calls;
    };
    // The filters hit different places: "bob" the last attendance, "cy b" the middle one, "milk"
    // the second poll. "bob" also shows that ordering comes before filtering: in file order Cy B
    // would follow Bob and be written too, in attendance order he comes before him and is left
    // out.
    for (const char* filter : {"", "bob", "milk", "cy b"}) {
        SCOPED_TRACE(filter);
        const std::vector<std::string> calls = read(whole, filter);
        // Two empty lists would be equal as well, so a filter that matched nothing would otherwise
        // pass unnoticed.
        EXPECT_FALSE(calls.empty());
        EXPECT_EQ(calls, read(pieces, filter));
    }
    // Spells the result out, because the comparison above would also hold if both forms were
    // misread alike. Answers keep the order in which they came, Cy B before Ann, not the order of
    // the attendances.
    EXPECT_EQ((std::vector<std::string>{"entry T|1|meeting", "person Ann|2|9|attendeeinfo",
                                        "person Cy B|3|0|attendeeinfo", "person Bob|4|0|attendeeinfo",
                                        "poll Tea?|Yes,No|0|Cy B:1 Ann:0 ", "poll Milk?|A,B,C|-1|Bob:2 ", "close"}),
              read(pieces, ""));
}

// One fetch of a running meeting's log that spans two posts: Ann's card read
// before a post blanked it and the new piece that post appended, Bob's lone
// answer before and after another post wrote it anew. Each is read once, the
// later piece in the place of the first.
TEST(MeetingLogTest, AFetchSpanningTwoPostsReadsEachAttendanceAndAnswerOnce)
{
    // The last argument has to finish the start tag itself: further attributes if there are any,
    // then the closing bracket and the card.
    const auto attendee = [](const std::string& id, int start, int order, const std::string& rest) {
        return "<attendee userid=\"" + id + "\" userip=\"1\" startTime=\"" + std::to_string(start) + "\" order=\"" +
               std::to_string(order) + "\"" + rest + "</attendee>";
    };
    const auto answer = [](const std::string& from, int choice) {
        return "<event time=\"7\" type=\"SendAnswer\" id=\"11\" from=\"" + from +
               "\"><answer questionid=\"7\" choice=\"" + std::to_string(choice) + "\"/></event>";
    };
    TempDir dir;
    // Both pieces of u1 agree in id, start and order, so they are one attendance; the second
    // brings the end time and the new name. Bob answers the same question twice, first 0 and then
    // 2, with Ann's answer in between.
    WriteBytes(dir.File("log.xml"),
               "<logs><log time=\"1\" type=\"meeting\" by=\"42\"><meeting title=\"T\" hostname=\"H\"/>" +
                   attendee("u1", 2, 0, "><attendeeinfo fullname=\"Ann\"/>") +
                   attendee("u2", 3, 1, "><attendeeinfo fullname=\"Bob\"/>") +
                   "<poll><event time=\"5\" type=\"SendQuestion\" id=\"9\" from=\"42\"><question id=\"7\" "
                   "text=\"Tea?\" correct=\"0\"><choice text=\"Yes\"/><choice text=\"No\"/><choice text=\"Both\"/>"
                   "</question></event></poll>" +
                   answer("u2", 0) + answer("u1", 1) +
                   attendee("u1", 2, 0, " endTime=\"9\"><attendeeinfo fullname=\"Ann Lee\"/>") + answer("u2", 2) +
                   "</log></logs>");
    RecordingWriter writer;
    writer.Begin(nullptr, nullptr, "Activity Report", "");
    EXPECT_TRUE(writer.AddLog(Wide(dir.File("log.xml")), "log"));
    // Ann Lee keeps the first place though her later piece stands near the end, and Bob's changed
    // answer stays ahead of hers. The poll shows the later name and the later choice, so replacing
    // must happen before names are looked up.
    EXPECT_EQ((std::vector<std::string>{"entry T|1|meeting", "person Ann Lee|2|9|attendeeinfo",
                                        "person Bob|3|0|attendeeinfo", "poll Tea?|Yes,No,Both|0|Bob:2 Ann Lee:1 ",
                                        "close"}),
              writer.calls);
}

TEST(MeetingLogTest, TextReportDrawsThePollGridAndBars)
{
    TempDir dir;
    WriteBytes(dir.File("log.xml"), kLog);
    {
        // The inner block ends the stream's life before the report is read back, so that
        // everything has reached the file.
        wxFileOutputStream stream(Wide(dir.File("report.txt")));
        TextReportWriter writer;
        EXPECT_EQ("txt", Narrow(writer.GetExtension()));
        // "colour" occurs only in the first poll's question, so the report has no attendee lines
        // and the poll comes directly after the entry's heading.
        writer.Begin(&stream, nullptr, "Activity Report", "colour");
        writer.AddLog(Wide(dir.File("log.xml")), "log");
        writer.AddLog(Wide(dir.File("log.xml")), "log again");
        writer.End();
    }
    const std::string text = ReadBytes(dir.File("report.txt"));
    // The star marks the correct choice in the list, the grid and the bars alike. Percentages are
    // cut, not rounded: 2 of 3 is 66%, drawn as 6 of 10 stars, and 1 of 3 is 33% with 3 stars. In
    // the grid each respondent's X stands below the chosen letter, and the names line up in one
    // column.
    const std::string poll =
        "\tQuestion:Best <colour> & shade?\r\n"
        "\t\tA : Red\r\n\t\tB*: Blue & teal\r\n\t\tC : Green\r\n"
        "\t\tA  B* C  \r\n"
        "\t\tX               Bob Jones\r\n"
        "\t\t   X            Ann Smith\r\n"
        "\t\t   X            Dee <Ray>\r\n"
        "\t\tA : ***-------  33% (1/3)\r\n"
        "\t\tB*: ******----  66% (2/3)\r\n"
        "\t\tC : ----------   0% (0/3)\r\n";
    // The report must start with its title. The date after "generated on" changes with every run
    // and is not compared.
    EXPECT_EQ(0u, text.find("Activity Report\r\ngenerated on ")) << text;
    const size_t first = text.find("[meeting]\t'Q&A Weekly'\r\n" + poll);
    ASSERT_NE(std::string::npos, first) << text;
    // Each log's part once, in log order.
    EXPECT_NE(std::string::npos, text.find("[meeting]\t'Q&A Weekly'\r\n" + poll, first + 1));
    // Counts the polls over the whole report. Two logs give two; a larger count would mean that
    // the first log's part was written again with the second.
    EXPECT_EQ(2u, [&] {
        size_t n = 0;
        for (size_t at = text.find("Question:"); at != std::string::npos; at = text.find("Question:", at + 1)) ++n;
        return n;
    }());

    // A poll nobody answered counts the total as 1; an attendee without end shows its start only.
    TextReportWriter quiet;
    wxFileOutputStream stream(Wide(dir.File("quiet.txt")));
    quiet.Begin(&stream, nullptr, "R", "");
    quiet.AddLogEntry("M", 0, "meeting", "");
    // With no correct answer (-1) no choice gets a star. Taking the total as 1 keeps the
    // percentage from dividing by zero, so the bars read 0/1.
    quiet.AddPollResults("Q", Strings({"Yes", "No"}), -1, wxArrayString(), {});
    // The writer is flushed while its stream is still open, and the stream is closed before the
    // file is read. Here both live on in the same scope, so neither happens by itself in time.
    quiet.Flush();
    stream.Close();
    const std::string quietText = ReadBytes(dir.File("quiet.txt"));
    EXPECT_NE(std::string::npos, quietText.find("\t\tA : ----------   0% (0/1)\r\n\t\tB : ----------   0% (0/1)\r\n"))
        << quietText;
}

TEST(MeetingLogTest, HtmlAndXmlReportsShowTextsAsTypedAndParse)
{
    TempDir dir;
    WriteBytes(dir.File("log.xml"), kLog);
    // Runs one writer over the log with an empty filter, so all entries are included. The stream
    // is local and is closed when the lambda returns, before any caller opens the file by the
    // returned name.
    const auto make = [&](ReportWriter& writer, const std::string& name, const wxString& title) {
        wxFileOutputStream stream(Wide(dir.File(name)));
        writer.Begin(&stream, nullptr, title, "");
        writer.AddLog(Wide(dir.File("log.xml")), "log");
        writer.End();
        return dir.File(name);
    };
    HtmlReportWriter html;
    const std::string page = make(html, "report.html", "Activity <Report> & more");
    EXPECT_EQ("", CheckReport("html", page,
                              {"Activity <Report> & more", "Q&A Weekly", "Acme & Sons", "Dee <Ray>",
                               "Best <colour> & shade?", "Blue & teal", "Respondent", "A", "B*", " 33% (1/3)",
                               " 66% (2/3)", "Ann Smith"}));
    const std::string pageText = ReadBytes(page);
    // The attendee table is closed before the poll block, and not again at the entry's end.
    const size_t poll = pageText.find("<blockquote><b>Best");
    ASSERT_NE(std::string::npos, poll);
    // The closing pair "</table></blockquote>" is 21 characters long, so it must end exactly where
    // the poll block begins.
    EXPECT_EQ(poll - 21, pageText.rfind("</table></blockquote>", poll)) << pageText;
    // The count is 4: the first entry has an attendee table and a poll table, the second a table
    // for its replayer and one for its poll, and the untimed entry has no people and so no table.
    EXPECT_EQ(4u, [&] {
        size_t n = 0;
        for (size_t at = pageText.find("</table></blockquote>"); at != std::string::npos;
             at = pageText.find("</table></blockquote>", at + 1))
            ++n;
        return n;
    }()) << pageText;  // each entry's attendee table and each poll's respondent table, closed once
    EXPECT_NE(std::string::npos, pageText.find("width=233 bgcolor")) << pageText;  // 2/3 of 350 pixels
    EXPECT_NE(std::string::npos, pageText.find("src=\"" + Narrow(XmlEscape(HtmlReportWriter::BarPictureUrl(), false))));
    // "</body></html>" and the line break make 16 characters, so nothing may follow the end of the
    // page.
    EXPECT_EQ(pageText.size() - 16, pageText.rfind("</body></html>\r\n"));

    XmlReportWriter xml;
    const std::string report = make(xml, "report.xml", "Activity & Report");
    EXPECT_EQ("", Xmllint(report));
    EXPECT_EQ("", CheckReport("xml", report,
                              {"Activity & Report", "Q&A Weekly", "Acme & Sons", "Dee <Ray>", "Best <colour> & shade?",
                               "Blue & teal", "Ann Smith", "Untimed", "1700003600"}));
    const std::string xmlText = ReadBytes(report);
    // This report gives times in seconds, as the log does, and the title is escaped again for its
    // attribute.
    EXPECT_NE(std::string::npos, xmlText.find("<log title=\"Q&amp;A Weekly\" type=\"meeting\" time=\"1700000000\"")) << xmlText;
    // Cy Young has no end time, so the tag must close right after the start time, without an empty
    // or zero end attribute.
    EXPECT_NE(std::string::npos, xmlText.find("<event type=\"attendee\" startTime=\"1700000120\">")) << xmlText;
    // The choice attributes are numbered from 0, so choice1 is the second answer.
    EXPECT_NE(std::string::npos, xmlText.find("choice1=\"Blue &amp; teal\"")) << xmlText;
    // The unknown sender "zz" of the second poll stays in the report with an empty name, so the
    // answer is still counted.
    EXPECT_NE(std::string::npos, xmlText.find("<response name=\"\" choice=\"0\"")) << xmlText;
}
