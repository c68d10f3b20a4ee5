// The host's own windows over his shared screen, from the real main window in
// a live meeting on the test site: the whole test display shared through
// x11vnc and Tessrel under openbox, another program's window beneath changing
// colour every second. A control's tool tip, the attendee list's and the
// meeting list's pop-up menus, the poll dialog, its live results, the
// question after them and Send File's file dialog open in turn; the meeting's
// movies, decoded by ffmpeg as they are stored, keep showing the colour
// changes and never a pixel of the program's windows.
#include "MainFrmSharingFixture.h"

#include <sstream>

#include <gtk/gtk.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/combobox.h>

#include "../sharing/engine/SwfScreen.h"
#include "features/NPollDlg.h"
#include "features/NPollResultsDlg.h"
#include "features/PollTestSupport.h"
#include "meeting/MeetingEventContent.h"
#include "platform/ScreenPixels.h"
#include "sharing/SharedFrm.h"
#include "sharing/engine/ScreenMask.h"
#include "support/WxGuiTest.h"

namespace {

// The program's mapped top-level windows by their widgets, with their screen rectangles.
using Windows = std::map<GtkWidget*, wxRect>;

constexpr uint32_t kFill = uint32_t(ScreenMask::kFill[0]) << 16 | uint32_t(ScreenMask::kFill[1]) << 8 | ScreenMask::kFill[2];
// The two colours the other program's window takes in turn.
constexpr uint32_t kRed = 0xc00000;
constexpr uint32_t kBlue = 0x0000c0;

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

// 'r' or 'b' for the other window's colours (JPEG may shift them a little), '?' else.
char BackdropColour(uint32_t rgb)
{
    return Near(rgb, kRed, 48) ? 'r' : Near(rgb, kBlue, 48) ? 'b' : '?';
}

uint32_t ScreenPixel(int x, int y)
{
    std::vector<uint8_t> rgb;
    if (!ReadScreenRgb(static_cast<Display*>(wxGetX11Display()), x, y, 1, 1, rgb) || rgb.size() < 3)
        return 0;
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// A window of another X client (python3's Tk) over the whole screen, below
// every other window, red and blue in turn every second.
bool StartTickingBackdrop(testsupport::ChildProcess& process, const wxSize& screen)
{
    static const char* const kScript =
        "import sys, tkinter as tk\n"
        "w, h = map(int, sys.argv[1:3])\n"
        "root = tk.Tk()\n"
        "root.overrideredirect(True)\n"
        "root.geometry('%dx%d+0+0' % (w, h))\n"
        "def tick(turn):\n"
        "    root.configure(bg=('#c00000', '#0000c0')[turn % 2])\n"
        "    root.lower()\n"
        "    root.after(1000, tick, turn + 1)\n"
        "tick(0)\n"
        "root.mainloop()\n";
    return process.Start(
        {"/usr/bin/python3", "-c", kScript, std::to_string(screen.GetWidth()), std::to_string(screen.GetHeight())});
}

// The screen the meeting's movies show: each movie of the frame folder
// decoded by ffmpeg once it is stored, in the order of the names the upload
// script gives. The meeting is recorded, so that no movie is deleted before
// it is read.
class StoredMovies {
public:
    explicit StoredMovies(std::string folder) : folder_(std::move(folder)) {}

    // Shows the movies stored since the last call, their bitmaps decoded by
    // one run of ffmpeg; false when one does not decode.
    bool Take()
    {
        std::vector<std::string> names;
        if (Exists(folder_))
            for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
                const std::string name = entry.path().filename().string();
                if (name[0] != '.' && entry.path().extension() == ".swf" && name > last_)
                    names.push_back(name);
            }
        std::sort(names.begin(), names.end());
        std::vector<std::pair<std::string, bool>> stored;
        for (const std::string& name : names)
            stored.emplace_back(testsupport::ReadBytes(folder_ + "/" + name), name.find('k') != std::string::npos);
        if (!names.empty())
            last_ = names.back();
        return screen.ShowAll(stored, [this] {
            ++count;
            if (onMovie)
                onMovie();
        });
    }

    // The pixel at (x, y); 0 where nothing came yet.
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
            return 0;
        return screen.pixels[size_t(y) * screen.width + x];
    }

    SwfScreen screen;
    size_t count = 0;
    std::function<void()> onMovie;  // after each movie shown

private:
    std::string folder_;
    std::string last_;
};

class MainFrmLeftOutTest : public MainFrmSharingFixture {
protected:
    void SetUp() override
    {
        MainFrmSharingFixture::SetUp();
        wxDisplaySize(&screen.x, &screen.y);
    }

    // A recorded meeting started (no audio input here: one notice says the
    // recording goes on without sound), its viewer shown,
    // and an attendee besides the host.
    NMeetingInfoDlg* StartMeetingWithAttendee()
    {
        EnterRoom();
        host.hasDeployment = true;
        host.deployment.canRecord = true;
        Menu(10085);  // always record
        NMeetingInfoDlg* meeting = AddMeeting("Left Out");
        {
            DialogAnswers answers({Button(wxID_OK)});
            Menu(10055);
            EXPECT_EQ(answers.Left(), 0u);
        }
        EXPECT_TRUE(frame->IsMeetingRunning());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }));
        AttendeeInfo card;
        card.fullName = "Ann";
        EXPECT_TRUE(AddAttendeeEvent(card).Send("", "1001", "Ann"));
        frame->DownloadAttendeeList();
        return meeting;
    }

    // Share Screen from the menu, the whole screen chosen and sharing
    // started; the main window, which the start minimises, shown again as
    // the host brings it back.
    void ShareWholeScreen()
    {
        Menu(10061, 1);
        testsupport::PumpEvents();
        shared = frame->GetHostShareFrame();
        ASSERT_NE(shared, nullptr);
        for (int id : {int(ID_SHARE_ENTIRE_SCREEN), int(ID_SHARE_START)}) {
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(shared);
            shared->GetEventHandler()->ProcessEvent(command);
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return shared->IsCapturing(); }));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->IsIconized(); }));
        frame->Iconize(false);
        frame->Raise();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame->IsIconized() && frame->IsShownOnScreen(); }));
    }

    // The program's mapped top-level windows but the sharing frame (whose
    // ring is meant to be seen), each with its screen rectangle, frames of
    // the window manager included.
    Windows OwnWindows() const
    {
        Windows windows;
        GList* all = gtk_window_list_toplevels();
        for (GList* item = all; item; item = item->next) {
            GtkWidget* widget = GTK_WIDGET(item->data);
            GdkWindow* window = gtk_widget_get_window(widget);
            if ((shared && widget == shared->GetHandle()) || !window || !gtk_widget_get_mapped(widget))
                continue;
            GdkRectangle r;
            gdk_window_get_frame_extents(window, &r);
            windows[widget] = wxRect(r.x, r.y, r.width, r.height);
        }
        g_list_free(all);
        return windows;
    }

    // Takes the movies as they come until done holds.
    bool WaitForMovies(const std::function<bool()>& done)
    {
        bool decoded = true;
        const bool held = testsupport::PumpUntil([&] {
            decoded = decoded && movies->Take();
            return !decoded || done();
        });
        EXPECT_TRUE(decoded) << "a movie did not decode";
        return held && decoded;
    }

    // A place of the other program's window that no window of ours nor the
    // pointer is near, which the screen and the movies both show in one of
    // its colours.
    bool ChooseProbe()
    {
        std::vector<wxRect> near;
        for (const auto& [widget, r] : OwnWindows())
            near.push_back(wxRect(r).Inflate(24));
        near.push_back(wxRect(pointer, wxSize(1, 1)).Inflate(48));
        for (int y = 40; y < screen.y - 40; y += 40)
            for (int x = 40; x < screen.x - 40; x += 40)
                if (std::none_of(near.begin(), near.end(), [&](const wxRect& r) { return r.Contains(x, y); }) &&
                    BackdropColour(ScreenPixel(x, y)) != '?' && BackdropColour(movies->At(x, y)) != '?') {
                    probe = wxPoint(x, y);
                    shownColour = BackdropColour(movies->At(x, y));
                    return true;
                }
        return false;
    }

    // Whether (x, y) lies within a JPEG block's width of the edge of a place
    // a window of ours is or was: there the fill and the colours beside it
    // blend, and a block left from an earlier movie may blend them still.
    bool NearAnEdge(int x, int y) const
    {
        for (const wxRect& r : watched)
            if (wxRect(r).Inflate(8).Contains(x, y) && !wxRect(r).Deflate(8).Contains(x, y))
                return true;
        return false;
    }

    // Checks a movie just shown: the other window's colour changes counted at
    // the probe, and wherever a window of ours is or was since the step
    // began, only the fill or the other window's colours (the pointer's
    // square aside, which the server paints, and the edges).
    void CheckMovie()
    {
        const char colour = BackdropColour(movies->At(probe.x, probe.y));
        if (colour != '?' && colour != shownColour) {
            shownColour = colour;
            ++changes;
        }
        for (const auto& [widget, r] : OwnWindows())
            if (std::find(watched.begin(), watched.end(), r) == watched.end())
                watched.push_back(r);
        const wxRect whole(wxPoint(), screen);
        for (const wxRect& r : watched) {
            const wxRect inner = wxRect(r).Intersect(whole);
            for (int y = inner.y; y <= inner.GetBottom() && leaked.empty(); y += 2)
                for (int x = inner.x; x <= inner.GetRight(); x += 2) {
                    const uint32_t shown = movies->At(x, y);
                    if (Near(shown, kFill, 24) || BackdropColour(shown) != '?' ||
                        (std::abs(x - pointer.x) < 32 && std::abs(y - pointer.y) < 32) || NearAnEdge(x, y))
                        continue;
                    std::ostringstream text;
                    text << "movie " << movies->count << " at " << x << "," << y << ": " << std::hex << shown;
                    leaked = text.str();
                    break;
                }
        }
    }

    // Runs while a window of ours opens for what (one not mapped in before):
    // waits until it is on screen, then until the movies have shown the
    // other window change colour twice, and notes what the movies leaked.
    void WhileOpen(const std::string& what, const Windows& before)
    {
        SCOPED_TRACE(what);
        opened.push_back(what);
        const auto newWindow = [&] {
            for (const auto& [widget, r] : OwnWindows())
                if (!before.count(widget))
                    return true;
            return false;
        };
        if (!testsupport::PumpUntil(newWindow)) {
            ADD_FAILURE() << "the window never opened";
            return;
        }
        ASSERT_TRUE(WaitForMovies([&] { return ChooseProbe(); })) << "no place shows the window beneath";
        const int from = changes;
        EXPECT_TRUE(WaitForMovies([&] { return changes >= from + 2; }))
            << "the window beneath changed colour " << changes - from << " times in the movies";
        EXPECT_TRUE(leaked.empty()) << leaked;
        leaked.clear();
    }

    // Once the windows a step opened have gone, their places show the screen
    // again wherever no window of ours is left.
    void ExpectPlacesShownAgain()
    {
        Windows open;
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                open = OwnWindows();
                return open.size() == steady;
            }))
            << "a window did not close";
        const auto shownAgain = [&] {
            for (const wxRect& r : watched)
                for (int y = std::max(r.y, 0); y < std::min(r.GetBottom() + 1, screen.y); y += 4)
                    for (int x = std::max(r.x, 0); x < std::min(r.GetRight() + 1, screen.x); x += 4)
                        if (Near(movies->At(x, y), kFill, 24) &&
                            std::none_of(open.begin(), open.end(),
                                         [&](const auto& window) { return window.second.Contains(x, y); }))
                            return false;
            return true;
        };
        EXPECT_TRUE(WaitForMovies(shownAgain));
        EXPECT_TRUE(leaked.empty()) << leaked;
        leaked.clear();
        watched.clear();
    }

    void Pointer(const wxPoint& at)
    {
        pointer = at;
        ASSERT_EQ(testsupport::RunCommand({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y)}), 0);
    }

    // The page of the main window's notebook that holds the control of the id, shown.
    wxListCtrl* ShowList(int listId)
    {
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(listId));
        wxWindow* page = list ? list->GetParent() : nullptr;
        auto* book = page ? dynamic_cast<wxBookCtrlBase*>(page->GetParent()) : nullptr;
        if (!book)
            return nullptr;
        // The attendee list's page is not among the tabs: its menu comes up
        // from the list all the same.
        const int index = book->FindPage(page);
        if (index != wxNOT_FOUND) {
            book->SetSelection(index);
            testsupport::PumpUntil([&] { return list->IsShownOnScreen(); });
        }
        return list;
    }

    // The row's pop-up menu as a right-click on it brings it up, closed with
    // Escape once checked.
    void RightClick(wxListCtrl* list, long row, const std::string& what)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_GE(row, 0);
        const auto before = OwnWindows();
        wxTheApp->CallAfter([this, what, before] {
            WhileOpen(what, before);
            testsupport::RunCommand({"xdotool", "key", "Escape"});
        });
        wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, list->GetId());
        click.SetEventObject(list);
        click.SetIndex(row);
        click.SetPoint(wxPoint(40, 12));
        list->GetEventHandler()->ProcessEvent(click);
    }

    wxSize screen;
    NSharedFrm* shared = nullptr;
    std::unique_ptr<StoredMovies> movies;
    wxPoint pointer;
    wxPoint probe;
    char shownColour = '?';
    int changes = 0;               // of the other window's colour at the probe
    std::vector<wxRect> watched;   // where windows of ours were since the step began
    std::string leaked;            // the first pixel of ours a movie showed
    std::vector<std::string> opened;
    size_t steady = 0;             // how many windows of ours stay open: the main window, the toolbar
};

// The dialogs of a step run on screen: each, once shown, is checked and then
// closed as the host would close it; close is given the windows of ours that
// were on screen before the dialog.
class CloseOnceChecked : public wxModalDialogHook {
public:
    CloseOnceChecked(std::function<Windows()> windows, std::function<void(wxDialog*, const Windows&)> close)
        : windows_(std::move(windows)), close_(std::move(close))
    {
        Register();
    }
    ~CloseOnceChecked() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        // A toolkit dialog comes here twice: as itself and as the dialog it runs.
        if (std::find(open_.begin(), open_.end(), dialog) == open_.end()) {
            open_.push_back(dialog);
            wxTheApp->CallAfter([this, dialog, before = windows_()] { close_(dialog, before); });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { open_.erase(std::remove(open_.begin(), open_.end(), dialog), open_.end()); }

private:
    std::function<Windows()> windows_;
    std::function<void(wxDialog*, const Windows&)> close_;
    std::vector<wxDialog*> open_;
    testsupport::LetDialogsRun run_;
};

TEST_F(MainFrmLeftOutTest, TheHostsWindowsNeverReachTheMoviesWhileTheScreenBeneathKeepsFlowing)
{
    testsupport::ChildProcess backdrop;
    ASSERT_TRUE(StartTickingBackdrop(backdrop, screen));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return BackdropColour(ScreenPixel(screen.x / 2, screen.y / 2)) != '?'; }));
    NMeetingInfoDlg* meeting = StartMeetingWithAttendee();
    ASSERT_TRUE(frame->IsMeetingRunning());
    long annRow = -1;
    ASSERT_NE(frame->FindAttendee("1001", &annRow), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShareWholeScreen());
    Pointer(wxPoint(screen.x - 30, screen.y - 30));
    movies = std::make_unique<StoredMovies>(EventFolder(meeting) + "/nframes");
    movies->onMovie = [this] { CheckMovie(); };
    ASSERT_TRUE(WaitForMovies([&] { return ChooseProbe(); })) << movies->count << " movies";
    steady = OwnWindows().size();
    // The main window itself is left out from the first.
    EXPECT_TRUE(WaitForMovies([&] { return changes >= 1; }));
    EXPECT_TRUE(leaked.empty()) << leaked;
    leaked.clear();
    watched.clear();
    testsupport::ErrorCapture errors;

    {
        auto* info = frame->FindWindow(10077);  // the information button, with its tip
        ASSERT_NE(info, nullptr);
        const wxRect button = info->GetScreenRect();
        const auto before = OwnWindows();
        const wxPoint centre(button.x + button.width / 2, button.y + button.height / 2);
        Pointer(centre - wxPoint(3, 0));
        Pointer(centre);
        WhileOpen("the information button's tool tip", before);
        Pointer(wxPoint(screen.x - 30, screen.y - 30));
        ExpectPlacesShownAgain();
    }

    RightClick(ShowList(10100), annRow, "the attendee list's pop-up menu");
    ExpectPlacesShownAgain();

    RightClick(ShowList(10098), 0, "the meeting list's pop-up menu");
    ExpectPlacesShownAgain();

    std::vector<std::string> asked;
    {
        CloseOnceChecked close([this] { return OwnWindows(); }, [&](wxDialog* dialog, const Windows& before) {
            if (auto* editor = dynamic_cast<NPollDlg*>(dialog)) {
                WhileOpen("the poll dialog", before);
                editor->questionText->ChangeValue("Lunch today?");
                for (size_t i = 0; i < editor->rows.size(); ++i)
                    editor->rows[i].answer->SetValue(i < 2 ? (i ? "Soup" : "Pizza") : "");
                polltest::Select(editor->rows[0].radio);
                polltest::Click(editor->pollButton, wxEVT_BUTTON);
            } else if (dynamic_cast<NPollResultsDlg*>(dialog)) {
                WhileOpen("the poll's live results", before);
                dialog->EndModal(wxID_OK);
            } else if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
                asked.push_back(Narrow(box->GetMessage()));
                WhileOpen("the question after the poll", before);
                gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_NO);
            } else {
                ADD_FAILURE() << "unexpected dialog: " << Narrow(dialog->GetTitle());
                dialog->EndModal(wxID_CANCEL);
            }
        });
        Menu(10075);  // Polling/Quiz
    }
    EXPECT_EQ(asked, std::vector<std::string>{"Do you want to show the polling/quiz results to the attendees?"});
    ExpectPlacesShownAgain();

    {
        CloseOnceChecked close([this] { return OwnWindows(); }, [&](wxDialog* dialog, const Windows& before) {
            EXPECT_NE(dynamic_cast<wxFileDialog*>(dialog), nullptr) << Narrow(dialog->GetTitle());
            // The chooser first fills this small screen; the host makes it
            // smaller, so that the screen beneath shows beside it.
            auto* chooser = GTK_WINDOW(dialog->GetHandle());
            testsupport::PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser)); });
            gtk_window_resize(chooser, 560, 400);
            gtk_window_move(chooser, 60, 60);
            WhileOpen("Send File's file dialog", before);
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
        });
        Menu(10030);  // Send File
    }
    ExpectPlacesShownAgain();

    EXPECT_EQ(opened, (std::vector<std::string>{"the information button's tool tip", "the attendee list's pop-up menu",
                                                "the meeting list's pop-up menu", "the poll dialog",
                                                "the poll's live results", "the question after the poll",
                                                "Send File's file dialog"}));
    movies->onMovie = nullptr;
    EXPECT_TRUE(shared->IsCapturing());
    EXPECT_EQ(shared->Controls().errorCode.load(), 0);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    backdrop.Stop();
}

}  // namespace
