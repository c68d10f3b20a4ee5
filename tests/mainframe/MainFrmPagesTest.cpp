// The Registrations and Reports pages of the real main window against a test
// site: registrations posted through the meeting's published form, logs of a
// meeting played through the event script, sorting, reports opened through a
// recording xdg-open and read back as their users' tools read them, and
// deletion touching exactly the chosen entries on the site.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include <wx/choice.h>
#include <wx/config.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "MainFrmFixture.h"
#include "mainframe/MainFrmIds.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/Registration.h"
#include "meeting/RegistrationListFile.h"
#include "net/UrlTransfer.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "support/TestSite.h"
#include "util/Files.h"
#include "util/ReentryGuard.h"

namespace fs = std::filesystem;
using namespace mainframe_ids;
using roomtest::MessageBoxAnswers;
using roomtest::Narrow;
using roomtest::Wide;

namespace {

// Folder name of the room under the site's root. It appears in every path the tests write, in the
// room's URL and in the pattern that the visitor test looks for in the web server's log.
const char kRoom[] = "room1";
// The id and the code are given to the site when the room folder is made and stored again as the
// room's login and password. Both sides must hold the same pair for the room to be entered as
// host.
const char kHostId[] = "4711";
const char kHostCode[] = "90210";
// Goes into the published room document and into the stored settings alike; Enter finds the room
// in the window by this number.
const int kRoomId = 0x4d;

// Runs a command and hands back its text alone. The exit code is dropped, so a caller must be able
// to judge by the output, as with curl printing a status or xmllint printing nothing for a
// well-formed file.
std::string Output(const std::vector<std::string>& argv)
{
    std::string output;
    testsupport::RunCommand(argv, &output);
    return output;
}

// The report checker of the meeting tests (html5lib, ElementTree, csv); empty when content.
std::string CheckReport(const std::string& mode, const std::string& file, const std::vector<std::string>& wanted)
{
    std::vector<std::string> argv = {"/usr/bin/python3", testsupport::SourceDir() + "/tests/meeting/check_report.py",
                                     mode, file};
    argv.insert(argv.end(), wanted.begin(), wanted.end());
    std::string output;
    const int code = testsupport::RunCommand(argv, &output);
    // On success the checker's own output is dropped, so a test compares with an empty string. On
    // failure the code and the output come back, and the failed comparison prints them.
    return code == 0 ? std::string() : "exit " + std::to_string(code) + ": " + output;
}

// Adds a running site with one published room and a recorder for opened documents to the base
// fixture. A test calls Enter first, because the window, the rooms and the lists behind the other
// helpers exist only after it; AddMeeting, ShowPage and Tool then work on that window.
class MainFrmPagesTest : public MainFrmStoreTest {
protected:
    void SetUp() override
    {
        MainFrmStoreTest::SetUp();
        // Documents open through a recording xdg-open first on PATH.
        ASSERT_EQ(mkdir(temp.File("bin").c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::WriteArgumentRecorder(temp.File("bin/xdg-open"), opened_, false));
        // The recorder's folder goes in front of the old search path instead of replacing it,
        // since the tests still start curl and xmllint by name.
        env_.Set("PATH", temp.File("bin") + ":" + getenv("PATH"));

        testsupport::TestSiteOptions options;
        options.routed = true;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        // The program's idea of the script version is set to the site's own, the same text that
        // PublishRoom makes ngetversion.php answer.
        SiteScriptVersion = Wide(site.Settings().version);
        CombinedScriptMode = true;
        // Comes last because it needs the started site. A failed ASSERT in there leaves only
        // PublishRoom, but Google Test counts it as a fatal failure of SetUp and does not run the
        // test body.
        PublishRoom();
    }
    void TearDown() override
    {
        // The Reports test points the event context at the HTTP object inside its room. The
        // pointer is taken back before the base class tears down, so that the context cannot refer
        // to a room that is gone.
        SetEventContext(nullptr, "", "", "");
        MainFrmStoreTest::TearDown();
    }

    // Prepares both ends of the room: on the site its folder, version script, work folders and
    // room document, and on this side the settings from which the window loads its room list.
    void PublishRoom()
    {
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        ASSERT_TRUE(testsupport::WriteBytes(site.Path(std::string(kRoom) + "/ngetversion.php"),
                                            "<?php header('Content-Type: text/plain'); echo '" +
                                                site.Settings().version + "';"));
        // create_directories accepts a folder that is already there, so it does not matter which
        // of these MakeRoomFolder has made.
        for (const char* work : {"nlogs", "nslides", "nmeetings"})
            fs::create_directories(site.Path(std::string(kRoom) + "/" + work));
        // This room object serves only to produce the document's text; the one below serves only
        // to store the settings. The shared kRoomId ties the two together.
        NRoomDlg room(nullptr);
        room.roomname = "Pages Room";
        room.RoomID = kRoomId;
        MeetingRoomFile document(wxString(), nullptr, false, &room);
        // Save leaves the document's text in GetLastText, and the test puts that text on the site
        // itself.
        ASSERT_TRUE(document.Save());
        ASSERT_TRUE(testsupport::WriteBytes(site.Path(std::string(kRoom) + "/nmeetingroom.xml"),
                                            Narrow(document.GetLastText())));
        NRoomDlg stored(nullptr);
        stored.RoomID = kRoomId;
        stored.RoomURL = Wide(site.Url(kRoom));
        stored.ftpEnabled = false;
        stored.FTPServer = "nftp";
        stored.FTPLogin = kHostId;
        stored.FTPPassword = kHostCode;
        // The URL, login and password must be set before this call, as the window knows the room
        // only through what is stored here.
        ASSERT_TRUE(stored.SaveSettings());
    }
    // Builds the window, loads the rooms and enters the room.
    NRoomDlg* Enter(bool asHost)
    {
        // Order matters: the window must exist before Initialize loads the stored rooms, and the
        // room must be selected before GetRoom(-1) can answer with it. Failures give a null
        // pointer, which the tests assert on before they go on.
        Build();
        frame->Initialize(true);
        frame->SelectRoom(frame->FindRoomIndex(kRoomId));
        NRoomDlg* room = frame->GetRoom(-1);
        if (!room)
            return nullptr;
        // Decides between host and visitor, so it has to be set before EnterRoom.
        room->LoginAsHost = asHost;
        testsupport::MessageCapture messages;
        if (!frame->EnterRoom(1) || !room->entered)
            return nullptr;
        // The control update that the next idle cycle would apply.
        frame->UpdateControls();
        testsupport::PumpEvents();
        // The page templates come straight from the source tree, so the published registration
        // form is built from the files in res.
        room->meetingpage = Wide(testsupport::SourceDir() + "/res/meeting_template.html");
        room->regispage = Wide(testsupport::SourceDir() + "/res/registration_template.html");
        return room;
    }
    // A meeting with registration, made on the site and owned by the room.
    NMeetingInfoDlg* AddMeeting(NRoomDlg& room, const wxString& title)
    {
        // The folder name derives from the id, so the id is assigned first. The meeting joins the
        // room's list before the site is asked, so after a failure the caller gets null while the
        // room still holds the object.
        auto* meeting = new NMeetingInfoDlg(frame.get());
        meeting->room = &room;
        meeting->AssignNewId();
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle(title);
        meeting->SetHostID(kHostId);
        meeting->loginMode = LoginRegistration;
        room.meetings.push_back(meeting);
        if (!meeting->CreateOnSite() || !meeting->Save())
            return nullptr;
        return meeting;
    }

    // Looked up by id at each call. wxDynamicCast gives null when the window is missing or of
    // another class, so a wrong id shows up as a null pointer.
    wxListCtrl* List(int id) const { return wxDynamicCast(frame->FindWindow(id), wxListCtrl); }
    wxChoice* Choice(int id) const { return wxDynamicCast(frame->FindWindow(id), wxChoice); }
    // Turns to the page with this title and lets the frame react once. ChangeSelection sends no
    // page event of its own, so the event is sent by hand; with SetSelection the handler would run
    // twice.
    void ShowPage(const wxString& title)
    {
        auto* notebook = wxDynamicCast(frame->FindWindow(ID_NOTEBOOK), wxNotebook);
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            if (notebook->GetPageText(i) == title)
                notebook->ChangeSelection(i);
        // The event carries -1 for both the new and the old page, so it tells the handler only
        // that something changed; the notebook itself knows which page is current.
        wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, ID_NOTEBOOK, -1, -1);
        Send(changed);
    }
    // The texts of one column from top to bottom as the control holds them, in UTF-8, so that a
    // test can compare the row order in one step.
    std::vector<std::string> Column(int listId, int column) const
    {
        std::vector<std::string> texts;
        wxListCtrl* list = List(listId);
        for (long row = 0; row < list->GetItemCount(); ++row)
            texts.push_back(Narrow(list->GetItemText(row, column)));
        return texts;
    }
    // Clears every row before selecting the wanted ones, so the last list event is a selection.
    // That order counts, because a deselection switches the commands for selected rows off and the
    // next selection switches them on again.
    void SelectOnly(int listId, std::initializer_list<long> rows)
    {
        wxListCtrl* list = List(listId);
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    long RowOf(int listId, const std::string& text) const
    {
        const auto texts = Column(listId, 0);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == text)
                return static_cast<long>(i);
        return -1;
    }
    // Runs a command and answers the file that was handed to xdg-open, once
    // xdg-open has recorded it when it is expected; else at once.
    std::string Open(wxEvent& event, bool expected = true)
    {
        // Removes the record of the previous command. Otherwise the wait below could end at once
        // on the old file name, and a command that opens nothing would seem to have opened
        // something.
        std::remove(opened_.c_str());
        Send(event);
        // xdg-open runs as a process of its own, so its record may appear after the handler has
        // returned. Events are pumped while waiting. When nothing is expected there is no record
        // to wait for, and one round of events has to do.
        if (expected)
            testsupport::WaitForRecord(opened_, {}, testsupport::PumpOnce);
        else
            testsupport::PumpEvents();
        return testsupport::FileExists(opened_) ? testsupport::ReadBytes(opened_) : "(nothing)";
    }
    std::string Tool(int id, bool expected = true)
    {
        // wxWidgets reports a click on a toolbar tool as the same event type as a menu command, so
        // one event covers both ways to the handler.
        wxCommandEvent tool(wxEVT_MENU, id);
        return Open(tool, expected);
    }
    bool ToolEnabled(int toolBarId, int id) const
    {
        return wxDynamicCast(frame->FindWindow(toolBarId), wxToolBar)->GetToolEnabled(id);
    }
    // Saves a picture of the window when QUORVEX_SCREENSHOTS names a folder.
    void Screenshot(const std::string& name)
    {
        const char* folder = getenv("QUORVEX_SCREENSHOTS");
        if (!folder)
            return;
        frame->Show();
        frame->Raise();
        // A first showing leaves repaints pending: the picture is only looked
        // at, so a generous pause spoils nothing.
        frame->Refresh();
        // Runs at least 75 rounds, about 1.5 seconds of sleep, even when the window is shown at
        // once. After that it stops as soon as the window is on screen, and at the latest after
        // 250 rounds, about 5 seconds.
        for (int round = 0; round < 250 && (round < 75 || !frame->IsShownOnScreen()); ++round) {
            wxTheApp->Yield(true);
            testsupport::PumpEvents();
            wxMilliSleep(20);
        }
        const wxRect rect = frame->GetScreenRect();
        // ImageMagick's geometry: a window of 800 by 600 at position 10, 20 gives "800x600+10+20".
        // The root window is captured and cut to this area.
        const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                 std::to_string(rect.x) + "+" + std::to_string(rect.y);
        std::string output;
        EXPECT_EQ(testsupport::RunCommand({"import", "-window", "root", "-crop", area, "+repage",
                                           std::string(folder) + "/" + name + ".png"},
                                          &output),
                  0)
            << output;
    }
    std::string RegistrationFolder(const NMeetingInfoDlg& meeting) const
    {
        return site.Path(std::string(kRoom) + "/" + Narrow(meeting.GetFolder()) + "/nregistrations");
    }
    std::vector<std::string> RegistrationFiles(const NMeetingInfoDlg& meeting) const
    {
        std::vector<std::string> files;
        // The iterator throws when the folder does not exist, so this may be called only once the
        // meeting has its registration folder. Entries come in no fixed order.
        for (const auto& entry : fs::directory_iterator(RegistrationFolder(meeting)))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path().filename().string());
        return files;
    }
    // The names on the site's list of the meeting, in file order.
    std::vector<std::string> SiteRegistrations(NRoomDlg& room, const NMeetingInfoDlg& meeting)
    {
        std::vector<std::string> names;
        const auto files = RegistrationFiles(meeting);
        // A meeting keeps its registrations in one list file. Any other number comes back as a
        // marker such as "(0 lists)", so that the caller's comparison fails with the count in its
        // message.
        if (files.size() != 1)
            return {"(" + std::to_string(files.size()) + " lists)"};
        std::vector<Registration*> list;
        // Read through the room's site connection and not from the disk, so the site must be
        // answering: routes set to fail have to be cleared before this is called.
        RegistrationListFile(meeting.GetFolder() + "/nregistrations/" + Wide(files[0]), &room.site, &list).Load();
        for (Registration* r : list) {
            names.push_back(Narrow(r->GetValue("fullname")));
            // Load fills the vector with objects on the heap, and they belong to this function.
            delete r;
        }
        return names;
    }

    testsupport::TestSite site;
    // Can be initialized here because temp comes from the base class, which is constructed before
    // the members of this one.
    std::string opened_ = temp.File("opened.txt");
};

}  // namespace

// One continuous story: each step starts from the list the previous step left on the site and in
// the window. Row numbers in the later steps hold only for that state, so a step added in the
// middle may shift those after it.
TEST_F(MainFrmPagesTest, RegistrationsAreListedSortedReportedAndDeletedOnTheSite)
{
    NRoomDlg* room = Enter(true);
    ASSERT_NE(room, nullptr);
    // Made first so that it takes entry 0 of the chooser. The meeting under test is then entry 1,
    // and finding entry 1 selected later shows that the choice was carried over and is not just
    // the first entry.
    NMeetingInfoDlg* other = AddMeeting(*room, "Other meeting");
    ASSERT_NE(other, nullptr);
    NMeetingInfoDlg* meeting = AddMeeting(*room, Wide("Caf\u00e9 <b>&</b> \"weekly\""));
    ASSERT_NE(meeting, nullptr);

    // The registrations come in through the meeting's published form.
    const std::string pagePath = temp.File("registration.html");
    ASSERT_TRUE(testsupport::WriteBytes(pagePath, Narrow(meeting->BuildRegistrationPage(room->regispage))));
    // In form mode the checker prints what it found in the page. The address the form posts to is
    // cut out of that text, so the posts go where the published page sends a real visitor.
    const std::string form = Output({"/usr/bin/python3", testsupport::SourceDir() + "/tests/meeting/check_report.py",
                                     "form", pagePath});
    std::smatch action;
    ASSERT_TRUE(std::regex_search(form, action, std::regex("\"action\": \"([^\"]+)\""))) << form;
    // Posts the fields to the form's address and returns the HTTP status. The body goes to
    // /dev/null and -w prints the code, so the output is exactly "200" on success.
    // --data-urlencode encodes what follows the first equals sign, so names stay plain and values
    // may hold any character.
    const auto post = [&](const std::vector<std::string>& fields) {
        std::vector<std::string> argv = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}"};
        for (const std::string& f : fields) argv.insert(argv.end(), {"--data-urlencode", f});
        argv.push_back(action[1].str());
        return Output(argv);
    };
    // An accent, an ampersand and a script element in one name: each report format has to encode
    // it in its own way, and the readers must get the same text back.
    const std::string zoe = "Zo\u00eb & <script>alert(1)</script>";
    ASSERT_EQ("200", post({"fullname=" + zoe, "email=zed@b-domain.org", "companyname=Acme, Inc.",
                           "street=Line one\nline two"}));
    ASSERT_EQ("200", post({"fullname=Ann, Smith", "email=ann@c-domain.org", "companyname=C\u00f4te"}));
    // The addresses are chosen so that the two possible orders differ. By whole address it would
    // be ann, zed, zz; by domain it is a-domain, b-domain, c-domain, which puts Bob first and Ann
    // last.
    ASSERT_EQ("200", post({"fullname=Bob", "email=zz@a-domain.org", "companyname=B"}));

    // The meeting selected on the Meetings page is the one first chosen.
    frame->FillMeetingsList();
    List(ID_MEETINGS_LIST)->SetItemState(frame->FindMeetingRow(meeting->id), wxLIST_STATE_SELECTED,
                                         wxLIST_STATE_SELECTED);
    testsupport::PumpEvents();
    ShowPage("Registrations");
    wxChoice* meetings = Choice(ID_REGISTRATION_MEETING_CHOICE);
    ASSERT_EQ(meetings->GetCount(), 2u);
    EXPECT_EQ(meetings->GetString(1), meeting->GetMeetingTitle());
    EXPECT_EQ(meetings->GetSelection(), 1);
    meetings->SetSelection(1);
    // SetSelection on a wxChoice sends no event, so the choice is announced by hand. The event
    // object is kept and sent again further down to make the page load its list anew.
    wxCommandEvent chosen(wxEVT_CHOICE, ID_REGISTRATION_MEETING_CHOICE);
    chosen.SetInt(1);
    Send(chosen);
    // Before any click on a header the rows stand in the order in which the registrations were
    // posted.
    EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 0), (std::vector<std::string>{zoe, "Ann, Smith", "Bob"}));
    EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 1),
              (std::vector<std::string>{"zed@b-domain.org", "ann@c-domain.org", "zz@a-domain.org"}));
    EXPECT_FALSE(Column(ID_REGISTRATIONS_LIST, 2)[0].empty());

    // Sorting: e-mail by domain first, then the other way; names by character code.
    const struct {
        int column;
        std::vector<std::string> names;
        // Index of the image in the clicked column's header: 1 after an ascending sort, 2 after a
        // reversed one.
        int picture;
    } sorts[] = {
        {1, {"Bob", zoe, "Ann, Smith"}, 1},
        {1, {"Ann, Smith", zoe, "Bob"}, 2},
        {0, {"Ann, Smith", "Bob", zoe}, 1},
    };
    // The entries depend on each other. The first click on column 1 sorts upwards, the second
    // click on the same column turns the order round, and the click on column 0 starts upwards
    // again.
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.column);
        wxListEvent click(wxEVT_LIST_COL_CLICK, ID_REGISTRATIONS_LIST);
        click.m_col = s.column;
        Send(click);
        EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 0), s.names);
        wxListItem header;
        header.SetMask(wxLIST_MASK_IMAGE);
        List(ID_REGISTRATIONS_LIST)->GetColumn(s.column, header);
        EXPECT_EQ(header.GetImage(), s.picture);
    }
    Screenshot("registrations");

    // The information panel shows the selected registration as a text row.
    frame->ShowInformation(true);
    // The last sort was by name, so the rows are now Ann, Bob, Zoe and row 1 is Bob.
    SelectOnly(ID_REGISTRATIONS_LIST, {1});
    testsupport::PumpEvents();
    EXPECT_NE(Narrow(frame->GetInformationText()).find("Bob"), std::string::npos) << Narrow(frame->GetInformationText());
    EXPECT_EQ(Narrow(frame->GetInformationText()).find("Ann, Smith"), std::string::npos);
    frame->ShowInformation(false);

    // Two selected registrations in each format, read back.
    // Every deselection switches Show selections and Delete off, also with
    // rows still selected; the next selection switches them on.
    SelectOnly(ID_REGISTRATIONS_LIST, {0, 1});
    EXPECT_TRUE(ToolEnabled(ID_REGISTRATIONS_TOOLBAR, ID_TOOL_SHOW_REGISTRATIONS));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_DELETE));
    // Row 0 stays selected here, and still both commands are expected to be off.
    List(ID_REGISTRATIONS_LIST)->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    EXPECT_FALSE(ToolEnabled(ID_REGISTRATIONS_TOOLBAR, ID_TOOL_SHOW_REGISTRATIONS));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_DELETE));
    SelectOnly(ID_REGISTRATIONS_LIST, {0, 2});  // Ann, Zoe
    EXPECT_TRUE(ToolEnabled(ID_REGISTRATIONS_TOOLBAR, ID_TOOL_SHOW_REGISTRATIONS));
    {
        // A report waits for a guarded handler in progress.
        ReentryGuard busy(MainFrameBusy);
        EXPECT_EQ(Tool(ID_TOOL_SHOW_REGISTRATIONS, false), "(nothing)");
    }
    wxChoice* format = Choice(ID_REGISTRATION_FORMAT_CHOICE);
    const std::string title = "'Caf\u00e9 <b>&</b> \"weekly\"' Registration Report";
    std::set<std::string> files;
    // The index is the entry in the format chooser: 0 is HTML, 1 is XML, 2 is plain text, 3 is
    // CSV.
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        format->SetSelection(f);
        const std::string file = Tool(ID_TOOL_SHOW_REGISTRATIONS);
        files.insert(file);
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with the temporary folder and the report's base name.
        ASSERT_EQ(file.rfind(Narrow(GetTempFolder()) + "dravo_registrations", 0), 0u) << file;
        switch (f) {
        case 0:
            // The checker reads the page as a browser would, so it is given the unescaped texts.
            // The line break that was posted in the street has become a blank.
            EXPECT_EQ("", CheckReport("html", file, {title, zoe, "Ann, Smith", "Acme, Inc.", "C\u00f4te",
                                                      "Line one line two"}));
            break;
        case 1:
            EXPECT_EQ("", Output({"xmllint", "--noout", file}));
            EXPECT_EQ("", CheckReport("xml", file, {zoe, "Ann, Smith", "Acme, Inc.", "Line one line two"}));
            break;
        case 2: {
            const std::string text = testsupport::ReadBytes(file);
            EXPECT_NE(text.find("fullname=" + zoe), std::string::npos) << text;
            EXPECT_NE(text.find("fullname=Ann, Smith"), std::string::npos) << text;
            // Bob is on the page but not selected, so he must not be in the report.
            EXPECT_EQ(text.find("Bob"), std::string::npos) << text;
            break;
        }
        case 3:
            // The whole table is compared: a header row, then Ann and Zoe in the order of the
            // window's rows. Commas inside a name or a company must not split a field, and Ann,
            // who gave no street, has an empty one.
            EXPECT_EQ("", CheckReport("csv", file,
                                      {"[[\"fullname\", \"email\", \"companyname\", \"street\"], "
                                       "[\"Ann, Smith\", \"ann@c-domain.org\", \"C\u00f4te\", \"\"], "
                                       "[\"" + zoe + "\", \"zed@b-domain.org\", \"Acme, Inc.\", "
                                       "\"Line one line two\"]]"}));
            break;
        }
    }
    // A set drops duplicates, so four entries mean that four different file names were opened.
    EXPECT_EQ(files.size(), 4u) << "every report gets a file of its own";

    // A registration arrives between loading and deleting: it survives.
    ASSERT_EQ("200", post({"fullname=Carl Late", "email=carl@d-domain.org"}));
    // The window still shows three rows while the site already holds four registrations.
    SelectOnly(ID_REGISTRATIONS_LIST, {0});  // Ann
    {
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedRegistrations();
        ASSERT_EQ(answers.questions,
                  std::vector<std::string>{"Are you sure you want to delete the selected registrations?"});
    }
    // The status line says how many went; no box follows the question.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Registrations deleted: 1.");
    // Read back from the site and then from the window. The reload after the deletion brings Carl
    // in and shows the rows in the order of the site's file, no longer sorted by name.
    EXPECT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));
    EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 0), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));

    // The site cannot be reached: nothing is deleted, the rows stay.
    ASSERT_TRUE(site.FailPaths(std::string(kRoom) + "/nmeetings/"));
    // Row 1 is Bob, now that Ann is gone and Zoe stands first.
    SelectOnly(ID_REGISTRATIONS_LIST, {1});
    {
        testsupport::ErrorCapture errors;
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedRegistrations();
        // One message: the server's answer, then what could not be done.
        ASSERT_EQ(errors.errors.size(), 1u);
        const std::string message = Narrow(errors.errors.back());
        EXPECT_NE(message.find("status 500"), std::string::npos) << message;
        // Takes the text after the last line break. Without a line break rfind gives npos, and
        // npos + 1 wraps to 0, so the whole message would be compared.
        EXPECT_EQ(message.substr(message.rfind('\n') + 1), "Couldn't delete the selected registrations.");
    }
    // Has to come before SiteRegistrations, which loads the list through the same site.
    ASSERT_TRUE(site.ClearRoutes());
    EXPECT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));
    EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 0), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));

    // No leaves everything as it is.
    SelectOnly(ID_REGISTRATIONS_LIST, {1});
    {
        MessageBoxAnswers answers({wxID_NO});
        frame->DeleteSelectedRegistrations();
    }
    EXPECT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));

    // A name typed with a run of blanks is listed with one, and deleted all the same.
    ASSERT_EQ("200", post({"fullname=Dora   Berg ", "email=dora@e-domain.org"}));
    // The page does not know of the new registration yet; sending the choice again loads the list
    // with Dora in it.
    Send(chosen);
    // Finds a row by the name shown in the first column. A name that is not there gives the number
    // of rows, one past the last row, and not -1.
    const auto rowOf = [&](const std::string& name) {
        const auto names = Column(ID_REGISTRATIONS_LIST, 0);
        return long(std::find(names.begin(), names.end(), name) - names.begin());
    };
    ASSERT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Bob", "Carl Late", "Dora Berg"}));
    SelectOnly(ID_REGISTRATIONS_LIST, {rowOf("Dora Berg")});
    {
        testsupport::ErrorCapture errors;
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedRegistrations();
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    }
    EXPECT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Bob", "Carl Late"}));

    // A selected row the site's list no longer holds as shown: reported, and
    // the rows show the list as the site holds it.
    SelectOnly(ID_REGISTRATIONS_LIST, {rowOf("Bob"), rowOf("Carl Late")});
    {
        // The list file is changed on the disk behind the window's back: the window still shows
        // Bob, while the site now has Rob in his place.
        const std::string list = RegistrationFolder(*meeting) + "/" + RegistrationFiles(*meeting).at(0);
        std::string text = testsupport::ReadBytes(list);
        const std::string bob = "fullname=\"Bob\"";
        const size_t at = text.find(bob);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, bob.size(), "fullname=\"Rob\"");
        ASSERT_TRUE(testsupport::WriteBytes(list, text));
    }
    {
        testsupport::ErrorCapture errors;
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedRegistrations();
        ASSERT_EQ(errors.errors.size(), 1u);
        // Carl is still there as shown and goes; Bob finds no match and is counted as not deleted.
        // One that fails does not hold back the other.
        EXPECT_EQ(Narrow(errors.errors[0]),
                  "1 of 2 selected registrations were not deleted: the site's list no longer holds them as shown.");
    }
    // Rob stays, because the deletion goes by the registration's contents and not by its place in
    // the list.
    EXPECT_EQ(SiteRegistrations(*room, *meeting), (std::vector<std::string>{zoe, "Rob"}));
    EXPECT_EQ(Column(ID_REGISTRATIONS_LIST, 0).size(), 2u);

    // Select All and delete: the list file is gone from the site.
    wxCommandEvent selectAll(wxEVT_MENU, ID_SELECT_ALL);
    Send(selectAll);
    EXPECT_EQ(List(ID_REGISTRATIONS_LIST)->GetSelectedItemCount(), 2);
    {
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedRegistrations();
    }
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Registrations deleted: 2.");
    // Only the list file goes. The folder must still be there, or the directory iterator would
    // throw.
    EXPECT_TRUE(RegistrationFiles(*meeting).empty());
    EXPECT_EQ(List(ID_REGISTRATIONS_LIST)->GetItemCount(), 0);

    // The other meeting has no registrations: an empty page, no error.
    testsupport::MessageCapture messages;
    meetings->SetSelection(0);
    Send(chosen);
    EXPECT_EQ(List(ID_REGISTRATIONS_LIST)->GetItemCount(), 0);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
}

// The log names are chosen in pairs that look alike in the list, so that a row can be told from
// its neighbour only by the file behind it. Row numbers carry on from step to step, as the list
// shrinks only through the deletions near the end.
TEST_F(MainFrmPagesTest, ReportsListLogsAndEachRowTouchesItsOwnFile)
{
    NRoomDlg* room = Enter(true);
    ASSERT_NE(room, nullptr);
    NMeetingInfoDlg* meeting = AddMeeting(*room, Wide("Played <i>&</i> through"));
    ASSERT_NE(meeting, nullptr);

    // A meeting played through the event script and ended leaves its log.
    ASSERT_TRUE(meeting->SetHost(kHostId));
    // Every Send below posts through this context: the room's HTTP object, the meeting's event
    // script and folder, and its host key. It must therefore be set before the first event.
    SetEventContext(&room->site.GetHttp(), kHostId,
                    MakeScriptUrl(room->site.GetSiteUrl() + meeting->GetFolder(), "npostevent", wxString()),
                    meeting->GetEventFolder(), meeting->GetHostKey());
    AttendeeInfo zoe;
    zoe.fullName = Wide("Zo\u00eb <script>x</script> & Co");
    zoe.email = "zoe@example.org";
    // Start, attendee, end, in this order: the log appears on the site once the meeting has ended.
    ASSERT_TRUE(StartMeetingEvent().Send("", "", ""));
    ASSERT_TRUE(AddAttendeeEvent(zoe).Send("", "a1", "Zoe"));
    ASSERT_TRUE(EndMeetingEvent().Send("", "", ""));

    // Logs of other names beside it, each with a title of its own.
    const std::string logs = site.Path(std::string(kRoom) + "/nlogs/");
    // Writes a log with one meeting entry and pads it with blanks up to the wanted size. A size
    // below the length of the text, such as 10, leaves the text whole; size 1 is a special case
    // that writes a lone "<", which no XML reader accepts.
    const auto writeLog = [&](const std::string& name, const std::string& title, size_t size) {
        std::string text = "<logs><log time=\"1704412800\" type=\"meeting\" by=\"h\"><meeting title=\"" + title +
                           "\" hostname=\"Host\"/></log></logs>\n";
        if (size > text.size())
            text += std::string(size - text.size(), ' ');
        ASSERT_TRUE(testsupport::WriteBytes(logs + name, size == 1 ? std::string("<") : text));
    };
    // One byte short of 2 KB, while the next log has exactly 2048. The list must show 1KB for this
    // one and 2KB for the next, so sizes are cut down to whole kilobytes.
    writeLog("2024-01-05_3.xml", "Dated three", 2047);
    // Has an underscore too, but its name is listed whole, while "2024-01-05_3" and
    // "averylongbase_0" lose what follows theirs.
    writeLog("abcd_fghij.xml", "Ten characters", 2048);
    writeLog("averylongbase.xml", "Long plain", 10);
    writeLog("averylongbase_0.xml", "Long nought", 10);
    writeLog("b-one-byte.xml", "unused", 1);
    ASSERT_TRUE(testsupport::WriteBytes(logs + "notes.txt", "not a log"));

    ShowPage("Reports");
    const std::vector<std::string> names = Column(ID_REPORTS_LIST, 0);
    // The played log and the five written above; notes.txt is no log and gets no row.
    ASSERT_EQ(names.size(), 6u) << ::testing::PrintToString(names);
    // Newest name first; the played log shows its date without the random part.
    const std::string today = names[4];
    EXPECT_TRUE(std::regex_match(today, std::regex(R"(\d{4}-\d\d-\d\d)"))) << today;
    // Descending by file name. Letters rank above digits, so the dated logs come last, and
    // "averylongbase_0" stands before "averylongbase" although both show the same text.
    EXPECT_EQ(names, (std::vector<std::string>{"b-one-byte", "averylongbase", "averylongbase", "abcd_fghij", today,
                                               "2024-01-05"}));
    // The file has a single byte, so the size is never shown as 0KB.
    EXPECT_EQ(Column(ID_REPORTS_LIST, 1)[0], "1KB");
    EXPECT_EQ(Column(ID_REPORTS_LIST, 1)[3], "2KB");
    EXPECT_EQ(Column(ID_REPORTS_LIST, 1)[5], "1KB");
    Screenshot("reports");

    // Each row's report holds its own log and no other.
    const std::vector<std::string> titles = {"Long nought", "Long plain", "Ten characters", "Played <i>&</i> through",
                                             "Dated three"};
    wxChoice* format = Choice(ID_REPORT_FORMAT_CHOICE);
    format->SetSelection(2);
    // Row 0 is the one-byte log that cannot be read and is tested below. Row 1 therefore belongs
    // to titles[0], row 2 to titles[1], and so on.
    for (size_t row = 1; row < names.size(); ++row) {
        SCOPED_TRACE(row);
        SelectOnly(ID_REPORTS_LIST, {static_cast<long>(row)});
        const std::string file = Tool(ID_TOOL_SHOW_REPORTS);
        // Unlike registration reports, log reports use one fixed file name, so each report has to
        // be read before the next one is opened.
        EXPECT_EQ(file, Narrow(GetTempFolder()) + "dravo_report.txt");
        const std::string text = testsupport::ReadBytes(file);
        // Checks presence and absence at once: the title with index row - 1 must occur and all
        // others must not. The quotes are part of the search, so a title cannot match inside a
        // longer text.
        for (size_t t = 0; t < titles.size(); ++t)
            EXPECT_EQ(text.find("'" + titles[t] + "'") != std::string::npos, t == row - 1) << titles[t] << "\n" << text;
    }
    // A log that cannot be read (the one-byte file) is left out of the report
    // with a word that names it; the rest of the report opens as before.
    {
        // Row 0 is the unreadable log and row 1 is "averylongbase_0", whose title is titles[0].
        SelectOnly(ID_REPORTS_LIST, {0, 1});
        testsupport::ErrorCapture errors;
        const std::string text = testsupport::ReadBytes(Tool(ID_TOOL_SHOW_REPORTS));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]),
                  "The report leaves out the meeting logs that couldn't be read: 'b-one-byte'");
        EXPECT_NE(text.find("'" + titles[0] + "'"), std::string::npos) << text;
    }

    // The played log in each format, plain and searched.
    const long played = 4;
    SelectOnly(ID_REPORTS_LIST, {played});
    const std::string person = Narrow(zoe.fullName);
    auto* search = wxDynamicCast(frame->FindWindow(ID_REPORT_SEARCH_TEXT), wxTextCtrl);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        format->SetSelection(f);
        // No words for the plain report, part of the attendee's address as a search that finds
        // him, and words that occur nowhere.
        for (const char* words : {"", "zoe@example", "nobody-at-all"}) {
            SCOPED_TRACE(words);
            const bool searched = *words != 0;
            // ChangeValue sets the text without sending a text event, so the search runs only when
            // the tool is used.
            search->ChangeValue(words);
            const std::string file = Tool(searched ? ID_TOOL_SEARCH_REPORTS : ID_TOOL_SHOW_REPORTS);
            const bool shown = std::string(words) != "nobody-at-all";
            if (f == 0) {
                if (!searched) {
                    EXPECT_EQ("", CheckReport("html", file, {"Played <i>&</i> through"}));
                }
                // An empty answer from the checker means that the name was found. It must be found
                // without a search and with the matching one, and be missing for the words that
                // match nothing.
                EXPECT_EQ(CheckReport("html", file, {person}).empty(), shown);
            } else if (f == 1) {
                EXPECT_EQ("", Output({"xmllint", "--noout", file}));
                EXPECT_EQ(CheckReport("xml", file, {person}).empty(), shown);
            } else {
                EXPECT_EQ(testsupport::ReadBytes(file).find(person) != std::string::npos, shown);
            }
        }
    }

    // No search words: a message instead of a report.
    search->ChangeValue("Enter search words");
    {
        MessageBoxAnswers answers({wxID_OK});
        std::remove(opened_.c_str());
        // The Enter key in the search field has to lead to the same check as the search tool. The
        // text set above is the field's prompt and counts as no words at all.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_REPORT_SEARCH_TEXT);
        Send(enter);
        EXPECT_EQ(answers.questions, std::vector<std::string>{"Missing search words"});
    }

    // Deleting a row removes exactly its file; the selection follows its file.
    const struct {
        std::string display;
        // Row 1 each time: when a file is deleted, the next one moves up into its place below
        // "b-one-byte".
        long row;
        std::string file;
    } deletions[] = {
        {"averylongbase", 1, "averylongbase_0.xml"},
        {"averylongbase", 1, "averylongbase.xml"},
        {"abcd_fghij", 1, "abcd_fghij.xml"},
    };
    for (const auto& d : deletions) {
        SCOPED_TRACE(d.file);
        // The first two entries show the same name, so this check cannot tell them apart; the file
        // checks below do.
        ASSERT_EQ(Column(ID_REPORTS_LIST, 0)[static_cast<size_t>(d.row)], d.display);
        ASSERT_TRUE(fs::exists(logs + d.file));
        // Counts every entry in the folder, notes.txt included. One fewer afterwards proves that
        // nothing else went with the chosen file.
        const size_t before = std::distance(fs::directory_iterator(logs), fs::directory_iterator());
        SelectOnly(ID_REPORTS_LIST, {d.row});
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedLogs();
        EXPECT_FALSE(fs::exists(logs + d.file));
        EXPECT_EQ(std::distance(fs::directory_iterator(logs), fs::directory_iterator()), before - 1);
    }
    EXPECT_EQ(Column(ID_REPORTS_LIST, 0), (std::vector<std::string>{"b-one-byte", today, "2024-01-05"}));
    SelectOnly(ID_REPORTS_LIST, {1});
    wxCommandEvent refresh(wxEVT_MENU, ID_TOOL_REFRESH_REPORTS);
    Send(refresh);
    // The refresh loads the rows anew, and the played log in row 1 must still be the selected one.
    EXPECT_EQ(List(ID_REPORTS_LIST)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);

    // A log that cannot be deleted is reported and stays.
    ASSERT_TRUE(site.FailPaths(std::string(kRoom) + "/" + site.StubName()));
    {
        // The row is remembered so that its place in the list can be checked after the failed
        // deletion.
        const std::string kept = Column(ID_REPORTS_LIST, 0)[0];
        SelectOnly(ID_REPORTS_LIST, {0});
        testsupport::ErrorCapture errors;
        MessageBoxAnswers answers({wxID_YES});
        frame->DeleteSelectedLogs();
        ASSERT_FALSE(errors.errors.empty());
        // Only the beginning is compared, since the file's name follows in the message.
        EXPECT_EQ(Narrow(errors.errors.front()).rfind("Couldn't delete file '", 0), 0u) << Narrow(errors.errors.front());
        EXPECT_EQ(Column(ID_REPORTS_LIST, 0)[0], kept);
    }

    // A failed listing reports what failed and why, and keeps the rows.
    testsupport::MessageCapture messages;
    // The site's script still answers with a failure from the step above, so the listing fails as
    // well. The routes are cleared only at the end.
    Send(refresh);
    EXPECT_EQ(List(ID_REPORTS_LIST)->GetItemCount(), 3);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("Couldn't list directory 'nlogs'"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("status 500"), std::string::npos) << messages.texts[0];
    ASSERT_TRUE(site.ClearRoutes());
}

TEST_F(MainFrmPagesTest, AVisitorsRoomShowsBothPagesEmptyAndAsksTheSiteNothing)
{
    NRoomDlg* room = Enter(false);
    ASSERT_NE(room, nullptr);
    // Put together in memory and never created on the site, since the visitor does not own the
    // room. The room takes it into its list, so there is a meeting that the pages could show but
    // must not.
    auto* meeting = new NMeetingInfoDlg(frame.get());
    meeting->room = room;
    // The id is fixed, and the folder name is derived from it on the next line.
    meeting->id = 0x7d0;
    meeting->SetFolderFromId();
    meeting->SetMeetingTitle("Visited");
    room->meetings.push_back(meeting);
    // Requests between two marks of our own in the web server's log.
    const auto mark = [&](const std::string& name) {
        // Asks for an address that needs no page behind it, because only its line in the log
        // matters. The log may be written after the answer has arrived, so the position is read
        // once the line is there or 30 seconds have passed.
        Output({"curl", "-s", "-o", "/dev/null", site.Url("mark-" + name)});
        testsupport::PumpUntil([&] { return site.HttpLog().find("mark-" + name) != std::string::npos; },
                               std::chrono::seconds(30));
        return site.HttpLog().find("mark-" + name);
    };
    const size_t before = mark("before");
    testsupport::MessageCapture messages;
    ShowPage("Registrations");
    EXPECT_EQ(Choice(ID_REGISTRATION_MEETING_CHOICE)->GetCount(), 0u);
    EXPECT_EQ(List(ID_REGISTRATIONS_LIST)->GetItemCount(), 0);
    Screenshot("visitor-registrations");
    ShowPage("Reports");
    EXPECT_EQ(List(ID_REPORTS_LIST)->GetItemCount(), 0);
    Screenshot("visitor-reports");
    const size_t after = mark("after");
    ASSERT_NE(before, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    // The part of the log from the first mark up to the second, which covers exactly the time in
    // which both pages were shown.
    const std::string asked = site.HttpLog().substr(before, after - before);
    // Any request to the room would have "/room1" in its path; the marks themselves do not contain
    // it.
    EXPECT_EQ(asked.find(std::string("/") + kRoom), std::string::npos) << asked;
    EXPECT_TRUE(messages.texts.empty());
}

// With a recording selected on the Meetings page (as after an import), the
// chooser starts at a meeting that people register for, and it is as wide as
// its longest title.
TEST_F(MainFrmPagesTest, RegistrationChooserStartsAtAMeetingAndShowsTitlesWhole)
{
    NRoomDlg* room = Enter(true);
    ASSERT_NE(room, nullptr);
    const wxString title = "Quarterly figures and the plan for the next release";
    // Added first, so it is entry 0 of the chooser and the recording is entry 1.
    NMeetingInfoDlg* quarterly = AddMeeting(*room, title);
    ASSERT_NE(quarterly, nullptr);
    NMeetingInfoDlg* recording = AddMeeting(*room, "Imported recording");
    ASSERT_NE(recording, nullptr);
    // Set on the object only, after AddMeeting has saved it, and before the meetings list is
    // filled from it.
    recording->status = MeetingRecorded;
    frame->FillMeetingsList();
    List(ID_MEETINGS_LIST)->SetItemState(frame->FindMeetingRow(recording->id), wxLIST_STATE_SELECTED,
                                         wxLIST_STATE_SELECTED);
    testsupport::PumpEvents();
    // Makes sure that the recording really is the selected meeting; otherwise entry 0 in the
    // chooser below would prove nothing.
    ASSERT_EQ(frame->GetSelectedMeeting(), recording);

    testsupport::MessageCapture messages;
    ShowPage("Registrations");
    wxChoice* chooser = Choice(ID_REGISTRATION_MEETING_CHOICE);
    ASSERT_EQ(chooser->GetCount(), 2u);
    // The recording is offered as well, but the chooser starts at the meeting with registration
    // instead of following the selection.
    EXPECT_EQ(chooser->GetSelection(), 0);
    // The extent is measured in the chooser's own font, so the longest title must fit into the
    // control's width in pixels.
    EXPECT_GE(chooser->GetSize().x, chooser->GetTextExtent(title).x);
    EXPECT_TRUE(messages.texts.empty());
}
