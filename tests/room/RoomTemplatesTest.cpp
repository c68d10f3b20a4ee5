// The room's page templates: which template a room uses, the room page filled
// from it (checked by html5lib), the builder's tables and base files, the
// contact card and the style sheet, and the template builder dialog answered
// through the modal-dialog hook (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PublishingTestSupport.h"
#include "net/WebLinks.h"
#include "room/NNewTemplateDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomTemplates.h"
#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <wx/checklst.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

using namespace testsupport;
using namespace roomtest;

namespace {

// Runs the room page checker on the page; empty when it passed.
std::string CheckRoomPage(const std::string& page, const std::string& expectJson)
{
    // The checker's output becomes part of the returned text, so a test that compares the result
    // with "" prints the reason when it fails.
    std::string output;
    const int code = RunCommand(
        {"/usr/bin/python3", SourceDir() + "/tests/room/check_room_page.py", page, expectJson}, &output);
    return code == 0 ? std::string() : "checker exit " + std::to_string(code) + ": " + output;
}

class RoomTemplates : public RoomSiteFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the room used on the next line comes from it.
        RoomSiteFixture::SetUp();
        room->RoomURL = "http://example.org/site/room1";
    }
    // A meeting of the room, listed or not, with a schedule or without.
    NMeetingInfoDlg* AddMeeting(const wxString& title, bool listed, bool scheduled)
    {
        NMeetingInfoDlg* meeting = NewRoomMeeting(*room);
        // The id must be set before SetFolderFromId(), which derives the folder from it.
        meeting->id = room->NewMeetingID();
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle(title);
        meeting->publish = listed;
        if (scheduled) {
            meeting->scheduled = true;
            // Start times are in milliseconds. 1767261600 seconds is 1 January 2026, 10:00 UTC,
            // and the int64_t cast keeps the product from overflowing a 32-bit int.
            meeting->start = int64_t(1767261600) * 1000;
            // 90 minutes, or 5400000 milliseconds.
            meeting->duration = 90 * 60 * 1000;
        }
        // From here on the room's list holds the meeting. The returned pointer is for adjusting
        // it, and no test deletes it.
        room->meetings.push_back(meeting);
        return meeting;
    }
    // Uses the same file name for every page, so a second call overwrites the first page. Check
    // the returned path before writing another.
    std::string WritePage(const wxString& page)
    {
        const std::string path = temp.File("page.html");
        EXPECT_TRUE(WriteBytes(path, Narrow(page)));
        return path;
    }

    publishingtest::TestMeetingHost host;
    TempDir temp;
};

// Walks the order of choice: the room's own path, then the deployment's, then the built-in file.
// An empty path and "Default" both mean that the room has none, so "Default" with "/srv/t.html"
// gives "/srv/t.html".
TEST_F(RoomTemplates, EachKindTakesTheRoomsOwnThenTheDeploymentsThenTheBuiltInTemplate)
{
    struct Case {
        const char* own;
        const char* deployed;
        const char* room;
        const char* meeting;
    } cases[] = {
        {"", "", "res/room_template.html", "res/meeting_template.html"},
        {"Default", "", "res/room_template.html", "res/meeting_template.html"},
        {"", "/srv/t.html", "/srv/t.html", "/srv/t.html"},
        {"Default", "/srv/t.html", "/srv/t.html", "/srv/t.html"},
        {"default", "/srv/t.html", "default", "default"},  // another letter case is a path of its own
        {"/home/me/mine.html", "/srv/t.html", "/home/me/mine.html", "/home/me/mine.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " | " + c.deployed);
        InitFile& init = host.UseInitFile();
        init.roomTemplate = c.deployed;
        init.meetingTemplate = c.deployed;
        init.registrationTemplate = c.deployed;
        // One value goes into all three fields, so each row tests the room, meeting and
        // registration templates together.
        room->roompage = room->meetingpage = room->regispage = c.own;
        EXPECT_EQ(Narrow(room->GetRoomTemplate()), c.room);
        EXPECT_EQ(Narrow(room->GetMeetingTemplate()), c.meeting);
        const std::string registration = Narrow(room->GetRegistrationTemplate());
        // The table has no registration column. The expected path equals the meeting's, except
        // where that is the built-in file, as each kind has its own built-in template.
        EXPECT_EQ(registration, std::string(c.meeting) == "res/meeting_template.html"
                                    ? "res/registration_template.html"
                                    : c.meeting);
        // The meetings publish from the same choice.
        EXPECT_EQ(Narrow(ChooseTemplate(room->GetPublishing().meetingTemplate, init.meetingTemplate,
                                        "res/meeting_template.html")),
                  c.meeting);
    }
}

TEST_F(RoomTemplates, RoomPageShowsTheRoomAsTypedAndItsListedMeetingsInTitleOrder)
{
    // The markup in the name must come out as visible text. The checker gets the same string and
    // compares it with what a reader of the page would see.
    room->roomname = "Board & <b>Room</b>";
    room->hostname = "Ann \"A\" O'Neil";
    room->hostemail = "ann@example.org";
    room->description = "Agenda: see http://example.org/agenda\n<script>alert(1)</script>";
    // In seconds, unlike a meeting's start, which is the same moment in milliseconds.
    room->updatetime = 1767261600;
    // Added out of order on purpose: b, Hidden, A, a. This one has no schedule, which is why the
    // checker is told to expect it under "blank".
    AddMeeting("b", true, false);
    AddMeeting("Hidden", false, true);
    AddMeeting("A", true, true);
    AddMeeting("a", true, true);
    host.footer = FormatCreatedWithFooter("Dravo", host.GetVersionText(), nullptr);
    // Fixes the time zone before the page is filled. The start at 10:00 UTC then reads 11:00
    // UTC+01:00 wherever the test runs.
    publishingtest::LocalTimeZone zone(publishingtest::kCentralEurope);

    ErrorCapture errors;
    wxString page;
    ASSERT_TRUE(room->FillRoomPage("res/room_template.html", "http://example.org/site/room1/mypicture.png", page));
    EXPECT_TRUE(errors.errors.empty());
    // In the raw string literal the \n stays a backslash and an n, which the checker's JSON parser
    // turns into the line break of the description.
    const std::string checked = CheckRoomPage(
        WritePage(page),
        R"({"name": "Board & <b>Room</b>", "description": "Agenda: see http://example.org/agenda\n<script>alert(1)</script>",
            "link": "http://example.org/agenda", "titles": ["A", "a", "b"], "blank": ["b"]})");
    EXPECT_EQ(checked, "");
    EXPECT_EQ(publishingtest::CheckAttendeePage(
                  WritePage(page), {"Thursday 1 January 2026, 11:00 UTC+01:00", "see this room's meetings"}),
              "");
    // The picture address given to FillRoomPage() goes into the page as it is.
    EXPECT_NE(page.Find("<img src=\"http://example.org/site/room1/mypicture.png\"/>"), wxNOT_FOUND);
    EXPECT_NE(page.Find("http://example.org/site/room1/nlogin.php?id="), wxNOT_FOUND);
    // The unlisted meeting has a schedule like the others, so only its publish flag can keep it
    // off the page.
    EXPECT_EQ(page.Find("Hidden"), wxNOT_FOUND);
    // The footer names the program and its version once.
    EXPECT_TRUE(page.Contains("Created with Dravo 2.0.31.0"));
    // The first and the last occurrence are at the same position, so there is exactly one.
    EXPECT_EQ(Narrow(page).find("2.0.31.0"), Narrow(page).rfind("2.0.31.0"));
    // The room keeps its meetings sorted, the unlisted one among them.
    std::vector<std::string> order;
    for (const NMeetingInfoDlg* m : room->meetings) order.push_back(Narrow(m->GetMeetingTitle()));
    // Capitals sort before small letters, which puts "Hidden" between "A" and "a". Ignoring case
    // would have put it last.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "Hidden", "a", "b"}));
}

// The same room is filled twice, first with an empty host name and address, then with its own. The
// profile may appear only in the first page.
TEST_F(RoomTemplates, TheRoomPageNamesTheProfileWhileTheRoomsHostWasNeverFilled)
{
    host.profile = {"Pat Profile", "Lead", "Profile Co", "pat@example.org", "+1 555 0199", "sip", "pat@sip"};
    struct Case {
        const char* what;
        const char* name;
        const char* email;
        const char* shown;
        // The address is checked through its mailto link, apart from the name in the table cell.
        const char* mail;
    } cases[] = {
        {"never filled", "", "", "<td class=\"host_text\">Pat Profile</td>", "mailto:pat@example.org"},
        {"filled", "Ann Lee", "ann@example.org", "<td class=\"host_text\">Ann Lee</td>", "mailto:ann@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room->hostname = c.name;
        room->hostemail = c.email;
        wxString page;
        ASSERT_TRUE(room->FillRoomPage("res/room_template.html", wxString(), page));
        EXPECT_TRUE(page.Contains(c.shown));
        EXPECT_TRUE(page.Contains(c.mail));
    }
}

TEST_F(RoomTemplates, TheViewPageSaysTheViewerIsNotIncludedInTheProgramsLanguage)
{
    // Uses the delivered page itself, so a change to that file is tested here too.
    const wxString page = FillViewPage(Wide(ReadBytes(SourceDir() + "/files/room/dravo.html")));
    EXPECT_EQ(
        publishingtest::CheckAttendeePage(WritePage(page), {"The meeting's page shows when the meeting takes place"}),
        "");
    // Locale names have an underscore where HTML language tags have a hyphen, so de_DE must become
    // de-DE.
    host.locale = "de_DE";
    EXPECT_TRUE(FillViewPage("<html lang=\"<!--PAGE_LANGUAGE-->\">").Contains("lang=\"de-DE\""));
}

TEST_F(RoomTemplates, RoomPageWithoutListedMeetingsOrAListBlockShowsNoEntry)
{
    // Short brackets in place of real markup make it possible to compare the whole page exactly.
    // The heading block and the entry block are separate, and both must be emptied when nothing is
    // listed.
    const std::string list =
        "<!--BEGIN_MEETING_LABELS-->[heading]<!--END_MEETING_LABELS-->"
        "<!--BEGIN_MEETING_LIST-->[<!--MEETING_TITLE-->]<!--END_MEETING_LIST-->";
    struct Case {
        const char* what;
        std::string body;
        bool listed;
        // The BEGIN and END markers themselves stay in the page; only what lies between them is
        // repeated or removed. A title marker outside a proper block, or between markers in
        // reverse order, stays as written.
        std::string expected;
    } cases[] = {
        {"no listed meeting", list, false,
         "<!--BEGIN_MEETING_LABELS--><!--END_MEETING_LABELS--><!--BEGIN_MEETING_LIST--><!--END_MEETING_LIST-->"},
        {"one listed meeting", list, true,
         "<!--BEGIN_MEETING_LABELS-->[heading]<!--END_MEETING_LABELS--><!--BEGIN_MEETING_LIST-->[M]<!--END_MEETING_LIST-->"},
        {"no list block", "<!--MEETING_TITLE-->", true, "<!--MEETING_TITLE-->"},
        {"end before begin", "<!--END_MEETING_LIST-->[<!--MEETING_TITLE-->]<!--BEGIN_MEETING_LIST-->", true,
         "<!--END_MEETING_LIST-->[<!--MEETING_TITLE-->]<!--BEGIN_MEETING_LIST-->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the meeting of the previous case would still be in the room and show up in
        // the next page.
        room->ClearMeetings();
        AddMeeting("M", c.listed, false);
        const std::string path = temp.File("list.html");
        // The meta tag is what makes the file acceptable as a room template. The room name between
        // the bars shows that the other markers are filled even where the list block is missing or
        // reversed.
        ASSERT_TRUE(WriteBytes(path, "<meta content=\"MeetingRoomTemplate\">|<!--MEETING_ROOM_NAME-->|" + c.body));
        room->roomname = "R";
        wxString page;
        ASSERT_TRUE(room->FillRoomPage(Wide(path), wxString(), page));
        EXPECT_EQ(Narrow(page), "<meta content=\"MeetingRoomTemplate\">|R|" + c.expected);
    }
}

// Covers a file without a tag, one with the tag of another kind, and one that does not exist. Each
// must give one error and leave the output string alone.
TEST_F(RoomTemplates, ATemplateThatCannotBeReadOrLacksTheTagIsRefused)
{
    const std::string untagged = temp.File("plain.html");
    ASSERT_TRUE(WriteBytes(untagged, "<html><!--MEETING_ROOM_NAME--></html>"));
    const std::string other = temp.File("meeting.html");
    // A meeting template carries a tag as well, but the room page accepts only
    // "MeetingRoomTemplate".
    ASSERT_TRUE(WriteBytes(other, "<meta content=\"MeetingTemplate\">"));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {untagged, "Invalid template file"},
        {other, "Invalid template file"},
        {temp.File("missing.html"), "Couldn't open file '" + temp.File("missing.html") + "'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ErrorCapture errors;
        // A preset text shows that a refused template does not touch the caller's string, not even
        // to clear it.
        wxString page = "unchanged";
        EXPECT_FALSE(room->FillRoomPage(Wide(c.path), wxString(), page));
        EXPECT_EQ(Narrow(page), "unchanged");
        // ASSERT, because the next line reads the first element.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]), c.message);
    }
}

// In a vCard each line is one property, so a line break typed into a field would begin a new one.
// Breaks become a single space: "Ann\r\nEMAIL:evil@x" gives the one line "N:Ann EMAIL:evil@x".
TEST(RoomContactCard, OneLinePerFieldWhateverTheHostTyped)
{
    struct Case {
        const char* what;
        // The values are given in the order name, company, title, phone, service, service id,
        // e-mail. The first row has a service but no id, and its second TEL line stays empty.
        ContactCard card;
        std::string expected;
    } cases[] = {
        {"no VoIP id: empty line", {"Ann Lee", "Acme", "CEO", "+1 555", "Skype", "", "ann@example.org"},
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ann Lee\r\nFN:Ann Lee\r\nORG:Acme\r\nTITLE:CEO\r\nTEL;WORK;VOICE:+1 555\r\n"
         "TEL;VOICE:\r\nEMAIL;PREF;INTERNET:ann@example.org\r\nEND:VCARD"},
        {"service and id", {"A", "", "", "", "Skype", "ann.l", ""},
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:A\r\nFN:A\r\nORG:\r\nTITLE:\r\nTEL;WORK;VOICE:\r\nTEL;VOICE:Skype:ann.l\r\n"
         "EMAIL;PREF;INTERNET:\r\nEND:VCARD"},
        {"line breaks stay inside their line", {"Ann\r\nEMAIL:evil@x", "A\nB", "T\rU", "", "", "", "a@b"},
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ann EMAIL:evil@x\r\nFN:Ann EMAIL:evil@x\r\nORG:A B\r\nTITLE:T U\r\n"
         "TEL;WORK;VOICE:\r\nTEL;VOICE:\r\nEMAIL;PREF;INTERNET:a@b\r\nEND:VCARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Narrow(MakeVCard(c.card)), c.expected);
    }
}

TEST(RoomStyleSheet, EveryMarkerFilledAsThePageExpects)
{
    StyleSheetValues values;
    // Colours are written as six hexadecimal digits with leading zeros, so this one gives #00ff0a
    // and 0 gives #000000.
    values.backgroundColour = 0x00ff0a;
    values.fontName = "DejaVu Sans";
    values.fontColour = 0;
    values.headerUrl = "http://example.org/r/myheader.png";
    // Width and height are used twice: with the unit as 640px and 80px, and without it in the
    // ratio 640 / 80.
    values.headerWidth = 640;
    values.headerHeight = 80;
    // The background marker appears at both ends of the sheet, to show that every occurrence is
    // replaced and not just the first.
    const wxString sheet = "a{b:/*BACKGROUND_COLOR*/;c:/*FONT_COLOR*/;f:/*FONT_NAME*/;u:/*HEADER_URL*/;"
                           "w:/*HEADER_WIDTH*/;h:/*HEADER_HEIGHT*/;r:/*HEADER_RATIO*/}/*BACKGROUND_COLOR*/";
    EXPECT_EQ(Narrow(FillStyleSheet(sheet, values)), "a{b:#00ff0a;c:#000000;f:DejaVu Sans;u:http://example.org/r/"
                                                     "myheader.png;w:640px;h:80px;r:640 / 80}#00ff0a");
    // Without a banner the band has no shape of its own.
    values.headerWidth = values.headerHeight = 0;
    EXPECT_EQ(Narrow(FillStyleSheet("r:/*HEADER_RATIO*/", values)), "r:auto");
    // The delivered sheet holds all seven markers.
    const std::string delivered = ReadBytes(SourceDir() + "/res/template.css");
    for (const char* marker : {"/*BACKGROUND_COLOR*/", "/*FONT_NAME*/", "/*FONT_COLOR*/", "/*HEADER_URL*/",
                               "/*HEADER_WIDTH*/", "/*HEADER_HEIGHT*/", "/*HEADER_RATIO*/"})
        EXPECT_NE(delivered.find(marker), std::string::npos) << marker;
}

// Keeps the builder's tables and base files in step: a row whose marker is missing from its base
// file would be a choice in the dialog that has no effect.
TEST(RoomBuilderTables, EachBaseFileHoldsEverySectionOfItsTable)
{
    struct Case {
        int kind;
        const char* base;
        // The expected number of rows. Adding a section means changing it here, and for the room
        // table also in the builder dialog test, which counts 11 labels.
        size_t rows;
        const char* tag;
    } cases[] = {
        {RoomTemplateKind, "res/room_template_builder.html", 11, "content=\"MeetingRoomTemplate\""},
        {MeetingTemplateKind, "res/meeting_template_builder.html", 10, "content=\"MeetingTemplate\""},
        {RegistrationTemplateKind, "res/registration_template_builder.html", 15, "content=\"RegistrationTemplate\""},
    };
    // A kind without a table gives an empty list.
    EXPECT_TRUE(GetTemplateItems(3).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::vector<TemplateItem>& items = GetTemplateItems(c.kind);
        ASSERT_EQ(items.size(), c.rows);
        const std::string base = ReadBytes(SourceDir() + "/" + c.base);
        EXPECT_NE(base.find(c.tag), std::string::npos);
        for (const TemplateItem& item : items) EXPECT_NE(base.find(item.marker), std::string::npos) << item.marker;
        // Everything chosen: every snippet in, no section marker left.
        const std::string all = Narrow(FillBuilderTemplate(Wide(base), items, std::vector<bool>(items.size(), true)));
        // Looks for the snippets in the filled text, so a marker that was removed without its
        // section being put in is noticed.
        for (const TemplateItem& item : items) EXPECT_NE(all.find(item.snippet), std::string::npos) << item.marker;
        EXPECT_EQ(all.find("<!--NTM_"), std::string::npos);
    }
    // Fixes positions in the tables: row 2 of the registration table and row 3 of the meeting
    // table are the same section.
    EXPECT_EQ(RegistrationTemplateItems[2].marker, MeetingTemplateItems[3].marker);
    // The builder dialog test unchecks row 8 by number and relies on it being the meeting list.
    EXPECT_STREQ(RoomTemplateItems[8].label, "Meeting list");
}

// A template built with every section makes pages as sound as the shipped ones.
TEST_F(RoomTemplates, PagesFromBuiltTemplatesAreValidAttendeePages)
{
    // Must be in force before the pages are filled, since all three are checked for the same local
    // time.
    publishingtest::LocalTimeZone zone(publishingtest::kCentralEurope);
    room->hostname = "Ann Lee";
    NMeetingInfoDlg* meeting = AddMeeting("Weekly", true, true);
    const std::string when = "Thursday 1 January 2026, 11:00 UTC+01:00";
    struct Case {
        int kind;
        const char* base;
        // Each kind has its own way to fill a page; the function gives them one signature, so that
        // the loop can treat them alike.
        std::function<wxString(const wxString&)> fill;
    } cases[] = {
        {RoomTemplateKind, "room",
         [&](const wxString& path) {
             wxString page;
             // EXPECT here, as the lambda returns a value; the loop then stops on the empty page.
             EXPECT_TRUE(room->FillRoomPage(path, wxString(), page));
             return page;
         }},
        {MeetingTemplateKind, "meeting", [&](const wxString& path) { return meeting->LoadPageTemplate(path, ""); }},
        {RegistrationTemplateKind, "registration",
         [&](const wxString& path) {
             // Switches the meeting to registration just before that page is built. The change
             // stays on the shared meeting, so this case comes last.
             meeting->loginMode = LoginRegistration;
             return meeting->BuildRegistrationPage(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::vector<TemplateItem>& items = GetTemplateItems(c.kind);
        const std::string base = ReadBytes(SourceDir() + "/res/" + c.base + "_template_builder.html");
        const std::string path = temp.File(std::string(c.base) + ".html");
        const std::vector<bool> all(items.size(), true);
        // Saves the built template to a file first, because the fill functions take a path, just
        // as they would for a template made by the user.
        ASSERT_TRUE(WriteBytes(path, Narrow(FillBuilderTemplate(Wide(base), items, all))));
        ErrorCapture errors;
        const wxString page = c.fill(Wide(path));
        ASSERT_FALSE(page.empty());
        EXPECT_TRUE(errors.errors.empty());
        EXPECT_EQ(publishingtest::CheckAttendeePage(WritePage(page), {when}), "");
    }
}

// Answers the builder: unchecks the listed rows and presses OK (or Cancel);
// the save dialog gets the path (empty: Cancel).
class BuilderAnswers : public wxModalDialogHook {
public:
    // While this object lives, wxWidgets asks it about each modal dialog about to open, so it has
    // to exist before the click is simulated.
    BuilderAnswers() { Register(); }
    ~BuilderAnswers() override { Unregister(); }
    std::vector<unsigned> uncheck;
    // With the defaults OK is pressed in the builder and the empty savePath then cancels the save
    // dialog.
    bool pressOk = true;
    wxString savePath;
    std::vector<std::string> labels;
    std::vector<std::string> titles;

protected:
    // Any result other than wxID_NONE keeps the dialog from being shown and becomes the result of
    // ShowModal(). The controls are therefore changed right here, before returning.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(Narrow(dialog->GetTitle()));
        if (auto* builder = dynamic_cast<NNewTemplateDlg*>(dialog)) {
            for (unsigned i = 0; i < builder->itemList->GetCount(); ++i) {
                labels.push_back(Narrow(builder->itemList->GetString(i)));
                // Every section must be chosen when the dialog opens. This runs before the rows
                // are unchecked below.
                EXPECT_TRUE(builder->itemList->IsChecked(i));
            }
            for (unsigned row : uncheck) builder->itemList->Check(row, false);
            return pressOk ? wxID_OK : wxID_CANCEL;
        }
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            if (savePath.empty()) return wxID_CANCEL;
            files->SetPath(savePath);
            return wxID_OK;
        }
        // Any other dialog, such as an unforeseen message box, fails the test and is cancelled, so
        // the run does not wait for a user.
        ADD_FAILURE() << "unexpected dialog " << titles.back();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(RoomTemplates, BuilderWritesTheCheckedSectionsOnlyAndPutsThePathIntoItsField)
{
    // Takes the place of the program for text files and records what it is asked to open.
    FakeDesktopProgram editor("text/plain", "*.txt");
    // The room is the parent window and deletes the control, so the test must not.
    auto* field = new wxTextCtrl(room.get(), wxID_ANY, "before");
    room->roomTemplateField = field;
    BuilderAnswers answers;
    answers.uncheck = {1, 8};  // description and meeting list
    // The toolkit's save dialog hands back a path it can show: one that exists.
    const std::string saved = temp.File("mine.html");
    ASSERT_TRUE(WriteBytes(saved, "old"));
    answers.savePath = Wide(saved);
    ErrorCapture errors;
    // The click handler is called directly with an empty event; no button is needed.
    wxCommandEvent click;
    room->OnNewRoomTemplateClick(click);
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(Narrow(field->GetValue()), saved);
    // Two dialogs in order: the builder, then the save dialog.
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(answers.titles[0], "New Template");
    ASSERT_EQ(answers.labels.size(), 11u);
    EXPECT_EQ(answers.labels[0], "Meeting room name");
    const std::string text = ReadBytes(saved);
    // The marker string is 15 characters long. Finding it at the start also shows that the old
    // content of the file was replaced.
    EXPECT_EQ(text.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_EQ(text.find("<!--NTM_"), std::string::npos);
    // Row 1 was unchecked, so its marker must be gone, and the next line checks the same for row
    // 8. The two checks after that look for sections that stayed chosen.
    EXPECT_EQ(text.find("<!--MEETING_ROOM_DESCRIPTION-->"), std::string::npos);
    EXPECT_EQ(text.find("<!--BEGIN_MEETING_LIST-->"), std::string::npos);
    EXPECT_NE(text.find("<h2><!--MEETING_ROOM_NAME--></h2>"), std::string::npos);
    EXPECT_NE(text.find("action=\"<!--MEETING_LOGIN_SCRIPT-->\""), std::string::npos);
    // One path and one line end: the finished template was opened exactly once.
    EXPECT_EQ(editor.Opened(), saved + "\n");

    // The built template is a room template the page fill accepts.
    wxString page;
    EXPECT_TRUE(room->FillRoomPage(Wide(saved), wxString(), page));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
}

// Runs the builder twice: first it is cancelled itself, then it is accepted and the save dialog is
// cancelled. Neither may leave a trace.
TEST_F(RoomTemplates, CancellingTheBuilderOrTheSaveWritesNothingAndKeepsTheField)
{
    auto* field = new wxTextCtrl(room.get(), wxID_ANY, "before");
    room->meetingTemplateField = field;
    for (bool pressOk : {false, true}) {
        SCOPED_TRACE(pressOk ? "save cancelled" : "builder cancelled");
        // Made anew in each round, so that the titles count from zero. savePath stays empty, which
        // cancels the save dialog.
        BuilderAnswers answers;
        answers.pressOk = pressOk;
        ErrorCapture errors;
        wxCommandEvent click;
        room->OnNewMeetingTemplateClick(click);
        EXPECT_EQ(Narrow(field->GetValue()), "before");
        // After a cancelled builder the save dialog must not open at all, hence one title instead
        // of two.
        EXPECT_EQ(answers.titles.size(), pressOk ? 2u : 1u);
        EXPECT_TRUE(errors.errors.empty());
    }
    // The temporary folder must still be empty after both rounds; if it is not, the name found is
    // printed.
    wxDir dir(Wide(temp.Path()));
    wxString any;
    EXPECT_FALSE(dir.GetFirst(&any)) << Narrow(any);
}

// Calls the writing step directly, without dialogs. On failure it returns an empty path and
// reports one error that names the file concerned.
TEST_F(RoomTemplates, BuilderReportsABaseFileItCannotReadOrATargetItCannotWrite)
{
    struct Case {
        wxString base;
        wxString target;
        std::string message;
    } cases[] = {
        {"res/no_such_builder.html", Wide(temp.File("a.html")), "Couldn't read file 'res/no_such_builder.html'."},
        {"res/room_template_builder.html", Wide(temp.File("no/such/folder/a.html")),
         "Couldn't write to file '" + temp.File("no/such/folder/a.html") + "'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ErrorCapture errors;
        EXPECT_EQ(room->WriteBuilderTemplate(c.base, RoomTemplateKind, {true}, c.target), "");
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]), c.message);
        // The first case names a writable target, so this shows that an unreadable base file does
        // not leave an empty template behind.
        EXPECT_FALSE(FileExists(temp.File("a.html")));
    }
}

}  // namespace
