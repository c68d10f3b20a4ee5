// The meetings list's title editor, opened as the host opens it, while each
// command of the main window acts: no widget is used after it is gone, and the
// title typed is kept (GUI, under Xvfb with a window manager, real clicks and
// keys through the X server).
#include "MainFrmLiveFixture.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "support/GtkComplaints.h"
#include "support/OnScreen.h"

namespace {

// Where GTK has laid a widget out on the screen: its middle.
wxPoint WidgetMiddle(GtkWidget* widget)
{
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    if (gtk_widget_get_has_window(widget))
        return wxPoint(x + place.width / 2, y + place.height / 2);
    return wxPoint(x + place.x + place.width / 2, y + place.y + place.height / 2);
}

template <typename Test>
GtkWidget* FindGtkWidget(GtkWidget* widget, Test test)
{
    if (test(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = FindGtkWidget(GTK_WIDGET(child->data), test);
    g_list_free(children);
    return found;
}

// A press and release of the left button there, as the host's mouse makes them.
void ClickAt(const wxPoint& at)
{
    ASSERT_EQ(testsupport::RunCommand({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y),
                                       "click", "1"}),
              0);
}

void Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), keys.begin(), keys.end());
    ASSERT_EQ(testsupport::RunCommand(command), 0);
}

// Whether the list has painted its rows since they last changed. A list lays
// out rows added or refilled on their way to the screen and takes no click on
// a row before: the host clicks a row he sees.
class RowsPainted {
public:
    explicit RowsPainted(wxListCtrl* list) : list_(list)
    {
        // The rows' window fills the list below its column headers.
        for (wxWindow* child : list->GetChildren())
            if (!rows_ || child->GetSize().y > rows_->GetSize().y)
                rows_ = child;
        EXPECT_NE(rows_, nullptr);
        for (const auto& change : Changes())
            list_->Bind(change, &RowsPainted::OnChange, this);
        if (rows_)
            rows_->Bind(wxEVT_PAINT, &RowsPainted::OnPaint, this);
    }
    ~RowsPainted()
    {
        // Closing the window takes the list along.
        if (!list_)
            return;
        for (const auto& change : Changes())
            list_->Unbind(change, &RowsPainted::OnChange, this);
        if (rows_)
            rows_->Unbind(wxEVT_PAINT, &RowsPainted::OnPaint, this);
    }
    RowsPainted(const RowsPainted&) = delete;
    RowsPainted& operator=(const RowsPainted&) = delete;
    bool Now() const { return painted_; }

private:
    static std::vector<wxEventTypeTag<wxListEvent>> Changes()
    {
        return {wxEVT_LIST_INSERT_ITEM, wxEVT_LIST_DELETE_ITEM, wxEVT_LIST_DELETE_ALL_ITEMS};
    }
    void OnChange(wxListEvent& event)
    {
        painted_ = false;
        event.Skip();
    }
    void OnPaint(wxPaintEvent& event)
    {
        painted_ = true;
        event.Skip();
    }

    wxWeakRef<wxListCtrl> list_;
    wxWindow* rows_ = nullptr;
    bool painted_ = false;
};

}  // namespace

// The title editor as the host opens it: a click selects the meeting, and a
// second click on its title, once it could no longer make a double click,
// opens the editor over it; then the host types. Each command of the main
// window then acts, by a real click or key, with the editor open: none may use
// a widget that is gone (any warning or critical of GLib or GTK fails), and
// the title typed is kept, as a click elsewhere keeps it.
TEST_F(MainFrmLiveTest, CommandsWithTheTitleEditorOpenUseNoDestroyedWidget)
{
    testsupport::WatchGtkComplaints();
    // No viewer window over the main window.
    env_.Set("BROWSER", "/bin/true");
    const auto tool = [this](int id) {
        wxToolBar* bar = frame->GetToolBar();
        GtkWidget* toolbar = FindGtkWidget(bar->GetHandle(), [](GtkWidget* w) { return GTK_IS_TOOLBAR(w); });
        ClickAt(WidgetMiddle(GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), bar->GetToolPos(id)))));
    };
    // The menu bar's menu, then its entry once the menu is up.
    const auto menu = [this](int id) {
        wxMenuBar* bar = frame->GetMenuBar();
        wxMenu* owner = nullptr;
        wxMenuItem* item = bar->FindItem(id, &owner);
        ASSERT_NE(item, nullptr);
        GtkWidget* menuBar = FindGtkWidget(bar->GetHandle(), [](GtkWidget* w) { return GTK_IS_MENU_BAR(w); });
        GList* heads = gtk_container_get_children(GTK_CONTAINER(menuBar));
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            if (bar->GetMenu(i) == owner)
                ClickAt(WidgetMiddle(GTK_WIDGET(g_list_nth_data(heads, static_cast<guint>(i)))));
        g_list_free(heads);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return gtk_widget_get_mapped(item->GetMenuItem()); }));
        ClickAt(WidgetMiddle(item->GetMenuItem()));
    };
    const auto tab = [this](int page) {
        auto* book = dynamic_cast<wxNotebook*>(frame->FindWindow(10093));
        GtkNotebook* tabs = GTK_NOTEBOOK(book->GetHandle());
        ClickAt(WidgetMiddle(gtk_notebook_get_tab_label(tabs, book->GetPage(page)->GetHandle())));
    };
    struct Case {
        const char* name;
        bool otherMeetingRuns;
        std::function<void()> act;
        std::deque<DialogAnswers::Answer> answers;
        std::function<bool(const DialogAnswers&)> done;
    };
    int editedId = 0;
    const Case cases[] = {
        {"Start on the toolbar", false, [&] { tool(10051); }, {}, [&](const DialogAnswers&) { return frame->IsMeetingRunning(); }},
        {"Start by its key", false, [&] { Keys({"key", "F5"}); }, {}, [&](const DialogAnswers&) { return frame->IsMeetingRunning(); }},
        {"End on the toolbar", true, [&] { tool(10005); }, {Button(wxID_OK)},
         [&](const DialogAnswers&) { return !frame->IsMeetingRunning(); }},
        {"End by its key", true, [&] { Keys({"key", "shift+F5"}); }, {Button(wxID_OK)},
         [&](const DialogAnswers&) { return !frame->IsMeetingRunning(); }},
        {"Whiteboard on the toolbar", true, [&] { tool(10007); }, {}, [&](const DialogAnswers&) { return frame->GetSharingMode() == 2; }},
        {"Delete from the menu", false, [&] { menu(10025); }, {Button(wxID_YES)},
         [&](const DialogAnswers&) { return FindById(editedId) == nullptr; }},
        {"Properties from the menu", false, [&] { menu(10035); }, {Button(wxID_CANCEL)},
         [&](const DialogAnswers& answers) { return answers.Left() == 0 && !MainFrameBusy; }},
        {"another page", false, [&] { tab(1); },  {},
         [&](const DialogAnswers&) { return dynamic_cast<wxNotebook*>(frame->FindWindow(10093))->GetSelection() == 1; }},
        {"closing the window", false,
         [&] { ASSERT_EQ(testsupport::RunCommand({"wmctrl", "-i", "-c",
                                                  std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle())))}), 0); },
         {}, [&](const DialogAnswers&) { return !frame; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (frame) {
            frame->Destroy();
            testsupport::PumpEvents();
        }
        // Each case in a room of its own meetings.
        std::filesystem::remove_all(site.Path("room1"));
        EnterRoom();
        wxCommandEvent never(wxEVT_MENU, 10086);
        Send(never);
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10098));
        auto* book = dynamic_cast<wxNotebook*>(frame->FindWindow(10093));
        frame->Raise();
        if (c.otherMeetingRuns) {
            AddMeeting("Running");
            StartSelected();
            ASSERT_TRUE(frame->IsMeetingRunning());
            // The running meeting's page comes up; the host goes back to the list.
            ASSERT_TRUE(testsupport::PumpUntil([&] { return book->GetSelection() + 1 == int(book->GetPageCount()); }));
            ASSERT_TRUE(testsupport::PumpUntil([&] {
                tab(0);
                return testsupport::PumpUntil([&] { return list->IsShownOnScreen(); }, std::chrono::seconds(1));
            }));
        }
        const RowsPainted painted(list);
        NMeetingInfoDlg* edited = AddMeeting("Edited Title", false);
        editedId = edited->id;
        const std::string record = Folder(edited) + "/nmeeting.xml";
        // The host clicks a row he sees: the window's pending refill of the
        // list has run, and the list has painted its rows since.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetUpdateMask() == 0 && painted.Now(); }));
        const long row = list->FindItem(-1, static_cast<wxUIntPtr>(edited->id));
        const auto onTitle = [&] {
            wxRect title;
            EXPECT_TRUE(list->GetItemRect(row, title, wxLIST_RECT_LABEL));
            return list->ClientToScreen(title.GetPosition() + title.GetSize() / 2);
        };
        ASSERT_TRUE(testsupport::ClickWhereShown(list, onTitle));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }));
        const auto selected = std::chrono::steady_clock::now();
        const auto doubleClick = std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC));
        testsupport::PumpUntil([&] { return std::chrono::steady_clock::now() - selected > doubleClick; });
        ASSERT_TRUE(testsupport::ClickWhereShown(list, onTitle));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return list->GetEditControl() && list->GetEditControl()->HasFocus(); }));
        Keys({"key", "End", "type", " Renamed"});
        ASSERT_TRUE(testsupport::PumpUntil([&] { return list->GetEditControl()->GetValue() == "Edited Title Renamed"; }));

        testsupport::GtkComplaints().clear();
        {
            DialogAnswers answers(c.answers);
            c.act();
            EXPECT_TRUE(testsupport::PumpUntil([&] { return c.done(answers); }));
            testsupport::PumpEvents();
            EXPECT_EQ(answers.Left(), 0u);
        }
        EXPECT_EQ(testsupport::GtkComplaints(), std::vector<std::string>{});
        // The new title was taken before the command: the meeting has it,
        // on the site too, unless the command deleted it.
        if (frame) {
            EXPECT_EQ(list->GetEditControl(), nullptr);
            const NMeetingInfoDlg* meeting = FindById(editedId);
            EXPECT_EQ(meeting ? Narrow(meeting->GetMeetingTitle()) : std::string(),
                      Exists(record) ? "Edited Title Renamed" : "");
        }
        if (Exists(record)) {
            EXPECT_NE(testsupport::ReadBytes(record).find("Edited Title Renamed"), std::string::npos);
        }
    }
}

