// Every window of the program opened once, as a user opens it, on a display of
// its own (1280x800, or 2560x1600 at GDK_SCALE=2 or at twice the text size) in
// the language the run is given: no GTK warning on the way, each window whole on the screen, Escape
// answering Cancel, and a picture of each window and page kept in
// <build>/screenshots/<language>-<scale>x/.
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/statbmp.h>
#include <wx/radiobut.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "app/UiLanguage.h"
#include "support/GtkComplaints.h"
#include "audio/NMikeCheckDlg.h"
#include "features/InviteDlg.h"
#include "features/NPollDlg.h"
#include "features/NPollResultsDlg.h"
#include "features/NQuestionDlg.h"
#include "mainframe/MainFrameHost.h"
#include "mainframe/MainFrm.h"
#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/ThumbnailGrid.h"
#include "meeting/MeetingDialogHost.h"
#include "meeting/MeetingHost.h"
#include "meeting/NEditEventDlg.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PresentationItem.h"
#include "net/UrlTransfer.h"
#include "options/AboutDlg.h"
#include "options/NNetworkDlg.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"
#include "options/SplashDlg.h"
#include "options/TipDlg.h"
#include "options/HtmWindow.h"
#include "platform/NotebookTabs.h"
#include "platform/SettingsStore.h"
#include "platform/TextFieldHeight.h"
#include "room/NBackgroundDlg.h"
#include "room/NDeleteRoomDlg.h"
#include "room/NLoginDlg.h"
#include "room/NNewTemplateDlg.h"
#include "room/NRoomCheckDlg.h"
#include "room/NRoomDlg.h"
#include "room/NSiteProfileWiz.h"
#include "sharing/ShareMsgDlg.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "support/WxGuiTest.h"
#include "support/WxTestEnvironment.h"
#include "util/DialogKeys.h"
#include "util/Log.h"
#include "util/MessageBox.h"

using namespace testsupport;

namespace {

// What the run is given through its environment: the program's language
// setting ("English", "German"), the desktop's scale (1 or 2) and its text
// size (1 or 2: 100 % or 200 %, GDK_DPI_SCALE).
struct TourRun {
    std::string language = "English";
    int scale = 1;
    int text = 1;

    static TourRun FromEnvironment()
    {
        TourRun run;
        if (const char* language = std::getenv("QUORVEX_TOUR_LANGUAGE"))
            run.language = language;
        if (const char* scale = std::getenv("QUORVEX_TOUR_SCALE"))
            run.scale = std::atoi(scale) == 2 ? 2 : 1;
        if (const char* text = std::getenv("QUORVEX_TOUR_TEXT"))
            run.text = std::atoi(text) == 2 ? 2 : 1;
        return run;
    }
    std::string Folder() const
    {
        return language + "-" + std::to_string(scale) + "x" + (text == 2 ? "-text2x" : "");
    }
};

const TourRun& Run()
{
    static const TourRun run = TourRun::FromEnvironment();
    return run;
}

using testsupport::GtkComplaints;

void WatchGtk()
{
    testsupport::WatchGtkComplaints();
}

// As the program's application: F1 in a dialog presses its Help button, a
// dialog coming up gets its text fields as high as their text.
class TourApp : public wxApp {
public:
    bool OnInit() override
    {
        // The program reads its pictures (backgrounds among them) as JPEG, PNG and GIF.
        wxInitAllImageHandlers();
        return true;
    }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CHAR_HOOK && HandleDialogKey(static_cast<wxKeyEvent&>(event)))
            return Event_Processed;
        if (event.GetEventType() == wxEVT_INIT_DIALOG)
            FitTextFields(static_cast<wxWindow*>(event.GetEventObject()));
        return Event_Skip;
    }
};

// The display, the toolkit, the settings store and the language of the run.
class TourEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string screen = Run().scale == 2 || Run().text == 2 ? "2560x1600x24" : "1280x800x24";
        ASSERT_TRUE(display_.Start(screen, true)) << display_.Error();
        env_.Set("DISPLAY", display_.Name());
        env_.Set("GDK_BACKEND", "x11");
        env_.Set("GDK_SCALE", std::to_string(Run().scale));
        env_.Set("GDK_DPI_SCALE", std::to_string(Run().text));
        env_.Set("XDG_CONFIG_HOME", temp_.File("config"));
        env_.Set("XDG_DATA_HOME", temp_.File("data"));
        env_.Set("XDG_CACHE_HOME", temp_.File("cache"));
        WatchGtk();
        static char name[] = "quorvex-tour";
        StartWxGui(new TourApp, name);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(RuntimeDir())));
        store_ = SettingsStore::Open("dravo", "Olvessa");
        wxConfigBase::Set(store_.get());
        UrlTransfer::GlobalInit("quorvex-test");
        if (Run().language != "English") {
            ASSERT_TRUE(language_.Select(wxString::FromUTF8(RuntimeDir() + "/locale"), "dravo",
                                         wxString::FromUTF8(Run().language), ""));
        }
    }

    void TearDown() override
    {
        UrlTransfer::GlobalCleanup();
        wxConfigBase::Set(nullptr);
        store_.reset();
        wxEntryCleanup();
        display_.Stop();
    }

private:
    TempDir temp_;
    EnvGuard env_;
    VirtualDisplay display_;
    std::unique_ptr<SettingsStore> store_;
    UiLanguage language_;
};

const bool registered = (::testing::AddGlobalTestEnvironment(new TourEnvironment), true);

// The main window's questions to the application, answered as a first start would.
class TourFrameHost : public MainFrameHost {
public:
    wxString GetDisplayName() const override { return "Dravo"; }
    VersionNumber GetVersion() const override { return VersionNumber(2, 0, 31, 0); }
    wxString GetResponseFile() const override { return wxString(); }
    wxString GetUserIDOption() const override { return wxString(); }
    const DeploymentSwitches* GetDeployment() const override { return nullptr; }
    wxString GetLanguageName() const override { return wxString::FromUTF8(Run().language); }
    wxString GetUserLanguageFile() const override { return wxString(); }
    wxArrayString ListInstalledLanguages() const override
    {
        wxArrayString languages;
        languages.Add("German");
        return languages;
    }
    void MainFrameDestroyed(NMainFrm*) override {}
};

// What the tour saw of one message box.
struct SeenMessage {
    std::string title;
    std::string text;
    long style;
};

// Runs pending events until the window is on the screen and has painted.
void Settle(wxWindow* window)
{
    PumpUntil([window] { return window->IsShownOnScreen(); });
    for (int round = 0; round < 10; ++round) {
        wxTheApp->Yield(true);
        PumpEvents();
        wxMilliSleep(10);
    }
}

// No control of the window's shown pages is cut off: each lies inside its
// parent, what shows a text or a list of choices (and a notebook, which
// shows a page) is at least as wide and as high as it asks to be, a text
// field as high as its text, no text
// lies under another control, and each column of a report list is as wide as
// its longest entry and its header.
void ExpectNothingCut(wxWindow* window, const std::string& name)
{
    const auto sized = [](wxWindow* w) {
        return dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) ||
               dynamic_cast<wxRadioButton*>(w) || dynamic_cast<wxChoice*>(w) || dynamic_cast<wxComboBox*>(w) ||
               dynamic_cast<wxBookCtrlBase*>(w);
    };
    std::function<void(wxWindow*)> look = [&](wxWindow* parent) {
        const wxRect inside(wxPoint(0, 0), parent->GetClientSize());
        const bool scrolled = dynamic_cast<wxScrolledWindow*>(parent) || dynamic_cast<wxScrolledCanvas*>(parent);
        auto* book = dynamic_cast<wxBookCtrlBase*>(parent);
        for (wxWindow* child : parent->GetChildren()) {
            // Only a notebook's page in front shows; the frame's bars lie
            // outside its client area; an empty text shows nothing.
            if (child->IsTopLevel() || !child->IsShown() || (book && child != book->GetCurrentPage()) ||
                dynamic_cast<wxStatusBar*>(child) || dynamic_cast<wxToolBar*>(child) ||
                (dynamic_cast<wxStaticText*>(child) && child->GetLabel().empty()))
                continue;
            const std::string what = name + ": " + wxString(child->GetClassInfo()->GetClassName()).utf8_string() +
                                     " \"" + child->GetLabel().utf8_string() + "\"";
            const wxRect rect = child->GetRect();
            if (dynamic_cast<wxControl*>(child) && !dynamic_cast<wxStaticBitmap*>(child) && !scrolled && !book) {
                EXPECT_TRUE(inside.Contains(rect)) << what << " at " << rect.x << "," << rect.y << " " << rect.width
                                                   << "x" << rect.height << " leaves its parent " << inside.width
                                                   << "x" << inside.height;
            }
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && !scrolled && !book) {
                for (wxWindow* other : parent->GetChildren()) {
                    if (other == child || !other->IsShown() || other->IsTopLevel() ||
                        dynamic_cast<wxStaticBox*>(other) || dynamic_cast<wxStatusBar*>(other) ||
                        dynamic_cast<wxToolBar*>(other))
                        continue;
                    EXPECT_FALSE(rect.Intersects(other->GetRect()))
                        << what << " lies under " << wxString(other->GetClassInfo()->GetClassName()).utf8_string()
                        << " \"" << other->GetLabel().utf8_string() << "\"";
                }
            }
            if (sized(child)) {
                const wxSize needed = child->GetBestSize();
                EXPECT_GE(rect.width, needed.x) << what << " is " << rect.width << " wide, it needs " << needed.x;
                EXPECT_GE(rect.height, needed.y) << what << " is " << rect.height << " high, it needs " << needed.y;
            }
            // A text field's own asked height can be too low for its text
            // (GTK at a larger text size): a line and the entry's border high,
            // two lines for a multi-line field the user writes in, and two
            // digits wide inside the entry's padding and border.
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                const int lines = field->IsMultiLine() && !field->HasFlag(wxTE_READONLY) ? 2 : 1;
                const int high = lines * field->GetCharHeight() + 2;
                EXPECT_GE(rect.height, high) << what << " is " << rect.height << " high, its text needs " << high;
                if (!field->IsMultiLine()) {
                    GtkStyleContext* style = gtk_widget_get_style_context(field->GetHandle());
                    GtkBorder padding, border;
                    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
                    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
                    const int wide = field->GetTextExtent("00").x + padding.left + padding.right + border.left +
                                     border.right;
                    EXPECT_GE(rect.width, wide) << what << " is " << rect.width << " wide, two digits need " << wide;
                }
            }
            if (auto* list = dynamic_cast<wxListCtrl*>(child); list && list->InReportView()) {
                for (int column = 0; column < list->GetColumnCount(); ++column) {
                    wxListItem header;
                    header.SetMask(wxLIST_MASK_TEXT);
                    list->GetColumn(column, header);
                    const int width = list->GetColumnWidth(column);
                    for (long row = -1; row < list->GetItemCount(); ++row) {
                        const wxString text = row < 0 ? header.GetText() : list->GetItemText(row, column);
                        EXPECT_GE(width, list->GetTextExtent(text).x)
                            << what << ": column " << column << " cuts \"" << text.utf8_string() << "\"";
                    }
                }
                continue;
            }
            look(child);
        }
    };
    look(window);
}

// The most a dialog's border may leave under its lowest control.
constexpr int kMostEmptyUnderControls = 24;

// The window lies wholly on the screen (the work area of its display), is
// not smaller than its content asks, ends with its controls and shows every
// tab of its notebooks.
void ExpectOnScreen(wxWindow* window, const std::string& name)
{
    const wxRect screen = wxDisplay(window).GetClientArea();
    const wxRect rect = window->GetScreenRect();
    EXPECT_TRUE(screen.Contains(rect)) << name << " at " << rect.x << "," << rect.y << " " << rect.width << "x"
                                       << rect.height << " leaves the screen " << screen.width << "x"
                                       << screen.height;
    if (wxSizer* sizer = window->GetSizer()) {
        const wxSize needed = sizer->GetMinSize();
        const wxSize client = window->GetClientSize();
        EXPECT_TRUE(client.x >= needed.x && client.y >= needed.y)
            << name << " is " << client.x << "x" << client.y << ", its content needs " << needed.x << "x" << needed.y;
    }
    // A dialog ends with its lowest control: no empty area under its buttons
    // (a wizard keeps the size of its largest page).
    if (dynamic_cast<wxDialog*>(window) && !dynamic_cast<wxWizard*>(window)) {
        int bottom = 0;
        for (wxWindow* child : window->GetChildren())
            if (child->IsShown() && !child->IsTopLevel())
                bottom = std::max(bottom, child->GetRect().GetBottom() + 1);
        const int empty = window->GetClientSize().y - bottom;
        EXPECT_LE(empty, window->FromDIP(kMostEmptyUnderControls))
            << name << ": " << empty << " empty pixels under its lowest control";
    }
    std::function<void(wxWindow*)> tabs = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* book = dynamic_cast<wxNotebook*>(child)) {
                EXPECT_TRUE(AreAllTabsShown(book)) << name << ": tabs hidden behind arrows";
            }
            if (!child->IsTopLevel())
                tabs(child);
        }
    };
    tabs(window);
    ExpectNothingCut(window, name);
}

// Keeps a picture of the window (physical pixels) as <name>.png.
void Keep(wxWindow* window, const std::string& name)
{
    Settle(window);
    const double scale = window->GetContentScaleFactor();
    wxRect rect = window->GetScreenRect();
    rect = wxRect(int(rect.x * scale), int(rect.y * scale), int(rect.width * scale), int(rect.height * scale));
    const wxRect shown = rect.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize() * scale));
    if (shown.IsEmpty())
        return;
    SaveScreenArea(Run().Folder(), name,
                   std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                       std::to_string(shown.x) + "+" + std::to_string(shown.y));
}

// Each page of every notebook in the window, one picture per page.
void KeepPages(wxWindow* window, const std::string& name)
{
    std::vector<wxBookCtrlBase*> books;
    std::function<void(wxWindow*)> find = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* book = dynamic_cast<wxBookCtrlBase*>(child))
                books.push_back(book);
            if (!child->IsTopLevel())
                find(child);
        }
    };
    find(window);
    Keep(window, name);
    for (size_t b = 0; b < books.size(); ++b) {
        for (size_t page = 1; page < books[b]->GetPageCount(); ++page) {
            books[b]->SetSelection(page);
            Settle(window);
            ExpectNothingCut(window, name + " page " + std::to_string(page + 1));
            Keep(window, name + "-" + std::to_string(b + 1) + "." + std::to_string(page + 1));
        }
        books[b]->SetSelection(0);
    }
}

// Each later page of a wizard (the first is already kept), then back to the first.
void KeepWizardPages(wxWizard* wizard, const std::string& name)
{
    wxWizardPage* first = wizard->GetCurrentPage();
    int number = 1;
    for (wxWizardPage* page = first ? first->GetNext() : nullptr; page; page = page->GetNext()) {
        // A page that refuses to go on would leave the earlier page in the picture.
        if (!wizard->ShowPage(page)) {
            ADD_FAILURE() << name << ": page " << number << " does not go on";
            break;
        }
        ExpectOnScreen(wizard, name);
        Keep(wizard, name + "-" + std::to_string(++number));
    }
    wizard->ShowPage(first, false);
}

// Presses Escape in the dialog as the keyboard would send it.
void PressEscape(wxDialog* dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    wxWindow* target = wxWindow::FindFocus();
    if (!target || wxGetTopLevelParent(target) != dialog)
        target = dialog;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}

constexpr int kNotClosed = -4242;

// Every modal dialog that comes while it lives: our dialogs are shown for
// real, pictured page by page, checked and closed with Escape; message boxes
// are recorded and answered with their Escape answer.
class DialogTour : public wxModalDialogHook {
public:
    explicit DialogTour(std::string name) : name_(std::move(name)) { Register(); }
    ~DialogTour() override { Unregister(); }

    std::vector<std::string> dialogs;
    std::vector<SeenMessage> messages;
    std::vector<int> answers;
    // Run on the shown dialog before it is pictured (to fill it as a user would).
    std::function<void(wxDialog*)> prepare;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back({box->GetTitle().utf8_string(), box->GetMessage().utf8_string(), box->GetMessageDialogStyle()});
            const long style = box->GetMessageDialogStyle();
            return (style & wxCANCEL) ? wxID_CANCEL : (style & wxYES_NO) ? wxID_NO : wxID_OK;
        }
        const std::string name = dialogs.empty() ? name_ : name_ + "-" + std::to_string(dialogs.size() + 1);
        dialogs.push_back(dialog->GetTitle().utf8_string());
        dialog->CallAfter([this, dialog, name] {
            Settle(dialog);
            if (prepare)
                prepare(dialog);
            ExpectOnScreen(dialog, name);
            KeepPages(dialog, name);
            if (auto* wizard = dynamic_cast<wxWizard*>(dialog))
                KeepWizardPages(wizard, name);
            PressEscape(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << name << ": Escape does not close \"" << dialog->GetTitle().utf8_string() << "\"";
                dialog->EndModal(kNotClosed);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (!dynamic_cast<wxMessageDialog*>(dialog))
            answers.push_back(dialog->GetReturnCode());
    }

private:
    std::string name_;
};

// Each test starts with nothing of GTK's complaints and ends without one.
class WindowTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registered);
        GtkComplaints().clear();
        SetMainFrameHost(&frameHost_);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpEvents();
        for (const std::string& complaint : GtkComplaints())
            ADD_FAILURE() << complaint;
        SetMainFrameHost(nullptr);
    }
    NMainFrm* Frame()
    {
        if (!frame) {
            frame = new NMainFrm(nullptr, wxID_ANY, "Dravo");
            frame->Show();
            Settle(frame);
        }
        return frame;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(event);
    }
    // Opens the dialog modally under the tour; the dialogs the tour saw.
    // Message boxes that come on the way are answered as by Escape.
    static std::vector<std::string> Open(const std::string& name, wxDialog* dialog,
                                         std::function<void(wxDialog*)> prepare = {})
    {
        DialogTour tour(name);
        tour.prepare = std::move(prepare);
        dialog->ShowModal();
        EXPECT_EQ(tour.answers, std::vector<int>{wxID_CANCEL}) << name << ": " << ::testing::PrintToString(tour.dialogs);
        return tour.dialogs;
    }

    wxWeakRef<NMainFrm> frame;

private:
    TourFrameHost frameHost_;
};

}  // namespace

// A page's line that tells what to do while its list is empty: shown.
bool ShowsEmptyListHint(wxWindow* page)
{
    for (wxWindow* child : page->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (text && text->IsShown() && text->GetLabel().Contains("\n"))
            return true;
    }
    return false;
}

TEST_F(WindowTour, MainWindowPages)
{
    NMainFrm* main = Frame();
    ExpectOnScreen(main, "main");
    // Without a room, the Meetings, Registrations and Reports pages say what to do.
    auto* book = dynamic_cast<wxNotebook*>(main->FindWindow(mainframe_ids::ID_NOTEBOOK));
    ASSERT_NE(book, nullptr);
    for (int id : {mainframe_ids::ID_MEETINGS_PAGE, mainframe_ids::ID_REGISTRATIONS_PAGE,
                   mainframe_ids::ID_REPORTS_PAGE}) {
        wxWindow* page = main->FindWindow(id);
        ASSERT_NE(page, nullptr);
        book->SetSelection(book->FindPage(page));
        Settle(main);
        EXPECT_TRUE(ShowsEmptyListHint(page)) << id;
    }
    book->SetSelection(0);
    KeepPages(main, "main");

    // A recorded meeting's row, as the list shows it in the run's language:
    // its columns follow the list's size and cut nothing.
    auto* meetings = dynamic_cast<wxListCtrl*>(main->FindWindow(mainframe_ids::ID_MEETINGS_LIST));
    ASSERT_NE(meetings, nullptr);
    const long row = meetings->InsertItem(0, "My Meeting Recording");
    meetings->SetItem(row, 1, wxDateTime(15, wxDateTime::Dec, 2026, 15, 0).Format("%x %H:%M"));
    meetings->SetItem(row, 2, _("recorded"));
    main->SetSize(main->GetSize() + wxSize(16, 0));
    Settle(main);
    ExpectNothingCut(main, "main with a meeting");
    Keep(main, "main-meetings");
    meetings->DeleteAllItems();
}

// A deck of eight slides in the Presentations page, as pictures and as rows.
TEST_F(WindowTour, SlidesView)
{
    NMainFrm* main = Frame();
    auto* choice = dynamic_cast<PresentationChoice*>(main->FindWindow(mainframe_ids::ID_PRESENTATION_CHOICE));
    auto* grid = dynamic_cast<ThumbnailGrid*>(main->FindWindow(mainframe_ids::ID_SLIDES_GRID));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(grid, nullptr);
    auto* deck = new PresentationItem;
    deck->origin = kRoomPresentation;
    deck->presentationName = "Quarterly review";
    // Enough slides for two rows however wide the window is.
    constexpr int kSlides = 24;
    for (int i = 0; i < kSlides; ++i) {
        wxBitmap thumbnail(kThumbnailWidth, kThumbnailHeight);
        {
            wxMemoryDC dc(thumbnail);
            dc.SetBackground(wxBrush(wxColour(40 + 25 * i, 90, 200 - 20 * i)));
            dc.Clear();
            dc.SetTextForeground(*wxWHITE);
            dc.DrawText(wxString::Format("%d", i + 1), 8, 8);
        }
        deck->thumbnails.Add(thumbnail);
        deck->titles.Add(i == kSlides - 1 ? wxString("A closing slide with a title far too long for its picture")
                                : wxString::Format("Topic %d", i + 1));
    }
    choice->SetSelection(choice->AddPresentation(deck->presentationName, deck));
    wxCommandEvent chosen(wxEVT_CHOICE, mainframe_ids::ID_PRESENTATION_CHOICE);
    main->ProcessWindowEvent(chosen);
    auto* book = dynamic_cast<wxNotebook*>(main->FindWindow(mainframe_ids::ID_NOTEBOOK));
    ASSERT_NE(book, nullptr);
    book->SetSelection(book->FindPage(main->FindWindow(mainframe_ids::ID_PRESENTATIONS_PAGE)));
    grid->SetFocus();
    grid->Select(1);
    Keep(main, "slides-icons");
    // Each label lies under its own picture.
    for (long item = 0; item < grid->GetItemCount(); ++item) {
        const wxRect picture = grid->GetPictureRect(item);
        const wxRect label = grid->GetLabelRect(item);
        EXPECT_LE(std::abs(label.x + label.width / 2 - (picture.x + picture.width / 2)), 1) << item;
        EXPECT_GT(label.y, picture.GetBottom()) << item;
    }
    // Keys and a click for real: the arrows move the selection, the click
    // selects the picture under it.
    main->Raise();
    grid->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == grid; }));
    const struct {
        const char* keys;
        long selected;
    } keys[] = {{"Right", 2}, {"Home", 0}, {"Down", grid->GetColumnCount()}, {"End", kSlides - 1},
                {"Home", 0}};
    ASSERT_LT(grid->GetColumnCount(), kSlides) << "two rows";
    for (const auto& k : keys) {
        ASSERT_EQ(RunCommand({"xdotool", "key", "--clearmodifiers", k.keys}), 0);
        EXPECT_TRUE(PumpUntil([&] { return grid->GetSelection() == k.selected; }))
            << k.keys << ": " << grid->GetSelection();
    }
    const double scale = main->GetContentScaleFactor();
    const wxPoint target = grid->ClientToScreen(grid->GetPictureRect(1).GetPosition() + wxSize(20, 20));
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(int(target.x * scale)),
                          std::to_string(int(target.y * scale)), "click", "1"}),
              0);
    EXPECT_TRUE(PumpUntil([&] { return grid->GetSelection() == 1; }));
    Command(mainframe_ids::ID_TOOL_LIST_VIEW);
    Keep(main, "slides-list");
    // The rows' picture is drawn at the screen's scale (at double scale the
    // larger picture, not the small one enlarged).
    auto* list = dynamic_cast<wxListCtrl*>(main->FindWindow(mainframe_ids::ID_SLIDES_LIST));
    ASSERT_NE(list, nullptr);
    wxRect icon;
    ASSERT_TRUE(list->GetItemRect(0, icon, wxLIST_RECT_ICON));
    const wxPoint at = list->ClientToScreen(icon.GetPosition()) - main->GetScreenPosition();
    wxRect area(int(at.x * scale), int(at.y * scale), int(icon.width * scale), int(icon.height * scale));
    area.Inflate(int(4 * scale));
    const wxSize size(int(16 * scale), int(16 * scale));
    const wxImage shot = ReadScreenshot(::Run().Folder(), "slides-list");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(ShowsBitmap(shot, area, GetBuiltInBundle(BuiltInPicture::Slide).GetBitmap(size)));
    Command(mainframe_ids::ID_TOOL_ICON_VIEW);
    EXPECT_EQ(1, grid->GetSelection());
}

TEST_F(WindowTour, DialogsOfTheMenus)
{
    struct Case {
        const char* name;
        int command;
    };
    const Case cases[] = {
        {"options", mainframe_ids::ID_OPTIONS},
        {"profile", mainframe_ids::ID_PROFILE},
        {"audio-devices", mainframe_ids::ID_AUDIO_DEVICES},
    };
    for (const Case& c : cases) {
        DialogTour tour(c.name);
        Command(c.command);
        EXPECT_EQ(tour.dialogs.size(), 1u) << c.name;
        EXPECT_EQ(tour.answers, std::vector<int>{wxID_CANCEL}) << c.name;
        EXPECT_TRUE(tour.messages.empty()) << c.name;
    }
}

TEST_F(WindowTour, RoomDialogs)
{
    auto* room = new NRoomDlg(Frame(), wxID_ANY, _("Meeting Room Properties"));
    Open("room-properties", room);
    room->Destroy();

    // The checks run to their end on a room without a site.
    NRoomDlg unset(nullptr);
    NRoomCheckDlg check(Frame(), wxID_ANY, _("Meeting Room Check"));
    check.SetRoom(&unset);
    Open("room-check", &check, [&check, &unset](wxDialog*) {
        check.RunTests(unset);
        Settle(&check);
    });

    NDeleteRoomDlg deletion(Frame(), NDeleteRoomDlg::ID_DIALOG, _("Confirmation"), wxDefaultPosition,
                            wxSize(400, 300));
    Open("delete-room", &deletion);

    NLoginDlg login(Frame(), wxID_ANY, _("Login"));
    Open("login", &login);

    NBackgroundDlg background(Frame(), wxID_ANY, _("Background"), wxDefaultPosition, wxSize(400, 300));
    Open("background", &background);

    NNewTemplateDlg templ(Frame(), NNewTemplateDlg::ID_DIALOG, _("New Template"), wxDefaultPosition,
                          wxSize(400, 300));
    Open("new-template", &templ);
}

TEST_F(WindowTour, MeetingDialogs)
{
    auto* meeting = new NMeetingInfoDlg(Frame(), wxID_ANY, _("Meeting Properties"));
    Open("meeting-properties", meeting);
    meeting->Destroy();

    NEditEventDlg edit(Frame(), wxID_ANY, _("Edit Event"), wxDefaultPosition, wxSize(400, 300));
    Open("edit-event", &edit);

    NInviteDlg invite(Frame(), wxID_ANY, _("Invitation"), wxDefaultPosition, wxSize(400, 300));
    Open("invitation", &invite);

    NPollResultsDlg results(Frame(), wxID_ANY, _("Polling/Quiz Results"));
    Open("poll-results", &results);

    NQuestionDlg question(Frame(), wxID_ANY, _("Question"), wxDefaultPosition, wxSize(400, 300));
    Open("question", &question);
}

// The main window's keys, typed for real on its display (xdotool): each
// reaches its menu command.
TEST_F(WindowTour, MainWindowKeys)
{
    NMainFrm* main = Frame();
    const struct {
        const char* keys;
        int id;
    } cases[] = {
        {"shift+F5", mainframe_ids::ID_END_MEETING},
        {"ctrl+q", mainframe_ids::ID_EXIT},
        {"F1", mainframe_ids::ID_HELP_CONTENTS},
    };
    std::vector<int> reached;
    for (const auto& c : cases) {
        // Caught before the window's own handler: nothing ends or quits here.
        main->Bind(wxEVT_MENU, [&reached, id = c.id](wxCommandEvent&) { reached.push_back(id); }, c.id);
        main->GetMenuBar()->Enable(c.id, true);
    }
    main->Raise();
    main->SetFocus();
    Settle(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        reached.clear();
        ASSERT_EQ(RunCommand({"xdotool", "key", "--clearmodifiers", c.keys}), 0);
        EXPECT_TRUE(PumpUntil([&] { return !reached.empty(); }));
        EXPECT_EQ(reached, std::vector<int>{c.id});
    }
}

TEST_F(WindowTour, PollEditor)
{
    Open("poll-editor", Frame()->GetPollDialog());
}

// Windows that are shown without a modal loop.
TEST_F(WindowTour, ModelessWindows)
{
    auto keep = [](wxWindow* window, const std::string& name) {
        window->Show();
        Settle(window);
        ExpectOnScreen(window, name);
        Keep(window, name);
        window->Destroy();
        PumpEvents();
    };
    auto* splash = new NSplashDlg(nullptr, wxID_ANY, wxString());
    LoadAboutPage(splash->GetHtmlWindow());
    splash->GetVersionText()->SetLabel("2.0.31.0");
    keep(splash, "splash");

    auto* tip = new NTipDlg(Frame(), wxID_ANY, wxString());
    tip->GetText()->SetLabel(_("Right-click for options"));
    keep(tip, "tip");

    ShowConnectionLog("220 FTP server ready\nUSER host\n331 Password required", _("Connection Logs"), Frame());
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetLabel() == _("Connection Logs")) {
            Settle(window);
            ExpectOnScreen(window, "connection-log");
            Keep(window, "connection-log");
            window->Destroy();
            break;
        }
    }
    PumpEvents();
}

// Every message box: the program's name as title, an icon that fits, and
// the default the caller chose.
TEST(MessageBoxes, CarryTheProgramsTitleAndAFittingIcon)
{
    const struct {
        long style;
        long icon;
    } cases[] = {
        {wxOK, wxICON_INFORMATION},
        {wxYES_NO, wxICON_QUESTION},
        {wxYES_NO | wxNO_DEFAULT, wxICON_QUESTION},
        {wxOK | wxCANCEL | wxCANCEL_DEFAULT, wxICON_INFORMATION},
        {wxOK | wxICON_WARNING, wxICON_WARNING},
        {wxYES_NO | wxICON_ERROR, wxICON_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        DialogTour tour("message");
        EXPECT_EQ(ShowMessageBox("Text", c.style), (c.style & wxCANCEL) ? wxCANCEL : (c.style & wxYES_NO) ? wxNO : wxOK);
        ASSERT_EQ(tour.messages.size(), 1u);
        EXPECT_EQ(tour.messages[0].title, wxTheApp->GetAppDisplayName().utf8_string());
        EXPECT_EQ(tour.messages[0].style & wxICON_MASK, c.icon);
        EXPECT_EQ(tour.messages[0].style & (wxNO_DEFAULT | wxCANCEL_DEFAULT), c.style & (wxNO_DEFAULT | wxCANCEL_DEFAULT));
    }
}

TEST_F(WindowTour, SmallDialogs)
{
    NNetworkDlg network(nullptr, 10002, _("Network"), wxDefaultPosition, wxSize(400, 300),
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    Open("proxy", &network);

    {
        // As the Help menu shows it: the page loaded, the pane fitted to it.
        DialogTour tour("about");
        ShowAboutBox(Frame(), "Dravo", "2.0.31.0", wxString(), wxNullIcon);
        EXPECT_EQ(tour.dialogs.size(), 1u);
    }

    NShareMsgDlg hint(Frame(), ID_SHARE_HINT_DIALOG, _("Message"), wxDefaultPosition,
                      wxSize(400, 300));
    Open("share-hint", &hint);
}

// Tab typed for real (xdotool) in the wizard's FTP page: from a field it goes
// to the next field, past the "?" button between them; the button stays
// clickable.
TEST_F(WindowTour, WizardTabSkipsTheHelpButtons)
{
    auto* wizard = new NSiteProfileWiz(Frame(), NSiteProfileWiz::ID_WIZARD);
    WSPage2* page = nullptr;
    for (wxWindow* child : wizard->GetChildren()) {
        if (auto* found = wxDynamicCast(child, WSPage2))
            page = found;
    }
    ASSERT_NE(page, nullptr);
    // FTP mode, whose fields these are.
    wizard->GetProfile().server = "ftp.example.com";
    // Shown without a modal loop of its own, the test's loop runs the keys.
    wizard->FitToPage(page);
    wizard->ShowPage(page);
    wizard->Show();
    wizard->Raise();
    Settle(wizard);
    const struct {
        const char* keys;
        wxWindow* from;
        wxWindow* to;
    } cases[] = {
        {"Tab", page->serverText, page->loginText},
        {"Tab", page->passiveCheck, page->folderPathText},
        {"shift+Tab", page->loginText, page->serverText},
        {"shift+Tab", page->folderPathText, page->passiveCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " from " + c.from->GetName().utf8_string());
        c.from->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == c.from; }));
        ASSERT_EQ(RunCommand({"xdotool", "key", "--clearmodifiers", c.keys}), 0);
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != c.from; }));
        wxWindow* focus = wxWindow::FindFocus();
        EXPECT_EQ(focus, c.to) << "focus on " << (focus ? focus->GetId() : 0);
    }
    wxWindow* help = page->FindWindow(WSPage2::ID_SERVER_HELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->IsEnabled());
    wizard->Destroy();
}

// In FTP mode and in script mode, whose account page shows the login alone.
TEST_F(WindowTour, SiteProfileWizardPages)
{
    for (const bool ftp : {true, false}) {
        SCOPED_TRACE(ftp ? "FTP mode" : "script mode");
        auto* wizard = new NSiteProfileWiz(Frame(), NSiteProfileWiz::ID_WIZARD);
        // Filled in as a host would, so that every page goes on to the next; the
        // address only once the first page shows, which for a new profile names
        // the local site's command.
        FtpProfile& profile = wizard->GetProfile();
        profile.server = ftp ? "ftp.example.com" : FtpProfile::kScriptsOnly;
        profile.user = "host";
        profile.password = "secret";
        profile.folderPath = ftp ? "/htdocs/meeting" : "";
        DialogTour tour(ftp ? "site-profile-wizard" : "site-profile-wizard-scripts");
        tour.prepare = [&](wxDialog*) { profile.folderUrl = "http://www.example.com/meeting/"; };
        EXPECT_FALSE(wizard->Run());
        EXPECT_EQ(tour.dialogs.size(), 1u);
        wizard->Destroy();
    }
}
