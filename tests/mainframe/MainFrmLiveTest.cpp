// A live meeting run from the real main window against a test site with the
// real scripts: the start (fresh and resumed), the viewer in a browser of its
// own, whiteboard, pictures, files and screenshots, the end and the recording
// the site makes, and the failures of each step.
#include "MainFrmLiveFixture.h"

#include "mainframe/PresentationChoice.h"
#include "meeting/PresentationItem.h"

#include <wx/notebook.h>

// Reaches the slides of the Presentations page as the page's own handlers do.
class MainFrmLiveState {
public:
    static void ShowPresentationSlide(NMainFrm& frame, const wxString& id, const wxString& slideType, int index)
    {
        auto* item = new PresentationItem;
        item->origin = kRoomPresentation;
        item->id = id;
        item->slideType = slideType;
        for (int i = 1; i <= 3; ++i)
            item->titles.push_back(wxString::Format("Slide %d", i));
        frame.presentationChoice->SetSelection(frame.presentationChoice->AddPresentation(id, item));
        frame.FillSlidesView();
        frame.ShowSlide(index);
    }
};

namespace {

// The start's one question while no audio input is on: whether to record,
// with what a recording without sound means and how to turn sound on.
const std::string kSilentNote = "Audio input is off: the recording will have no sound. To record sound, click "
                                "'Audio Devices...' and choose 'Single input' or 'Dual input'.";
const std::string kRecordQuestion = "Do you want to record the meeting?\n\n" + kSilentNote;

// What a start asks of the next control update: the meeting started, and for
// a fresh start the meetings list. Requests of the room's entry may still wait
// beside them.
constexpr unsigned kStartBits = NMainFrm::UPDATE_MEETING_STARTED | NMainFrm::UPDATE_MEETING_ENDED |
                                NMainFrm::UPDATE_MEETINGS;

// One road through a meeting for each recording choice: start, the viewer,
// whiteboard, a viewer closed by the user, End refused once and then done,
// and the recording the site made of it.
TEST_F(MainFrmLiveTest, AMeetingRunsFromStartToEndAndLeavesItsRecording)
{
    struct Case {
        const char* name;
        int recordChoice;  // 0 ask, 1 always, 2 never
        bool canRecord;
        std::deque<DialogAnswers::Answer> startAnswers;
        bool recorded;
        // Started before in a window that went away: the start resumes it.
        bool resumed = false;
    };
    const Case cases[] = {
        // Without audio input one box asks or says it all: the recording
        // has no sound, and its extra button opens the audio devices (left
        // as they were here), after which nothing more is asked.
        {"ask, yes", 0, true, {Button(wxID_YES)}, true},
        {"ask, audio devices", 0, true, {Button(wxID_HELP), Button(wxID_CANCEL)}, true},
        {"ask, no", 0, true, {Button(wxID_NO)}, false},
        {"always", 1, true, {Button(wxID_OK)}, true},
        {"always, audio devices", 1, true, {Button(wxID_HELP), Button(wxID_CANCEL)}, true},
        {"never", 2, true, {}, false},
        {"recording not allowed", 0, false, {}, false},
        // A resume is said at the head of the one box, or without a box.
        {"resumed, ask, yes", 0, true, {Button(wxID_YES)}, true, true},
        {"resumed, always", 1, true, {Button(wxID_OK)}, true, true},
        {"resumed, never", 2, true, {}, false, true},
    };
    const std::string resuming = "You are resuming as the host of a meeting already in progress.";
    const std::string silent = kSilentNote;
    int number = 0;
    for (bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "FTP mode" : "script mode");
        if (frame) {
            frame->Destroy();
            testsupport::PumpEvents();
        }
        EnterRoom(ftp);
        ASSERT_EQ(room_->ftpEnabled, ftp);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host.hasDeployment = true;
            host.deployment.canRecord = c.canRecord;
            const wxString title = wxString::Format("Weekly %d", ++number);
            NMeetingInfoDlg* meeting = AddMeeting(title);
            if (c.resumed) {
                StartSelected();
                ASSERT_TRUE(frame->IsMeetingRunning());
                const int id = meeting->id;
                frame->SaveSettings();
                kill(static_cast<pid_t>(frame->GetViewerPid()), SIGKILL);
                frame->Destroy();
                testsupport::PumpEvents();
                EnterRoom(ftp);
                ListMeetings();
                meeting = FindById(id);
                ASSERT_NE(meeting, nullptr);
                Select(meeting);
            }
            wxCommandEvent choice(wxEVT_MENU, 10084 + c.recordChoice);
            Send(choice);
            ASSERT_EQ(frame->GetRecordChoice(), c.recordChoice);
            std::remove(browserLog_.c_str());

            testsupport::ErrorCapture errors;
            {
                DialogAnswers answers(c.startAnswers);
                Menu(10055);
                EXPECT_EQ(answers.Left(), 0u);
                // At most one box, and the audio devices only when chosen there.
                std::vector<std::string> expected;
                const std::string lead = c.resumed ? resuming + "\n\n" : std::string();
                if (c.recordChoice == 0 && c.canRecord)
                    expected.push_back(lead + "Do you want to record the meeting?\n\n" + silent);
                else if (c.recordChoice == 1)
                    expected.push_back(lead + silent);
                if (c.startAnswers.size() > 1)
                    expected.push_back("Audio Devices");
                EXPECT_EQ(answers.asked, expected);
            }
            ASSERT_TRUE(frame->IsMeetingRunning());
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
            const std::string userId = Narrow(frame->GetUserID());
            EXPECT_TRUE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
            EXPECT_NE(Record(meeting).find("status=\"started\""), std::string::npos);
            const std::string session = Folder(meeting) + "/" + userId + ".xml";
            ASSERT_TRUE(Exists(session));
            EXPECT_EQ(testsupport::ReadBytes(session).find(kHostCode), std::string::npos)
                << "the site password is not in the session file";
            EXPECT_EQ(Events(meeting),
                      (std::vector<std::string>{"StartMeeting", "AddAttendee", "AllowDrawing", "AllowPresenting"}));
            // A resume asks for no new meetings list; the room's entry may have asked for one.
            const unsigned startBits = c.resumed ? kStartBits & ~NMainFrm::UPDATE_MEETINGS : kStartBits;
            EXPECT_EQ(frame->GetUpdateMask() & startBits, c.resumed ? 0x04u : 0x44u);
            // Recorded without audio: the disabled crossed-out microphone.
            wxWindow* mark = frame->GetMainStatusBar()->FindWindow(17008);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->IsShown() && !mark->IsEnabled(), c.recorded);
            // And said where the host looks, without a box.
            EXPECT_EQ(Narrow(frame->GetMainStatusBar()->GetStatusText(0))
                              .find("Recording without sound: audio input is off (Tools > Audio Devices...).") !=
                          std::string::npos,
                      c.recorded);
            // A resume without a box is said there too.
            EXPECT_EQ(Narrow(frame->GetMainStatusBar()->GetStatusText(0)).find(resuming) != std::string::npos,
                      c.resumed && c.startAnswers.empty());

            // The viewer: the host page of the meeting in a browser of its own,
            // with an unguessable parameter file that the file service keeps private.
            ASSERT_NE(frame->GetViewerPid(), 0);
            const std::string vars = Narrow(frame->GetViewerParamsFile());
            EXPECT_TRUE(std::regex_match(vars, std::regex("var[0-9a-f]{32}\\.inf"))) << vars;
            EXPECT_TRUE(Exists(Folder(meeting) + "/" + vars));
            EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }))
                << "no window titled with the host id";
            // Its name follows "#": the browser keeps it, and the server's log
            // never names the file that carries the meeting password.
            EXPECT_NE(testsupport::ReadBytes(browserLog_).find("/nhost.php#vars=" + vars), std::string::npos);
            EXPECT_EQ(site.HttpLog().find(vars), std::string::npos) << site.HttpLog();

            // Whiteboard; the user closes the viewer: the whiteboard ends.
            Menu(10062);
            EXPECT_EQ(frame->GetSharingMode(), 2);
            EXPECT_EQ(Count(Events(meeting), "StartWhiteboard"), 1);
            kill(static_cast<pid_t>(frame->GetViewerPid()), SIGKILL);
            EXPECT_TRUE(testsupport::PumpUntil([&] { return Count(Events(meeting), "EndWhiteboard") == 1; }));
            EXPECT_EQ(frame->GetViewerPid(), 0);
            EXPECT_EQ(frame->GetSharingMode(), 0);

            // End: Cancel changes nothing.
            {
                DialogAnswers answers({Button(wxID_CANCEL)});
                Menu(10057);
            }
            EXPECT_TRUE(frame->IsMeetingRunning());
            EXPECT_TRUE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
            const std::string liveEvents = testsupport::ReadBytes(EventFolder(meeting) + "/nevents.xml");

            std::deque<DialogAnswers::Answer> endAnswers{Button(wxID_OK)};
            if (c.recorded)
                endAnswers.push_back(Button(wxID_OK));
            {
                DialogAnswers answers(endAnswers);
                Menu(10057);
                EXPECT_EQ(answers.Left(), 0u);
                if (c.recorded) {
                    EXPECT_EQ(answers.asked.back(), "Your recording has been saved as\n'" + Narrow(title) + " Recording'");
                }
            }
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front()) << site.HttpLog();
            EXPECT_FALSE(frame->IsMeetingRunning());
            EXPECT_FALSE(mark->IsShown());
            const std::string record = Record(meeting);
            EXPECT_NE(record.find("status=\"stopped\""), std::string::npos);
            EXPECT_EQ(record.find(userId), std::string::npos) << "the host id is emptied";
            EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
            EXPECT_FALSE(Exists(session));
            EXPECT_FALSE(Exists(EventFolder(meeting) + "/nmedia"));
            EXPECT_FALSE(Exists(EventFolder(meeting) + "/nevents.xml"));
            EXPECT_FALSE(Exists(Folder(meeting) + "/" + vars));

            NMeetingInfoDlg* recording = nullptr;
            for (NMeetingInfoDlg* m : room_->meetings)
                if (m->GetMeetingTitle() == title + " Recording")
                    recording = m;
            ASSERT_EQ(recording != nullptr, c.recorded);
            if (recording) {
                EXPECT_EQ(recording->status, MeetingRecorded);
                EXPECT_NE(Record(recording).find("status=\"recorded\""), std::string::npos);
                // The live list, then the end event.
                const std::string copied = testsupport::ReadBytes(EventFolder(recording) + "/nevents.xml");
                const std::string head = liveEvents.substr(0, liveEvents.rfind("</eventlist>"));
                EXPECT_EQ(copied.compare(0, head.size(), head), 0) << copied;
                EXPECT_EQ(EventTypes(copied).back(), "EndMeeting");
            }
            testsupport::PumpEvents();
        }
    }
}

// A launcher that hands the host page to a browser and ends at once (the
// usual case): the viewer is followed by its window. The whiteboard stays,
// Show Meeting Viewer opens no second page, End closes the window; the
// browser command comes from its setting before $BROWSER. A browser that
// cannot start is said when the meeting starts, without a box.
TEST_F(MainFrmLiveTest, TheViewerIsFollowedByItsWindowNotByItsLauncher)
{
    const std::string launched = temp.File("launched.log");
    const std::string launcher = temp.File("launcher.sh");
    ASSERT_TRUE(testsupport::WriteBytes(
        launcher, "#!/bin/sh\n"
                  "echo \"$1\" >> '" + launched + "'\n"
                  "title=$(curl -s \"$1\" | sed -n 's:.*<title>\\(.*\\)</title>.*:\\1:p')\n"
                  "setsid xterm -T \"$title\" -e sleep 600 </dev/null >/dev/null 2>&1 &\n"
                  "exit 0\n"));
    ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
    env_.Set("BROWSER", "/bin/false");
    EnterRoom();
    wxConfigBase::Get()->Write("/Options/ViewerBrowser", Wide(launcher));
    NMeetingInfoDlg* meeting = AddMeeting("Handed Over");
    testsupport::ErrorCapture errors;
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetViewerPid() == 0; }))
        << "the launcher has ended";

    Menu(10062);
    ASSERT_EQ(frame->GetSharingMode(), 2);
    // Several checks of the viewer later the whiteboard still shows.
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    testsupport::PumpUntil(
        [&] { return frame->GetSharingMode() != 2 || std::chrono::steady_clock::now() > later; },
        std::chrono::seconds(10));
    EXPECT_EQ(frame->GetSharingMode(), 2);
    EXPECT_EQ(Count(Events(meeting), "EndWhiteboard"), 0);

    // The one viewer is brought forward: no second page.
    Menu(10012);
    testsupport::PumpEvents();
    const std::string pages = testsupport::ReadBytes(launched);
    EXPECT_EQ(std::count(pages.begin(), pages.end(), '\n'), 1) << pages;

    // End closes the viewer's window.
    {
        DialogAnswers answers({Button(wxID_OK)});
        Menu(10057);
    }
    EXPECT_FALSE(frame->IsMeetingRunning());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !ViewerWindowShown(); }));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

    // Without the setting $BROWSER is used: one that fails at the start is
    // said in the status bar, with no box between the host and the meeting;
    // Show Meeting Viewer says it in a box, with where the browser is chosen.
    wxConfigBase::Get()->DeleteEntry("/Options/ViewerBrowser");
    AddMeeting("Not Shown");
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    const std::string failed = "Couldn't start the viewer browser '/bin/false'.";
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return Narrow(frame->GetMainStatusBar()->GetStatusText(0)).find(failed) != std::string::npos; }))
        << Narrow(frame->GetMainStatusBar()->GetStatusText(0));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    Menu(10012);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !errors.errors.empty(); }));
    const auto* store = dynamic_cast<SettingsStore*>(wxConfigBase::Get());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Texts(errors),
              (std::vector<std::string>{failed + "\nThe meeting viewer's browser "
                                        "is the command in the setting 'ViewerBrowser' of the group [Options] in '" +
                                        Narrow(store->GetUserFilePath()) +
                                        "'; without it, $BROWSER, else x-www-browser."}));
}

// A meeting left running by a window that went away is resumed by the same
// host in a new window: no opening events again, the start time is the
// meeting's first StartMeeting, and an external "End" ends it unasked.
TEST_F(MainFrmLiveTest, TheHostResumesHisMeetingInAFreshWindow)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Board Meeting of May");
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    const wxString userId = frame->GetUserID();
    const int id = meeting->id;
    ASSERT_EQ(Events(meeting).size(), 4u);
    frame->SaveSettings();
    kill(static_cast<pid_t>(frame->GetViewerPid()), SIGKILL);
    frame->Destroy();
    testsupport::PumpEvents();

    EnterRoom();
    EXPECT_EQ(frame->GetUserID(), userId);
    ListMeetings();
    meeting = FindById(id);
    ASSERT_NE(meeting, nullptr);
    Select(meeting);
    // A list that the site keeps serving damaged stops the resume with its
    // cause: the meeting is not timed from a guess.
    const std::string whole = testsupport::ReadBytes(EventFolder(meeting) + "/nevents.xml");
    {
        ASSERT_TRUE(testsupport::WriteBytes(EventFolder(meeting) + "/nevents.xml",
                                            whole.substr(0, whole.rfind("</eventlist>"))));
        testsupport::ErrorCapture errors;
        StartSelected();
        EXPECT_FALSE(frame->IsMeetingRunning());
        // One box: the start's line, its cause under it.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]).rfind("Couldn't start meeting\n", 0), 0u) << Narrow(errors.errors[0]);
        EXPECT_NE(errors.errors[0].Find("damaged list"), wxNOT_FOUND) << Narrow(errors.errors[0]);
        ASSERT_TRUE(testsupport::WriteBytes(EventFolder(meeting) + "/nevents.xml", whole));
    }
    testsupport::ErrorCapture errors;
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(frame->GetUpdateMask() & (NMainFrm::UPDATE_MEETING_STARTED | NMainFrm::UPDATE_MEETING_ENDED), 0x04u);
    // Without a question to head, the resume is said in the status bar.
    EXPECT_NE(Narrow(frame->GetMainStatusBar()->GetStatusText(0))
                  .find("You are resuming as the host of a meeting already in progress."),
              std::string::npos);
    EXPECT_EQ(Events(meeting).size(), 4u) << "no opening events at a resume";
    const std::string list = testsupport::ReadBytes(EventFolder(meeting) + "/nevents.xml");
    std::smatch time;
    ASSERT_TRUE(std::regex_search(list, time, std::regex("<event time=\"([0-9]+)\" type=\"StartMeeting\"")));
    EXPECT_EQ(frame->GetMeetingStartTime(), std::stoll(time[1]));
    testsupport::PumpEvents();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }));

    {
        DialogAnswers none({});
        Command("End");
    }
    EXPECT_EQ(Response(), "OK");
    EXPECT_FALSE(frame->IsMeetingRunning());
    EXPECT_NE(Record(meeting).find("status=\"stopped\""), std::string::npos);
    EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
}

// A meeting that another host runs is not taken over: Yes opens its viewer
// page in the browser.
TEST_F(MainFrmLiveTest, AnotherHostsMeetingIsJoinedAsAnAttendee)
{
    RecordShellOpens();
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Taken");
    meeting->status = MeetingStarted;
    meeting->SetHostID("5550001");
    ASSERT_TRUE(meeting->Save());
    meeting->status = MeetingPending;
    meeting->SetHostID(wxString());
    for (int answer : {wxID_NO, wxID_YES}) {
        DialogAnswers dialogs({Button(answer)});
        Menu(10055);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0], "The meeting is already started by someone else.\n"
                                    "Do you want to join the meeting as an attendee?");
        EXPECT_FALSE(frame->IsMeetingRunning());
    }
    EXPECT_EQ(Opened(), Narrow(meeting->GetFolderURL()) + "/dravo.php\n");
    EXPECT_EQ(meeting->GetHostID(), "5550001");
    EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
}

// The external start: a recording selected brings the chooser, which lists
// no recordings; Cancel answers at once; the chosen meeting starts and its
// address is the answer. Playing a recording is no start.
TEST_F(MainFrmLiveTest, AnExternalStartChoosesAMeetingAndAnswers)
{
    RecordShellOpens();
    EnterRoom();
    NMeetingInfoDlg* first = AddMeeting("First", false);
    NMeetingInfoDlg* replay = AddMeeting("Replay", false);
    replay->status = MeetingRecorded;
    ASSERT_TRUE(replay->Save());
    NMeetingInfoDlg* second = AddMeeting("Second", false);
    Select(replay);
    wxCommandEvent never(wxEVT_MENU, 10086);
    Send(never);
    {
        DialogAnswers dialogs({Row(-1)});
        Command("start");
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0], "First|Second");
    }
    EXPECT_EQ(Response(), "ERROR");
    EXPECT_FALSE(frame->IsMeetingRunning());

    // The menu's Start on a recording plays it; View Web Page opens the
    // selected meeting's page for attendees.
    Menu(10055);
    EXPECT_EQ(Opened(), Narrow(replay->GetFolderURL()) + "/dravo.php\n");
    Select(first);
    Menu(10756);
    EXPECT_EQ(Opened(2), Narrow(replay->GetFolderURL()) + "/dravo.php\n" + Narrow(first->GetAttendeeUrl()) + "\n");
    Select(replay);

    {
        DialogAnswers dialogs({Row(1)});
        Command("start");
    }
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(Selected(), second);
    EXPECT_EQ(Response(), "OK " + Narrow(second->GetFolderURL()) + "/index.html");
    EXPECT_EQ(Events(second).size(), 4u);
    EXPECT_TRUE(Events(first).empty());
    // A second start while the meeting runs starts nothing and answers with
    // the running meeting's folder.
    Command("start");
    EXPECT_EQ(Response(), "OK " + Narrow(second->GetFolderURL()));
    EXPECT_EQ(Events(second).size(), 4u);
}

// The login option names the host for an external start and leaves the
// meeting's protection as it is.
TEST_F(MainFrmLiveTest, TheLoginOptionOnlyNamesTheHost)
{
    host.loginName = "Guest Speaker";
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Protected");
    meeting->loginMode = LoginNameAndPassword;
    ASSERT_TRUE(meeting->Save());
    wxCommandEvent never(wxEVT_MENU, 10086);
    Send(never);
    {
        DialogAnswers none({});
        Command("start");
    }
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(meeting->GetHostDisplayName(), "Guest Speaker");
    EXPECT_EQ(meeting->loginMode, LoginNameAndPassword);
    EXPECT_NE(Record(meeting).find("login=\"1\""), std::string::npos) << Record(meeting);
}

// The invitation page's address: every value percent-encoded as UTF-8.
TEST_F(MainFrmLiveTest, TheJoinAddressEncodesItsValuesAsUtf8)
{
    InitFile init(wxString{});
    host.initFile = &init;
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting(wxString::FromUTF8("A&B c \xE2\x82\xAC"));
    EXPECT_EQ(frame->GetJoinURL(room_, meeting), "") << "no invitation page configured";
    init.invitationUrl = "https://invite.example/join";
    room_->SetHostEmail("host@example.org");
    const std::string login = Narrow(meeting->GetAttendeeUrl());
    std::string encoded;
    for (unsigned char c : login)
        encoded += std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'
                       ? std::string(1, static_cast<char>(c))
                       : wxString::Format("%%%02X", c).ToStdString();
    EXPECT_EQ(Narrow(frame->GetJoinURL(room_, meeting)),
              "https://invite.example/join?url=" + encoded + "&title=A%26B%20c%20%E2%82%AC&from=host%40example.org");
    meeting->AssignPassword("p w");
    meeting->status = MeetingRecorded;
    EXPECT_EQ(Narrow(frame->GetJoinURL(room_, meeting)),
              "https://invite.example/join?url=" + encoded +
                  "&title=A%26B%20c%20%E2%82%AC&from=host%40example.org&password=p%20w&replay=1");
    host.initFile = nullptr;
}

// The start timer of a meeting starts it when its room is the selected one.
TEST_F(MainFrmLiveTest, AScheduledMeetingStartsOnItsTimer)
{
    EnterRoom();
    NMeetingInfoDlg* other = AddMeeting("Other", true);
    NMeetingInfoDlg* scheduled = AddMeeting("Scheduled", false);
    Select(other);
    wxCommandEvent never(wxEVT_MENU, 10086);
    Send(never);

    // A meeting of no room shown here is left alone.
    NMeetingInfoDlg stranger(frame.get());
    stranger.id = scheduled->id;
    frame->StartScheduledMeeting(stranger);
    EXPECT_FALSE(frame->IsMeetingRunning());

    frame->StartScheduledMeeting(*scheduled);
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(Selected(), scheduled);
    EXPECT_EQ(scheduled->GetHostDisplayName(), "Ada Host");
    EXPECT_EQ(Events(scheduled).size(), 4u);
    EXPECT_TRUE(Events(other).empty());
}

// What the host puts in front of the attendees: pictures (the second time
// an earlier one is only shown again), files (blocked types refused) and a
// screenshot, each uploaded into the meeting and announced.
TEST_F(MainFrmLiveTest, PicturesFilesAndScreenshotsReachTheMeeting)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Show and Tell");
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }));
    const std::string documents = EventFolder(meeting) + "/ndocuments";

    wxImage picture(32, 24);
    picture.SetRGB(wxRect(0, 0, 32, 24), 200, 40, 40);
    const std::string jpeg = temp.File("holiday.jpg");
    ASSERT_TRUE(picture.SaveFile(Wide(jpeg), wxBITMAP_TYPE_JPEG));
    testsupport::ErrorCapture errors;
    {
        DialogAnswers dialogs({File(jpeg)});
        Menu(10049);
        EXPECT_EQ(dialogs.Left(), 0u);
    }
    EXPECT_EQ(frame->GetSharingMode(), 1);
    std::vector<std::string> events = Events(meeting);
    EXPECT_EQ(Count(events, "SendDocument"), 1);
    EXPECT_EQ(Count(events, "SendSlide"), 1);
    const std::string prefix = Narrow(frame->GetPictureIdPrefix());
    EXPECT_TRUE(Exists(documents + "/" + prefix + "_1.jpg")) << prefix;
    {
        DialogAnswers dialogs({Row(1)});
        Menu(10049);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0], "Browse...|holiday.jpg");
    }
    events = Events(meeting);
    EXPECT_EQ(Count(events, "SendDocument"), 1) << "no second upload";
    EXPECT_EQ(Count(events, "SendSlide"), 2);

    // Files: blocked types never leave the computer.
    const std::string program = temp.File("report.EXE");
    const std::string notes = temp.File("notes.txt");
    ASSERT_TRUE(testsupport::WriteBytes(program, "MZ"));
    ASSERT_TRUE(testsupport::WriteBytes(notes, "agenda"));
    {
        DialogAnswers dialogs({File(program), Button(wxID_OK)});
        Menu(10030);
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[1], "You are not allowed to upload this type of files.");
    }
    EXPECT_EQ(Count(Events(meeting), "SendDocument"), 1);
    {
        DialogAnswers dialogs({File(notes)});
        Menu(10030);
    }
    EXPECT_EQ(Count(Events(meeting), "SendDocument"), 2);

    // The screenshot arrives as a JPEG of the captured area.
    auto jpegs = [&]() {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(documents))
            if (entry.path().extension() == ".jpg" && entry.path().filename().string().rfind(prefix + "_", 0) != 0)
                found.push_back(entry.path().string());
        return found;
    };
    ASSERT_TRUE(jpegs().empty());
    Menu(10069);
    EXPECT_EQ(Count(Events(meeting), "SendDocument"), 3);
    const std::vector<std::string> shots = jpegs();
    ASSERT_EQ(shots.size(), 1u);
    wxImage shot;
    EXPECT_TRUE(shot.LoadFile(Wide(shots[0]), wxBITMAP_TYPE_JPEG));
    EXPECT_GT(shot.GetWidth(), 16);
    EXPECT_GT(shot.GetHeight(), 16);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    EXPECT_TRUE(frame->IsShown());
}

// A slide shown while the meeting runs is sent to it by its address on the
// site; a presentation stored without a slide type has JPEG slides.
TEST_F(MainFrmLiveTest, ASlideShownInTheMeetingIsSentByItsSiteAddress)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Slides");
    StartSelected();
    ASSERT_TRUE(frame->IsMeetingRunning());
    const struct {
        const char* id;
        const char* slideType;
        int index;
        const char* file;
    } cases[] = {
        {"17a0", "", 1, "17a0_2.JPG"},
        {"17a1", "swf", 2, "17a1_3.swf"},
    };
    int sent = Count(Events(meeting), "SendSlide");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MainFrmLiveState::ShowPresentationSlide(*frame, c.id, c.slideType, c.index);
        EXPECT_EQ(Count(Events(meeting), "SendSlide"), ++sent);
        const std::string list = testsupport::ReadBytes(EventFolder(meeting) + "/nevents.xml");
        // Addressed from the meeting's folder, where the viewer runs.
        EXPECT_NE(list.find("../../nslides/" + std::string(c.file)), std::string::npos);
    }
    EXPECT_EQ(frame->GetSharingMode(), 1);
}

// A start that fails takes back what it put on the site, so that the
// meeting is not left "in progress"; the next start is a fresh one.
TEST_F(MainFrmLiveTest, AFailedStartReportsAndTakesBackItsSiteState)
{
    struct Case {
        const char* name;
        const char* script;
        const char* body;
        std::vector<std::string> errors;
        const char* password;  // the meeting's, or none
    };
    const Case cases[] = {
        {"host registration refused", "nsethost", "echo 'ERROR: refused';",
         {"Couldn't start meeting\nCouldn't set meeting data.\nERROR: refused\nCouldn't write host file."},
         nullptr},
        {"an opening event refused", "npostevent",
         "if (($_GET['type'] ?? '') === 'AllowDrawing') { echo 'ERROR: refused'; return; } require $real;",
         {"Couldn't start meeting\nCouldn't send meeting event 'AllowDrawing'"}, nullptr},
        // The host must not run the meeting in a folder other than the one
        // the password check gives the attendees.
        {"the password check refused", "npassword", "echo 'ERROR: too many wrong attempts, try again in 5 minutes';",
         {"The site did not confirm the meeting's password, which leads to the folder of its events. Try again "
          "later, or set the password again in the meeting's properties.\ntoo many wrong attempts, try again in 5 "
          "minutes\nCouldn't find the event folder of meeting 'the password check refused'."},
         "Sesame-42"},
    };
    EnterRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NMeetingInfoDlg* meeting = AddMeeting(c.name);
        if (c.password) {
            meeting->loginMode = LoginNameAndPassword;
            meeting->AssignPassword(c.password);
            ASSERT_TRUE(meeting->SetPassword(wxString()));
            ASSERT_TRUE(meeting->Save());
        }
        Override(c.script, c.body);
        testsupport::ErrorCapture errors;
        StartSelected();
        EXPECT_EQ(Texts(errors), c.errors);
        EXPECT_FALSE(frame->IsMeetingRunning());
        EXPECT_EQ(meeting->status, MeetingPending);
        EXPECT_EQ(Record(meeting).find("status=\"started\""), std::string::npos);
        EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
        EXPECT_FALSE(Exists(Folder(meeting) + "/" + Narrow(frame->GetUserID()) + ".xml"));

        Restore(c.script);
        errors.errors.clear();
        StartSelected();
        EXPECT_TRUE(errors.errors.empty());
        ASSERT_TRUE(frame->IsMeetingRunning());
        EXPECT_EQ(frame->GetUpdateMask() & kStartBits, 0x44u) << "a fresh start";
        {
            DialogAnswers none({});
            Command("End");
        }
        EXPECT_EQ(Response(), "OK");
    }
}

// A quit or an end that arrives while the start asks whether to record
// answers the open question as Cancel and cancels the start, as the user's
// own Cancel does: nothing is posted or published, the site is as it was,
// and the leave is then carried out and answered. So also when the leave
// had its turn after an external
// start was handed to the Start command but before that command ran: the
// leave waits for the start, and the start, seeing it wait, takes the
// question's answer for Cancel.
TEST_F(MainFrmLiveTest, AQuitOrEndDuringTheRecordQuestionStartsNothing)
{
    struct Case {
        const char* leave;
        bool closes;
        bool behindStart;  // the leave had its turn after an external start
    };
    // An empty leave: the user cancels the question himself (Escape).
    const Case cases[] = {{"end", false, false}, {"quit", true, false}, {"Quit", true, false},
                          {"quit", true, true},  {"Quit", true, true},   {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leave) + (c.behindStart ? " behind a start" : ""));
        const bool leaving = *c.leave != '\0';
        if (frame) {
            frame->Destroy();
            testsupport::PumpEvents();
        }
        EnterRoom();
        Menu(10084);  // ask every time
        NMeetingInfoDlg* meeting =
            AddMeeting(wxString("Asked before ") + c.leave + (c.behindStart ? " behind a start" : ""));
        const std::string folder = Folder(meeting);
        const std::string session = folder + "/" + Narrow(frame->GetUserID()) + ".xml";
        std::remove(browserLog_.c_str());
        std::remove(host.responseFile.utf8_str());
        testsupport::ErrorCapture errors;
        if (!c.behindStart) {
            // The leave comes while the question is open and is handled by the
            // window as it waits; the question ends as the leave ends it.
            DialogAnswers answers({Button(wxID_CANCEL, [&] {
                // Nothing of the start is on the site while it asks: a
                // program killed now leaves no host script nor session.
                EXPECT_FALSE(Exists(testsupport::KeyedFile(folder, "nmhost.php")));
                EXPECT_FALSE(Exists(session));
                EXPECT_EQ(testsupport::ReadBytes(folder + "/nmeeting.xml").find("status=\"started\""),
                          std::string::npos);
                if (leaving)
                    frame->SetCommand(Wide(c.leave), wxString());
                testsupport::PumpEvents();
            })});
            Menu(10055);
            EXPECT_EQ(answers.Left(), 0u);
            EXPECT_EQ(answers.asked, std::vector<std::string>{kRecordQuestion});
        } else {
            // Both commands take their turn before the start's handler runs;
            // the leave's handler runs while the question is open, and the
            // user answers No.
            const wxString startAnswer = temp.File(std::string("start-") + c.leave + ".txt");
            wxIdleEvent turn;
            frame->SetCommand("start", wxString(), startAnswer, false);
            frame->ProcessWindowEvent(turn);
            frame->SetCommand(Wide(c.leave), wxString());
            frame->ProcessWindowEvent(turn);
            DialogAnswers answers({Button(wxID_NO, [] { testsupport::PumpEvents(); })});
            EXPECT_TRUE(testsupport::PumpUntil([&] { return testsupport::FileExists(Narrow(startAnswer)); }));
            EXPECT_EQ(testsupport::ReadBytes(Narrow(startAnswer)), "ERROR");
            EXPECT_EQ(answers.Left(), 0u);
            EXPECT_EQ(answers.asked, std::vector<std::string>{kRecordQuestion});
        }
        if (frame) {
            EXPECT_FALSE(frame->IsMeetingRunning());
        }
        if (leaving) {
            EXPECT_TRUE(testsupport::PumpUntil([&] { return Response() != "(none)"; }));
            EXPECT_EQ(Response(), "OK");
        }
        EXPECT_EQ(!frame, c.closes);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            EXPECT_NE(entry.path().filename(), "nevents.xml") << "an event was posted: " << entry.path();
        EXPECT_EQ(testsupport::ReadBytes(folder + "/nmeeting.xml").find("status=\"started\""), std::string::npos);
        EXPECT_FALSE(Exists(testsupport::KeyedFile(folder, "nmhost.php")));
        EXPECT_FALSE(Exists(session));
        EXPECT_FALSE(Exists(browserLog_)) << "no viewer opened";
    }
}

// The end goes on past its failures: the host script always goes, a
// recording the site could not make is not kept, an unsaved meeting keeps
// its live files and can be saved again, and without the server time the
// recording lasts nothing.
// An end handed over before the window showed its start (a forwarded
// "End" right after a start) takes away the live page only, never another.
TEST_F(MainFrmLiveTest, AnEndBeforeTheStartWasShownLeavesTheOtherPages)
{
    EnterRoom();
    auto* book = static_cast<wxNotebook*>(frame->FindWindow(10093));
    auto pages = [book] {
        std::vector<wxWindow*> shown;
        for (size_t page = 0; page < book->GetPageCount(); ++page)
            shown.push_back(book->GetPage(page));
        return shown;
    };
    const std::vector<wxWindow*> before = pages();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        AddMeeting(wxString::Format("Quick %d", round));
        StartSelected();
        ASSERT_TRUE(frame->IsMeetingRunning());
        {
            DialogAnswers none({});
            Menu(10057, 1);
        }
        ASSERT_FALSE(frame->IsMeetingRunning());
        testsupport::PumpEvents();
        EXPECT_EQ(pages(), before);
    }
}

TEST_F(MainFrmLiveTest, AFailedEndReportsAndLeavesTheSiteConsistent)
{
    EnterRoom();
    // The site cannot make the recording.
    {
        NMeetingInfoDlg* meeting = AddMeeting("Unrecorded");
        wxCommandEvent always(wxEVT_MENU, 10085);
        Send(always);
        {
            DialogAnswers dialogs({Button(wxID_OK)});
            Menu(10055);
        }
        ASSERT_TRUE(frame->IsMeetingRunning());
        Override("nsave", "echo 'ERROR: refused';");
        testsupport::ErrorCapture errors;
        {
            DialogAnswers none({});
            Command("End");
        }
        EXPECT_EQ(Response(), "OK");
        EXPECT_EQ(Texts(errors),
                  std::vector<std::string>{"Couldn't save meeting recording.\nThe site '" + site.Url("room1") +
                                           "' reported an error:\nERROR: refused"});
        EXPECT_EQ(Find("Unrecorded Recording"), nullptr);
        int folders = 0;
        for (const auto& entry : std::filesystem::directory_iterator(site.Path("room1/nmeetings")))
            folders += entry.is_directory() ? 1 : 0;
        EXPECT_EQ(folders, 1) << "the empty recording is gone from the site";
        EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
        EXPECT_EQ(Events(meeting).back(), "EndMeeting") << "the events stay for another try";
        Restore("nsave");
        // The same host starts it again: a resume that registers him anew.
        StartSelected();
        ASSERT_TRUE(frame->IsMeetingRunning());
        EXPECT_TRUE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
        Menu(10062);
        EXPECT_EQ(Events(meeting).back(), "StartWhiteboard");
        {
            DialogAnswers none({});
            Command("End");
        }
    }
    // The meeting cannot be saved: Retry once the site takes it again.
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        NMeetingInfoDlg* meeting = AddMeeting(retry ? "Saved Later" : "Unsaved");
        StartSelected();
        ASSERT_TRUE(frame->IsMeetingRunning());
        const std::string vars = Narrow(frame->GetViewerParamsFile());
        Override("nftp", "if (($_GET['cmd'] ?? '') === 'mpost') { echo 'ERROR: refused'; return; } require $real;");
        testsupport::ErrorCapture errors;
        std::deque<DialogAnswers::Answer> answers;
        if (retry)
            answers = {Button(wxID_YES, [this] { Restore("nftp"); })};
        else
            answers = {Button(wxID_NO)};
        {
            DialogAnswers dialogs(answers);
            Command("End");
            EXPECT_EQ(dialogs.Left(), 0u);
        }
        Restore("nftp");
        EXPECT_EQ(Response(), "OK");
        // Each failed save says once what the site answered and which file it refused.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(Narrow(errors.errors[0]).find("ERROR: refused"), std::string::npos) << Narrow(errors.errors[0]);
        EXPECT_TRUE(errors.errors[0].EndsWith("\nCouldn't upload 'nparams.inf'.")) << Narrow(errors.errors[0]);
        EXPECT_FALSE(frame->IsMeetingRunning());
        EXPECT_FALSE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));
        EXPECT_EQ(Record(meeting).find("status=\"stopped\"") != std::string::npos, retry);
        EXPECT_EQ(Exists(EventFolder(meeting) + "/nevents.xml"), !retry);
        EXPECT_EQ(Exists(Folder(meeting) + "/" + vars), !retry);
    }
    // No server time at the end: the recording starts with the meeting and lasts nothing.
    {
        AddMeeting("Untimed");
        wxCommandEvent always(wxEVT_MENU, 10085);
        Send(always);
        {
            DialogAnswers dialogs({Button(wxID_OK)});
            Menu(10055);
        }
        ASSERT_TRUE(frame->IsMeetingRunning());
        const int64_t started = frame->GetMeetingStartTime();
        EXPECT_GT(started, 1700000000);
        Override("ngettime", "echo 'ERROR: refused';");
        testsupport::ErrorCapture errors;
        {
            DialogAnswers dialogs({Button(wxID_OK)});
            Command("End");
        }
        Restore("ngettime");
        EXPECT_EQ(Texts(errors), (std::vector<std::string>{"Couldn't run PHP scripts"}));
        NMeetingInfoDlg* recording = Find("Untimed Recording");
        ASSERT_NE(recording, nullptr);
        EXPECT_EQ(recording->start, started * 1000);
        EXPECT_EQ(recording->duration, 0);
    }
}

}  // namespace
