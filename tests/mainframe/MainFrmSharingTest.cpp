// The host's screen sharing from the real main window in a live meeting on
// the test site: the sharing frame with its menu, Tessrel and x11vnc on the
// test display capturing into the meeting's movies, pause and end from the
// frame, the frame kept for the next sharing and gone with the meeting, a
// frame that cannot be prepared, and remote control from the chooser to the
// attendee's grant on the site.
#include "MainFrmSharingFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include "../sharing/RfbViewer.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/SessionFile.h"
#include "net/SiteConnection.h"
#include "options/OptionsDlg.h"
#include "platform/X11Windows.h"
#include "room/NLoginDlg.h"
#include "sharing/ShareMsgDlg.h"
#include "sharing/ShareToolsDlg.h"
#include "sharing/SharedFrm.h"
#include "support/OnScreen.h"
#include "support/ProgramLogFile.h"
#include "support/WxGuiTest.h"
#include "util/ProgramEvents.h"

// Reaches the window's preparation of new sharing frames.
class MainFrmLiveState {
public:
    using Init = std::function<bool(NSharedFrm&, const SharingSessionInfo&, const wxString&)>;
    static void SetInitSharing(NMainFrm& frame, Init init) { frame.initSharing = std::move(init); }
};

namespace {

using sharingtest::SharingDesk;

class MainFrmSharingTest : public MainFrmSharingFixture {
protected:
    // A room entered and a meeting started, its viewer shown; new sharing
    // frames are counted as they are prepared.
    NMeetingInfoDlg* StartMeeting()
    {
        EnterRoom();
        NMeetingInfoDlg* meeting = AddMeeting("Screen Show");
        StartSelected();
        EXPECT_TRUE(frame->IsMeetingRunning());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }));
        CountPreparations();
        return meeting;
    }

    // Share Screen from the menu; a sharing menu that popped up on its own
    // would be closed again, noting that it was shown.
    void ShareScreen()
    {
        menuShown = false;
        wxWeakRef<NMainFrm> window(frame.get());
        wxTheApp->CallAfter([this, window] {
            NSharedFrm* shared = window ? window->GetHostShareFrame() : nullptr;
            using Widget = void (*)(void*);
            using Visible = int (*)(void*);
            static const auto popdown = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
            static const auto visible = reinterpret_cast<Visible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
            ASSERT_NE(popdown, nullptr);
            ASSERT_NE(visible, nullptr);
            if (shared && shared->GetMenu().m_menu && visible(shared->GetMenu().m_menu)) {
                menuShown = true;
                popdown(shared->GetMenu().m_menu);
            }
        });
        Menu(10061, 1);
        testsupport::PumpEvents();
    }
    // A command of a sharing frame's menu, as the host picks it.
    static void Pick(NSharedFrm* shared, int id)
    {
        ASSERT_NE(shared, nullptr);
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(shared);
        shared->GetEventHandler()->ProcessEvent(command);
    }
    void FrameCommand(int id) { Pick(frame->GetHostShareFrame(), id); }
    void JoinedCommand(int id) { Pick(frame->GetJoinedShareFrame(), id); }
    bool ShareScreenChecked() const { return frame->GetMenuBar()->IsChecked(10061); }

    // The X window of a top-level window of this program by its title.
    DesktopWindow OwnWindow(const wxString& title) const
    {
        std::vector<DesktopWindowInfo> windows;
        X11Windows().List(windows);
        for (const DesktopWindowInfo& info : windows)
            if (info.pid == getpid() && info.title == Narrow(title))
                return info.window;
        return 0;
    }
    // What the window manager says of the main window.
    bool MainWindowHidden() const
    {
        std::string state;
        const DesktopWindow window = OwnWindow(frame->GetTitle());
        testsupport::RunCommand({"xprop", "-id", std::to_string(window), "_NET_WM_STATE"}, &state);
        return window != 0 && state.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    }
    // The viewer's window: the one of the browser process the window started.
    DesktopWindow ViewerWindow() const
    {
        std::vector<DesktopWindowInfo> windows;
        X11Windows().List(windows);
        for (const DesktopWindowInfo& info : windows)
            if (info.pid == frame->GetViewerPid())
                return info.window;
        return 0;
    }
    std::vector<std::string> Movies(const NMeetingInfoDlg* meeting) const
    {
        std::vector<std::string> movies;
        const std::string folder = EventFolder(meeting) + "/nframes";
        if (Exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".swf")
                    movies.push_back(entry.path().string());
        return movies;
    }

    // A meeting of the room run by another host from elsewhere, with the
    // session file that lets a copy of the program share into it.
    NMeetingInfoDlg* OtherHostsMeeting()
    {
        NMeetingInfoDlg* meeting = AddMeeting("Joined Talk", false);
        EXPECT_TRUE(meeting->SetHost(kOtherHost));
        EXPECT_TRUE(meeting->WriteSessionFile(kOtherHost, false));
        SetEventContext(&room_->GetSite().GetHttp(), kOtherHost,
                        MakeScriptUrl(meeting->GetFolderURL(), "npostevent", wxString()), meeting->GetEventFolder(),
                        meeting->GetHostKey());
        EXPECT_TRUE(StartMeetingEvent().Send("", "", ""));
        // The host attends and presents, as his opening events say: the site
        // takes the sharing key from the presenter's address only.
        AttendeeInfo card;
        card.fullName = "Other Host";
        EXPECT_TRUE(AddAttendeeEvent(card).Send("", "", ""));
        EXPECT_TRUE(AllowPresentingEvent().Send(kOtherHost, "", ""));
        SetEventContext(nullptr, wxString(), wxString(), wxString());
        return meeting;
    }
    std::string SessionUrl(const NMeetingInfoDlg* meeting) const
    {
        return Narrow(meeting->GetFolderURL()) + "/" + kOtherHost + ".xml";
    }
    // The command line "open <argument>" carried out; its answer.
    std::string Open(const std::string& argument)
    {
        std::remove(host.responseFile.utf8_str());
        frame->SetCommand("open", Wide(argument));
        testsupport::PumpEvents();
        testsupport::PumpEvents();
        return Response();
    }

    // The command line "open <argument>" as a link carries it; its answer.
    std::string OpenLink(const std::string& argument)
    {
        std::remove(host.responseFile.utf8_str());
        frame->SetCommand("open", Wide(argument), host.responseFile, true);
        testsupport::PumpEvents();
        testsupport::PumpEvents();
        return Response();
    }
    // New sharing frames are counted, and what they were given kept, as
    // they are prepared.
    void CountPreparations()
    {
        MainFrmLiveState::SetInitSharing(*frame, [this](NSharedFrm& shared, const SharingSessionInfo& info,
                                                        const wxString& sender) {
            ++preparations;
            preparedLogins.push_back(Narrow(info.login) + ":" + Narrow(info.password));
            return failPreparation ? false : shared.InitSharing(info, sender);
        });
    }
    // An attendee of the running meeting, posted to the site as the
    // attendee's own program posts it.
    static void Join(const wxString& name, const wxString& id)
    {
        AttendeeInfo card;
        card.fullName = name;
        ASSERT_TRUE(AddAttendeeEvent(card).Send("", id, name));
    }
    // A remote-control request to the main window as a sharing frame posts it.
    void RequestControl(wxWindow* sender)
    {
        wxCommandEvent event(EVT_REMOTE_CONTROL_REQUEST);
        event.SetEventObject(sender);
        frame->GetEventHandler()->AddPendingEvent(event);
    }
    // What the dialogs asked while the request ran and everything it set off
    // was carried out, each answered in turn.
    std::vector<std::string> Asked(const std::function<void()>& request, std::deque<DialogAnswers::Answer> answers)
    {
        DialogAnswers dialogs(std::move(answers));
        request();
        testsupport::PumpEvents();
        EventPostQueue::Get().WaitUntilIdle();
        testsupport::PumpEvents();
        EXPECT_EQ(dialogs.Left(), 0u);
        return dialogs.asked;
    }

    // The pixels of a picture along a sharing frame's ring (its outer rect):
    // in the band the ring is drawn in, away from the handles, and just inside it.
    struct Ring {
        int band = 0;
        int reds = 0;  // from red to black
        int red = 0, dark = 0;
        int inside = 0, redInside = 0;
        std::string Text() const
        {
            return std::to_string(band) + " in the band, " + std::to_string(reds) + " reds: " + std::to_string(red) +
                   " red, " + std::to_string(dark) + " dark; " + std::to_string(inside) + " inside, " +
                   std::to_string(redInside) + " red";
        }
    };
    static Ring RingIn(const wxImage& picture, const wxRect& outer)
    {
        constexpr int kBand = sharedframe::kBorderWidth;
        constexpr int kHandle = 7;
        const auto edge = [](int at, int size) { return std::min(at, size - 1 - at); };
        // The eight handles sit at the corners and the sides' middles.
        const auto nearHandle = [&](int at, int size) {
            return edge(at, size) < kHandle + 2 || std::abs(at - size / 2) < kHandle / 2 + 3;
        };
        Ring ring;
        for (int y = 0; y < outer.height; ++y)
            for (int x = 0; x < outer.width; ++x) {
                const int fromEdge = std::min(edge(x, outer.width), edge(y, outer.height));
                const int px = outer.x + x, py = outer.y + y;
                if (fromEdge > kBand + 2 || px < 0 || py < 0 || px >= picture.GetWidth() || py >= picture.GetHeight())
                    continue;
                const bool alongSide = edge(x, outer.width) < edge(y, outer.height);
                if (nearHandle(alongSide ? y : x, alongSide ? outer.height : outer.width))
                    continue;
                const int r = picture.GetRed(px, py), g = picture.GetGreen(px, py), b = picture.GetBlue(px, py);
                const bool reds = g < 60 && b < 60;
                const bool red = reds && r > 200;
                if (fromEdge < kBand) {
                    ++ring.band;
                    ring.reds += reds;
                    ring.red += red;
                    ring.dark += reds && r < 128;
                } else if (fromEdge > kBand) {
                    ++ring.inside;
                    ring.redInside += red;
                }
            }
        return ring;
    }

    static constexpr const char* kOtherHost = "5150";
    std::vector<std::string> preparedLogins;
    int preparations = 0;
    bool failPreparation = false;
    bool menuShown = false;
};

// Share, start, pause, end from the frame, share again with the same frame,
// and the meeting's end while sharing; a window whose title merely holds the
// host id is left alone when the viewer is minimised.
TEST_F(MainFrmSharingTest, TheHostSharesHisScreenUntilTheMeetingEnds)
{
    NMeetingInfoDlg* meeting = StartMeeting();
    const DesktopWindow viewer = ViewerWindow();
    ASSERT_NE(viewer, 0u);
    // Above the viewer, so that a search by title finds it first.
    const std::string decoyTitle = "Notes of " + Narrow(frame->GetUserID());
    testsupport::ChildProcess decoy;
    ASSERT_TRUE(decoy.Start({"xterm", "-T", decoyTitle, "-e", "sleep", "600"}));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return FindWindowByTitle(Wide(decoyTitle)) != 0; }));
    ASSERT_EQ(FindWindowByTitle(frame->GetUserID()), FindWindowByTitle(Wide(decoyTitle)));

    testsupport::ErrorCapture errors;
    ShareScreen();
    NSharedFrm* shared = frame->GetHostShareFrame();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(preparations, 1);
    EXPECT_TRUE(shared->IsShown());
    EXPECT_FALSE(menuShown);
    EXPECT_FALSE(shared->GetMenu().IsEnabled(ID_SHARE_REMOTE_CONTROL)) << "no relay chosen";
    EXPECT_TRUE(ShareScreenChecked());
    EXPECT_EQ(frame->GetSharingMode(), 3);

    FrameCommand(ID_SHARE_START);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return MainWindowHidden(); }));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return IsWindowMinimized(viewer); }));
    EXPECT_EQ(frame->GetViewerWindow(), viewer);
    EXPECT_FALSE(IsWindowMinimized(FindWindowByTitle(Wide(decoyTitle))));
    // Old movies are deleted as new ones come: parse a copy of one read whole.
    testsupport::TempDir copies;
    const std::string copy = copies.File("movie.swf");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            for (const std::string& movie : Movies(meeting)) {
                const std::string bytes = testsupport::ReadBytes(movie);
                if (!bytes.empty())
                    return testsupport::WriteBytes(copy, bytes);
            }
            return false;
        }));
    std::string parsed;
    EXPECT_EQ(testsupport::RunCommand({"swfparser", copy}, &parsed), 0) << parsed;

    // The screen as the attendees' capture sees it, the main window out of
    // the way: the frame's ring in the capture's colours, hollow inside.
    testsupport::SaveScreenArea("mainframe", "sharing-border");
    const wxImage screen = testsupport::ReadScreenshot("mainframe", "sharing-border");
    ASSERT_TRUE(screen.IsOk());
    const Ring ring = RingIn(screen, shared->GetScreenRect());
    // Red with thin black stripes, smoothed: red, black and the dark reds
    // between them, nothing else.
    EXPECT_GT(ring.red, ring.band / 2) << ring.Text();
    EXPECT_GT(ring.dark, ring.band / 20) << ring.Text();
    EXPECT_LT(ring.band - ring.reds, ring.band / 20) << ring.Text();
    EXPECT_LT(ring.redInside, ring.inside / 20) << ring.Text();

    FrameCommand(ID_SHARE_PAUSE);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !MainWindowHidden() && frame->IsShown(); }));

    FrameCommand(ID_SHARE_CLOSE);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetSharingMode() == 0 && !ShareScreenChecked(); }));
    EXPECT_FALSE(shared->IsShown());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_TRUE(store_->HasGroup("/ShareFrame"));

    // The next sharing reuses the frame with the relay chosen since.
    NOptionsDlg* options = frame->GetOptionsDialog();
    options->RemoteControlEnabled = true;
    options->DefRelay = false;
    options->OtherRelay = true;
    options->RelayServer = "http://127.0.0.1:9/relay";
    options->RelayClient = "http://127.0.0.1:9/viewer";
    ShareScreen();
    EXPECT_EQ(frame->GetHostShareFrame(), shared);
    EXPECT_EQ(preparations, 1);
    EXPECT_TRUE(shared->IsShown());
    EXPECT_FALSE(menuShown);
    EXPECT_TRUE(shared->GetMenu().IsEnabled(ID_SHARE_REMOTE_CONTROL));
    EXPECT_TRUE(ShareScreenChecked());
    FrameCommand(ID_SHARE_START);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return MainWindowHidden(); }));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !SharingDesk::Processes("x11vnc").empty(); }));

    // The meeting's end takes the frame, its server and its settings along.
    store_->DeleteGroup("/ShareFrame");
    wxWeakRef<NSharedFrm> gone(shared);
    {
        DialogAnswers dialogs({Button(wxID_OK)});
        Menu(10057);
        EXPECT_EQ(dialogs.Left(), 0u);
    }
    EXPECT_FALSE(frame->IsMeetingRunning());
    EXPECT_EQ(frame->GetHostShareFrame(), nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !gone; }));
    EXPECT_TRUE(store_->HasGroup("/ShareFrame"));
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_TRUE(SharingDesk::WaitForNone("x11vnc"));
    EXPECT_FALSE(ShareScreenChecked());
    EXPECT_EQ(frame->GetSharingMode(), 0);
    EXPECT_FALSE(MainWindowHidden());
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    decoy.Stop();
}

// The host shares as a newcomer does, with the sharing hint on: he answers
// the hint with a click on its OK and clicks the play button once, for real
// through the X server. Each share, the first and the third too, starts on
// that click, and no menu opens that he did not open.
TEST_F(MainFrmSharingTest, EveryShareStartsOnTheFirstClickOnPlay)
{
    NMeetingInfoDlg* meeting = StartMeeting();
    wxConfigBase::Get()->Write("/ShareFrame/ShowHelp", true);
    const auto menuUp = [this] {
        using Visible = int (*)(void*);
        static const auto visible = reinterpret_cast<Visible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
        NSharedFrm* shared = frame->GetHostShareFrame();
        return shared && shared->GetMenu().m_menu && visible(shared->GetMenu().m_menu);
    };
    // The hint is answered once it is on the screen; as it goes, the play
    // button is clicked in whatever runs next, a menu's own loop included,
    // so that a menu popped up after the hint would take that click.
    struct HintClicks : wxModalDialogHook {
        std::function<wxWindow*()> play;
        int hints = 0;
        bool played = false, menuAtPlay = false;
        std::function<bool()> menuUp;
        HintClicks() { Register(); }
        ~HintClicks() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            auto* hint = dynamic_cast<NShareMsgDlg*>(dialog);
            if (!hint) {
                ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
                return wxID_CANCEL;
            }
            ++hints;
            hint->CallAfter([hint] {
                wxWindow* ok = hint->FindWindow(ID_SHARE_HINT_OK);
                // Clicked once the X server finds the hint under the pointer:
                // a click before reaches the window that was there.
                EXPECT_TRUE(testsupport::ClickWhereShown(ok));
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override
        {
            wxTheApp->CallAfter([this] {
                menuAtPlay = menuUp();
                played = testsupport::ClickWhereShown(play());
            });
        }
    } hints;
    const testsupport::LetDialogsRun hintsRun;
    hints.menuUp = menuUp;
    hints.play = [this] { return frame->GetHostShareFrame()->Toolbar().PlayButton(); };

    for (int share = 1; share <= 3; ++share) {
        SCOPED_TRACE("share " + std::to_string(share));
        hints.played = false;
        wxCommandEvent command(wxEVT_MENU, 10061);
        command.SetInt(1);
        frame->GetEventHandler()->AddPendingEvent(command);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return hints.played; }));
        NSharedFrm* shared = frame->GetHostShareFrame();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(hints.hints, share);
        EXPECT_FALSE(hints.menuAtPlay);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return shared->GetState() == NSharedFrm::kSharing; }))
            << Narrow(shared->GetStatusText());
        EXPECT_FALSE(menuUp());
        EXPECT_EQ(Count(Events(meeting), "StartScreenSharing"), share);
        FrameCommand(ID_SHARE_PAUSE);
        FrameCommand(ID_SHARE_CLOSE);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetSharingMode() == 0 && !ShareScreenChecked(); }));
    }
}

// A frame that cannot be prepared is reported and not kept: what the
// attendees saw stays (no mode change, no ending event), and the next Share
// Screen makes and prepares a new one.
TEST_F(MainFrmSharingTest, AFrameThatCannotBePreparedIsNotKept)
{
    NMeetingInfoDlg* meeting = StartMeeting();
    failPreparation = true;
    {
        testsupport::ErrorCapture errors;
        ShareScreen();
        EXPECT_EQ(Texts(errors), (std::vector<std::string>{"Couldn't share screen."}));
    }
    EXPECT_EQ(frame->GetSharingMode(), 0);
    Menu(10062);
    ASSERT_EQ(frame->GetSharingMode(), 2);
    {
        testsupport::ErrorCapture errors;
        ShareScreen();
        EXPECT_EQ(Texts(errors), (std::vector<std::string>{"Couldn't share screen."}));
    }
    EXPECT_EQ(frame->GetSharingMode(), 2);
    EXPECT_EQ(Count(Events(meeting), "EndWhiteboard"), 0);
    EXPECT_EQ(preparations, 2);
    EXPECT_EQ(frame->GetHostShareFrame(), nullptr);
    EXPECT_FALSE(menuShown);
    EXPECT_FALSE(ShareScreenChecked());

    failPreparation = false;
    ShareScreen();
    EXPECT_EQ(preparations, 3);
    EXPECT_EQ(frame->GetSharingMode(), 3);
    EXPECT_EQ(Count(Events(meeting), "EndWhiteboard"), 1);
    ASSERT_NE(frame->GetHostShareFrame(), nullptr);
    EXPECT_TRUE(frame->GetHostShareFrame()->IsShown());
    EXPECT_FALSE(menuShown);
    EXPECT_TRUE(ShareScreenChecked());
}

// Send Screenshot while the sharing frame is shown sends what the frame
// shares, not the whole screen.
TEST_F(MainFrmSharingTest, AScreenshotWhileSharingHoldsTheSharedAreaOnly)
{
    NMeetingInfoDlg* meeting = StartMeeting();
    ShareScreen();
    NSharedFrm* shared = frame->GetHostShareFrame();
    ASSERT_TRUE(shared && shared->IsShown());
    shared->SetShareArea(120, 90, 320, 200);
    testsupport::PumpEvents();
    wxRect area;
    shared->GetShareRect(area);
    ASSERT_GT(area.width, 0);

    testsupport::ErrorCapture errors;
    Menu(10069);
    std::vector<std::string> shots;
    const std::string documents = EventFolder(meeting) + "/ndocuments";
    for (const auto& entry : std::filesystem::directory_iterator(documents))
        if (entry.path().extension() == ".jpg")
            shots.push_back(entry.path().string());
    ASSERT_EQ(shots.size(), 1u);
    wxImage shot;
    ASSERT_TRUE(shot.LoadFile(Wide(shots[0]), wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(shot.GetSize(), area.GetSize());
    int screenWidth = 0, screenHeight = 0;
    wxDisplaySize(&screenWidth, &screenHeight);
    EXPECT_LT(shot.GetWidth(), screenWidth);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
}

// The chooser lists the attendees the site knows, never the host, with their
// names as written; a choice reaches the frame that asked as its grant
// command, Cancel grants nothing, and another frame's request is not answered.
TEST_F(MainFrmSharingTest, RemoteControlIsOfferedToTheAttendeesOnly)
{
    StartMeeting();
    ShareScreen();
    NSharedFrm* shared = frame->GetHostShareFrame();
    ASSERT_NE(shared, nullptr);
    std::vector<std::pair<std::string, std::string>> grants;
    shared->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        std::unique_ptr<RemoteControlTarget> target(static_cast<RemoteControlTarget*>(event.GetClientData()));
        ASSERT_NE(target, nullptr);
        grants.emplace_back(Narrow(target->name), Narrow(target->userId));
    }, ID_SHARE_REMOTE_USER);

    const auto request = [&](wxWindow* sender, std::deque<DialogAnswers::Answer> answers) {
        return Asked([&] { RequestControl(sender); }, std::move(answers));
    };
    // Nobody but the host: an empty chooser, nothing granted.
    Join("Ada Host", frame->GetUserID());
    EXPECT_EQ(request(shared, {Row(-1)}), (std::vector<std::string>{""}));
    EXPECT_TRUE(grants.empty());

    Join(Wide("Zo\u00eb %s & Co"), "1001");
    Join("Bob %n", "1002");
    EXPECT_EQ(request(shared, {Row(1)}), (std::vector<std::string>{"Zo\u00eb %s & Co|Bob %n"}));
    EXPECT_EQ(grants, (std::vector<std::pair<std::string, std::string>>{{"Bob %n", "1002"}}));

    grants.clear();
    request(shared, {Row(-1)});
    EXPECT_TRUE(grants.empty()) << "Cancel grants nothing";

    // A sharing frame that is not the meeting's gets no chooser.
    NSharedFrm* other = new NSharedFrm(frame.get());
    EXPECT_TRUE(request(other, {}).empty());
    other->Destroy();
    EXPECT_TRUE(grants.empty());
}

// Remote control in one road: the host and two attendees in the meeting's
// event list, the chooser that the host's sharing frame asks for offering the
// two, and the frame's grant reaching the chosen attendee through the site
// with the address of a server that connects out to the relay's viewer.
// Cancel grants nothing.
TEST_F(MainFrmSharingTest, AChosenAttendeeIsGrantedControlThroughTheSite)
{
    sharingtest::RfbViewer viewer;
    ASSERT_TRUE(viewer.Listen("127.0.0.1")) << viewer.error;
    // The relay: the port the server connects out to (the viewer's, less the
    // relay's offset), the attendee's port and password.
    ASSERT_TRUE(testsupport::WriteBytes(
        site.Path("relay.php"),
        "<?php if (($_GET['pas'] ?? '') !== 'relay pw&1') { echo 'ERROR wrong password'; exit; }\n"
        "echo 'OK " + std::to_string(viewer.Port() + 5500) + " 5901 v&w';\n"));
    NMeetingInfoDlg* meeting = StartMeeting();
    NOptionsDlg* options = frame->GetOptionsDialog();
    options->RemoteControlEnabled = true;
    options->DefRelay = false;
    options->OtherRelay = true;
    options->RelayServer = Wide(site.Url("relay.php"));
    options->RelayClient = "http://relay.example/view.html";
    options->RelayPwd = "relay pw&1";
    ShareScreen();
    NSharedFrm* shared = frame->GetHostShareFrame();
    ASSERT_NE(shared, nullptr);
    FrameCommand(ID_SHARE_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return shared->IsCapturing(); }));

    const int attendees = Count(Events(meeting), "AddAttendee");
    Join("Ada Host", frame->GetUserID());
    Join("Ann", "1001");
    Join("Bob & Co", "1002");
    EXPECT_EQ(Count(Events(meeting), "AddAttendee"), attendees + 3);

    testsupport::ErrorCapture errors;
    EXPECT_EQ(Asked([&] { FrameCommand(ID_SHARE_REMOTE_SELECT); }, {Row(1), Button(wxID_OK)}),
              (std::vector<std::string>{"Ann|Bob & Co", "You have given remote control to 'Bob & Co'."}));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    EXPECT_EQ(shared->GetRemoteUserId(), "1002");
    EXPECT_TRUE(shared->GetMenu().IsChecked(ID_SHARE_REMOTE_USER));
    EXPECT_EQ(Count(Events(meeting), "GrantControl"), 1);
    const std::string list = testsupport::ReadBytes(EventFolder(meeting) + "/nevents.xml");
    const size_t grant = list.find("type=\"GrantControl\"");
    ASSERT_NE(grant, std::string::npos) << list;
    const std::string granted = list.substr(grant, list.find("</event>", grant) - grant);
    EXPECT_NE(granted.find("to=\"1002\""), std::string::npos) << granted;
    EXPECT_NE(granted.find("http://relay.example/view.html?host="), std::string::npos) << granted;
    EXPECT_NE(granted.find("&amp;port=5901&amp;"), std::string::npos) << granted;
    // The list is public: it keeps the grant without the screen's password,
    // which the attendee given control reads whole from the site.
    EXPECT_EQ(granted.find("v%26w"), std::string::npos) << granted;
    EXPECT_NE(granted.find("&amp;pwd=\""), std::string::npos) << granted;
    // Read as the attendee's client: the address and user agent he joined with.
    UrlTransfer reader;
    ASSERT_TRUE(reader.Get(MakeScriptUrl(meeting->GetFolderURL(), "ncontrol",
                                         "evtdir=" + meeting->GetEventFolder() + "&from=1002"),
                           false));
    size_t size = 0;
    const char* data = reader.GetResponseData(size);
    const std::string whole = data ? std::string(data, size) : std::string();
    EXPECT_NE(whole.find("&pwd=v%26w"), std::string::npos) << whole;
    ASSERT_TRUE(viewer.Accept()) << viewer.error;

    // Cancel: the chooser again, and no grant.
    EXPECT_EQ(Asked([&] { FrameCommand(ID_SHARE_REMOTE_SELECT); }, {Row(-1)}),
              (std::vector<std::string>{"Ann|Bob & Co"}));
    EXPECT_EQ(Count(Events(meeting), "GrantControl"), 1);
    EXPECT_EQ(shared->GetRemoteUserId(), "1002");
}

// The main window closed while the screen is shared: the sharing frame ends
// first and its end reaches the meeting through the room's connection, which
// is still there (it had been freed before the frame's end was sent).
TEST_F(MainFrmSharingTest, TheMainWindowDestroyedWhileSharingSendsTheEndThroughALiveConnection)
{
    NMeetingInfoDlg* meeting = StartMeeting();
    ShareScreen();
    NSharedFrm* shared = frame->GetHostShareFrame();
    ASSERT_NE(shared, nullptr);
    FrameCommand(ID_SHARE_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return shared->IsCapturing(); }));
    const std::string eventFolder = EventFolder(meeting);
    const int ends = Count(Events(meeting), "EndScreenSharing");

    frame->Destroy();
    frame = nullptr;
    testsupport::PumpEvents();
    EventPostQueue::Get().WaitUntilIdle();
    EXPECT_EQ(Count(EventTypes(testsupport::ReadBytes(eventFolder + "/nevents.xml")), "EndScreenSharing"), ends + 1);
}

// A session file on the meeting's site: the frame comes up with the main
// window minimised, and the screen reaches that meeting until the frame ends.
TEST_F(MainFrmSharingTest, AJoinedSessionSharesIntoItsMeeting)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = OtherHostsMeeting();
    host.userIdOption = kOtherHost;
    testsupport::ErrorCapture errors;
    EXPECT_EQ(Open(SessionUrl(meeting)), "OK");
    NSharedFrm* joined = frame->GetJoinedShareFrame();
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->IsShown());
    EXPECT_EQ(joined->GetMeetingTitle(), "Joined Talk");
    EXPECT_EQ(frame->GetHostShareFrame(), nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return MainWindowHidden(); }));

    // A second session file while this one runs is not opened.
    {
        testsupport::CapturedLog log;
        EXPECT_EQ(Open(SessionUrl(meeting)), "ERROR");
    }
    EXPECT_EQ(frame->GetJoinedShareFrame(), joined);

    JoinedCommand(ID_SHARE_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !Movies(meeting).empty(); }));
    EXPECT_EQ(Count(Events(meeting), "StartScreenSharing"), 1);
    JoinedCommand(ID_SHARE_CLOSE);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetJoinedShareFrame() == nullptr; }));
    EXPECT_EQ(Count(Events(meeting), "EndScreenSharing"), 1);
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_TRUE(store_->HasGroup("/ShareFrame"));
    EXPECT_EQ(frame->GetSharingMode(), 0);
    EXPECT_TRUE(MainWindowHidden()) << "the end of a joined session leaves the main window as it is";
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
}

// Session files that are not opened: each reported, none leaving a frame.
TEST_F(MainFrmSharingTest, SessionFilesThatCannotBeJoinedLeaveNoFrame)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = OtherHostsMeeting();
    const std::string siteUrl = Narrow(meeting->GetFolderURL());
    // A session file on this computer, from the meeting's one with a change.
    const auto local = [&](const std::function<void(SessionFile&)>& change) {
        SessionFile file(Wide(temp.File("session.xml")), nullptr);
        SiteConnection connection;
        connection.SetSiteUrl(Wide(site.Url("")));
        SessionFile original(Wide(SessionUrl(meeting).substr(site.Url("").size())), &connection);
        EXPECT_TRUE(original.Load());
        file.version = original.version;
        file.meetingTitle = original.meetingTitle;
        file.meetingId = original.meetingId;
        file.meetingDir = original.meetingDir;
        file.sessionDir = original.sessionDir;
        file.frameDir = original.frameDir;
        file.uploadScript = original.uploadScript;
        file.eventScript = original.eventScript;
        change(file);
        EXPECT_TRUE(file.Save());
        return temp.File("session.xml");
    };
    struct Case {
        const char* name;
        std::string userId;
        std::function<std::string()> argument;
        std::deque<DialogAnswers::Answer> answers;
        bool failPreparation;
        const char* error;
    };
    const Case cases[] = {
        {"no user id", "", [&] { return SessionUrl(meeting); }, {}, false, "User ID is not set."},
        {"no such file", kOtherHost, [&] { return siteUrl + "/4711.xml"; }, {}, false,
         "Couldn't read session file.\nMake sure you are allowed to share screen in the session."},
        {"relay elsewhere", kOtherHost,
         [&] { return local([](SessionFile& file) { file.rcServer = "http://relay.example.org/rc"; }); }, {}, false,
         "Session file refused: it sends the screen or remote control to another site than 127.0.0.1."},
        {"meeting elsewhere than the file", kOtherHost,
         [&] {
             const std::string path = local([](SessionFile& file) {
                 file.meetingDir = "http://meetings.example.org/room1/nmeetings/mt1";
             });
             std::filesystem::copy_file(path, site.Path("room1/elsewhere.xml"),
                                        std::filesystem::copy_options::overwrite_existing);
             return site.Url("room1/elsewhere.xml");
         },
         {}, false, "Session file refused: it sends the screen or remote control to another site than 127.0.0.1."},
        {"newer version, Cancel", kOtherHost,
         [&] { return local([](SessionFile& file) { file.version = "2.0.32.0"; }); }, {Button(wxID_CANCEL)}, false,
         nullptr},
        {"frame not prepared", kOtherHost, [&] { return SessionUrl(meeting); }, {}, true, "Couldn't share screen."},
    };
    CountPreparations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.userIdOption = Wide(c.userId);
        failPreparation = c.failPreparation;
        const std::string argument = c.argument();
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs(c.answers);
        EXPECT_EQ(Open(argument), "ERROR");
        EXPECT_EQ(dialogs.Left(), 0u);
        EXPECT_EQ(Texts(errors), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(frame->GetJoinedShareFrame(), nullptr);
        EXPECT_FALSE(MainWindowHidden());
    }
    EXPECT_EQ(preparations, 1) << "only the last file came as far as the frame";

    // The same local file at the program's version is joined.
    host.userIdOption = kOtherHost;
    failPreparation = false;
    EXPECT_EQ(Open(local([](SessionFile&) {})), "OK");
    EXPECT_NE(frame->GetJoinedShareFrame(), nullptr);
}

// A session file on a site that answers 401 asks for the site's login until
// it is right (the question knows no "remember": nothing keeps the login
// beyond the run); Cancel joins nothing and reports nothing more. The login
// goes with the joined meeting's uploads and never into the log.
TEST_F(MainFrmSharingTest, ASessionFileOnAPasswordProtectedSiteAsksForTheLogin)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = OtherHostsMeeting();
    host.userIdOption = kOtherHost;
    ASSERT_TRUE(testsupport::WriteBytes(
        site.Path("room1/locked.php"),
        "<?php if (($_SERVER['PHP_AUTH_USER'] ?? '') !== 'ann' || ($_SERVER['PHP_AUTH_PW'] ?? '') !== 's3cret') {"
        " header('WWW-Authenticate: Basic realm=\"meeting\"'); http_response_code(401); echo 'locked'; exit; }"
        " header('Content-Type: text/xml'); readfile(__DIR__ . '/" +
            Narrow(meeting->GetFolder()) + "' . $_SERVER['PATH_INFO']);"));
    const std::string url = site.Url("room1/locked.php/") + kOtherHost + ".xml";
    // The login question answered with user and password (none: Cancel).
    const auto login = [&url](const char* user, const char* password) {
        return Button(user ? wxID_OK : wxID_CANCEL, [&url, user, password] {
            NLoginDlg* dialog = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (!dialog)
                    dialog = dynamic_cast<NLoginDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(Narrow(dialog->addressLabel->GetLabel()), url);
            EXPECT_FALSE(dialog->FindWindow(NLoginDlg::ID_REMEMBER)->IsShown());
            if (user) {
                dialog->user = user;
                dialog->password = password;
            }
        });
    };
    struct Case {
        const char* name;
        std::deque<DialogAnswers::Answer> answers;
        const char* response;
    };
    const Case cases[] = {
        {"cancelled", {login(nullptr, nullptr)}, "ERROR"},
        {"wrong, then right", {login("ann", "guess"), login("ann", "s3cret")}, "OK"},
    };
    CountPreparations();
    testsupport::ProgramLogFile log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs(c.answers);
        EXPECT_EQ(Open(url), c.response);
        EXPECT_EQ(dialogs.Left(), 0u);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        EXPECT_EQ(frame->GetJoinedShareFrame() != nullptr, std::string(c.response) == "OK");
    }
    EXPECT_EQ(preparedLogins, std::vector<std::string>{"ann:s3cret"});
    JoinedCommand(ID_SHARE_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetJoinedShareFrame() == nullptr; }));

    // The login serves that site again without a question, and no other
    // site: a meeting elsewhere gets the file's own login. (The frames are
    // not prepared: what they were given is what counts.)
    failPreparation = true;
    SessionFile elsewhere(Wide(temp.File("elsewhere.xml")), nullptr);
    elsewhere.meetingTitle = "Elsewhere";
    elsewhere.meetingDir = Wide("http://localhost:" + std::to_string(site.HttpPort()) + "/room1");
    elsewhere.uploadScript = "nuploadfile.php";
    elsewhere.eventScript = "npostevent.php";
    ASSERT_TRUE(elsewhere.Save());
    for (const std::string& argument : {url, temp.File("elsewhere.xml")}) {
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs({});
        EXPECT_EQ(Open(argument), "ERROR");
        EXPECT_TRUE(dialogs.asked.empty());
    }
    EXPECT_EQ(preparedLogins, (std::vector<std::string>{"ann:s3cret", "ann:s3cret", ":"}));
    EXPECT_EQ(log.Text().find("s3cret"), std::string::npos);
}

// A session file named by a link is read first; then the question names its
// meeting and the server the screen would go to, before anything is shared.
// No answers "ERROR" and joins nothing; a file that cannot be read, or one
// on another site than the rooms', is reported without a question.
TEST_F(MainFrmSharingTest, ALinksSessionFileAsksNamingItsMeetingAndServer)
{
    EnterRoom();
    NMeetingInfoDlg* meeting = OtherHostsMeeting();
    host.userIdOption = kOtherHost;
    CountPreparations();
    {
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs({});
        EXPECT_EQ(OpenLink(Narrow(meeting->GetFolderURL()) + "/4711.xml"), "ERROR");
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_EQ(Texts(errors), std::vector<std::string>{
                                     "Couldn't read session file.\nMake sure you are allowed to share screen in the "
                                     "session."});
    }
    {
        // The same server under another name is another site: nothing is
        // fetched from it and nothing asked.
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs({});
        std::string foreign = SessionUrl(meeting);
        foreign.replace(foreign.find("127.0.0.1"), 9, "localhost");
        EXPECT_EQ(OpenLink(foreign), "ERROR");
        EXPECT_TRUE(dialogs.asked.empty());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(Narrow(errors.errors[0]).find("not on localhost"), std::string::npos) << Narrow(errors.errors[0]);
        EXPECT_EQ(preparations, 0);
    }
    const std::string server = "127.0.0.1:" + std::to_string(site.HttpPort());
    for (int reply : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(reply == wxID_YES ? "allowed" : "refused");
        testsupport::ErrorCapture errors;
        DialogAnswers dialogs({Button(reply)});
        EXPECT_EQ(OpenLink(SessionUrl(meeting)), reply == wxID_YES ? "OK" : "ERROR");
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_NE(dialogs.asked[0].find("\"Joined Talk\""), std::string::npos) << dialogs.asked[0];
        EXPECT_NE(dialogs.asked[0].find(server), std::string::npos) << dialogs.asked[0];
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        EXPECT_EQ(preparations, reply == wxID_YES ? 1 : 0);
        EXPECT_EQ(frame->GetJoinedShareFrame() != nullptr, reply == wxID_YES);
    }
}

}  // namespace
