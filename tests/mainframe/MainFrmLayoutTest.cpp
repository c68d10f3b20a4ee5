// The window as built: menus with their shortcuts, toolbar tools, notebook
// pages and the built-in pictures.
#include <set>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "MainFrmFixture.h"
#include "mainframe/BuiltInPictures.h"

namespace {

// One expected menu item. Items are looked up by id, so the order of the rows matters only between
// items held directly by the same menu.
struct MenuCase {
    const char* menu;  // title of the top-level menu that holds the item
    int id;
    // Compared with the item's whole label, so the dots at the end count.
    const char* label;
    const char* accelerator;  // "" when none
    // Not compared for 10021, 10044 and 10027, which must be submenus instead.
    wxItemKind kind;
};

// The menu bar, item by item, in menu order.
const MenuCase kMenus[] = {
    {"File", 10011, "New Meeting Room...", "Ctrl+N", wxITEM_NORMAL},
    {"File", 10045, "New Meeting", "", wxITEM_NORMAL},
    {"File", 10015, "Save Meeting Room to File...", "Ctrl+S", wxITEM_NORMAL},
    {"File", 10013, "Open Meeting Room File...", "Ctrl+O", wxITEM_NORMAL},
    {"File", 10016, "Import Recording...", "", wxITEM_NORMAL},
    {"File", 10017, "Export Recording...", "", wxITEM_NORMAL},
    {"File", 10019, "View Meeting Room Page", "", wxITEM_NORMAL},
    {"File", 10020, "Update Meeting Room...", "", wxITEM_NORMAL},
    {"File", 10021, "Select Language", "", wxITEM_NORMAL},
    {"File", 10022, "Load Language File...", "", wxITEM_NORMAL},
    {"File", 10023, "New Language File...", "", wxITEM_NORMAL},
    {"File", 10024, "Exit", "Ctrl+Q", wxITEM_NORMAL},
    {"Edit", 10025, "Delete...", "Del", wxITEM_NORMAL},
    {"Edit", 10028, "Select All", "Ctrl+A", wxITEM_NORMAL},
    {"Edit", 10029, "Meeting Room Properties...", "", wxITEM_NORMAL},
    {"Edit", 10035, "Meeting Properties...", "", wxITEM_NORMAL},
    {"Edit", 10037, "Profile...", "", wxITEM_NORMAL},
    {"Edit", 10039, "Options...", "", wxITEM_NORMAL},
    {"Meeting", 10055, "Start Meeting", "F5", wxITEM_NORMAL},
    {"Meeting", 10057, "End Meeting", "Shift+F5", wxITEM_NORMAL},
    {"Meeting", 10056, "Send Invitation...", "", wxITEM_NORMAL},
    {"Meeting", 10052, "Show Information", "", wxITEM_CHECK},
    {"Meeting", 10012, "Show Meeting Viewer", "", wxITEM_NORMAL},
    {"Meeting", 10042, "Import Presentation...", "", wxITEM_NORMAL},
    {"Meeting", 10061, "Share Screen", "F6", wxITEM_CHECK},
    {"Meeting", 10062, "Share Whiteboard", "F7", wxITEM_NORMAL},
    {"Meeting", 10049, "Share Picture...", "", wxITEM_NORMAL},
    {"Meeting", 10069, "Send Screenshot", "F8", wxITEM_NORMAL},
    {"Meeting", 10030, "Send File...", "", wxITEM_NORMAL},
    {"Meeting", 10075, "Polling/Quiz...", "", wxITEM_NORMAL},
    {"Tools", 10047, "Meeting Room Check...", "", wxITEM_NORMAL},
    {"Tools", 10050, "Audio Devices...", "", wxITEM_NORMAL},
    {"Tools", 10044, "Recording", "", wxITEM_NORMAL},
    {"Tools", 10084, "Ask Me Every Time", "", wxITEM_RADIO},
    {"Tools", 10085, "Always Record", "", wxITEM_RADIO},
    {"Tools", 10086, "Don't Record", "", wxITEM_RADIO},
    {"Tools", 10076, "Mute Audio 1", "", wxITEM_CHECK},
    {"Tools", 10078, "Mute Audio 2", "", wxITEM_CHECK},
    {"Help", 10079, "Help Contents", "F1", wxITEM_NORMAL},
    {"Help", 10087, "FAQ", "", wxITEM_NORMAL},
    {"Help", 10088, "Check for Updates", "", wxITEM_NORMAL},
    {"Help", 10089, "Report a Problem", "", wxITEM_NORMAL},
    {"Help", 10092, "Send Feedback", "", wxITEM_NORMAL},
    {"Help", 10027, "Show Program Log", "", wxITEM_NORMAL},
    {"Help", 10033, "Current Session Log", "", wxITEM_NORMAL},
    {"Help", 10063, "Previous Session Log", "", wxITEM_NORMAL},
};

// One expected tool, matched by position: row i of the table describes tool i of the bar.
struct ToolCase {
    int id;
    const char* text;
    const char* help;
    // This, not the id of 0, is what makes the test treat a row as a separator; the row's other
    // fields are then not compared with the tool.
    wxItemKind kind;
};

// The main toolbar in order; 0 marks a separator.
const ToolCase kTools[] = {
    {10010, "New", "New meeting", wxITEM_NORMAL},
    {10002, "Invite", "Send meeting invitation", wxITEM_NORMAL},
    {0, "", "", wxITEM_SEPARATOR},
    {10051, "Start", "Start/replay meeting", wxITEM_NORMAL},
    {10005, "End", "End/leave meeting", wxITEM_NORMAL},
    {0, "", "", wxITEM_SEPARATOR},
    {10083, "", "Show meeting viewer", wxITEM_NORMAL},
    {10008, "", "Share screen", wxITEM_CHECK},
    {10007, "", "Share whiteboard", wxITEM_NORMAL},
    {10004, "", "Share picture", wxITEM_NORMAL},
    {10009, "", "Send screenshot", wxITEM_NORMAL},
    {10053, "", "Send file", wxITEM_NORMAL},
    {10006, "", "Polling/quiz", wxITEM_NORMAL},
};

}  // namespace

TEST_F(MainFrmTest, MenusHaveTheirLabelsKindsAndShortcutsInOrder)
{
    Build();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* titles[] = {"File", "Edit", "Meeting", "Tools", "Help"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetMenuLabelText(i), titles[i]);

    // The last position seen in each menu, keyed by the printed address of the menu that holds the
    // items directly. Items in a submenu are therefore ordered among themselves and never against
    // those of the menu above.
    std::map<wxString, int> lastPosition;
    for (const MenuCase& c : kMenus) {
        SCOPED_TRACE(c.label);
        wxMenu* owner = nullptr;
        // FindItem searches submenus too and sets owner to the menu that holds the item directly,
        // which may lie below the one on the bar.
        wxMenuItem* item = bar->FindItem(c.id, &owner);
        ASSERT_NE(item, nullptr);
        // The item lies in (a submenu of) the named top-level menu.
        wxMenu* top = owner;
        // Climbs to the menu without a parent, which is the one on the bar; an item held there
        // directly takes no step.
        while (top->GetParent())
            top = top->GetParent();
        EXPECT_EQ(bar->GetMenuLabelText(bar->FindMenu(c.menu)), c.menu);
        EXPECT_EQ(top, bar->GetMenu(bar->FindMenu(c.menu)));
        // A shortcut follows the label after a space and a tab, so the first row expects "New
        // Meeting Room...", a space, a tab and "Ctrl+N". A row without a shortcut expects the bare
        // label.
        const wxString expected = *c.accelerator ? wxString(c.label) + " \t" + c.accelerator : wxString(c.label);
        EXPECT_EQ(item->GetItemLabel(), expected);
        if (c.id == 10021 || c.id == 10044 || c.id == 10027) {
            EXPECT_TRUE(item->IsSubMenu());
        } else {
            EXPECT_EQ(item->GetKind(), c.kind);
        }
        // GetAccel returns a new entry that the caller owns, or null when the label has no
        // shortcut.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel != nullptr, *c.accelerator != '\0');
        if (accel) {
            // Parsing the table's text lets key and modifiers be compared apart: "Shift+F5" must
            // give the key code of F5 and the Shift flag.
            wxAcceleratorEntry expectedKey;
            ASSERT_TRUE(expectedKey.FromString(c.accelerator));
            EXPECT_EQ(accel->GetKeyCode(), expectedKey.GetKeyCode());
            EXPECT_EQ(accel->GetFlags(), expectedKey.GetFlags());
        }
        // Items of one menu come in the listed order.
        const int position = owner->GetMenuItems().IndexOf(item);
        auto previous = lastPosition.find(wxString::Format("%p", static_cast<void*>(owner)));
        if (previous != lastPosition.end()) {
            // Greater, not next: separators and entries that the table doesn't list may lie
            // between two rows.
            EXPECT_GT(position, previous->second);
        }
        lastPosition[wxString::Format("%p", static_cast<void*>(owner))] = position;
    }
    // Separators where the menus have them.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 16u);
    // The count takes in separators and counts a submenu as one entry, whatever it holds. It
    // notices a lost or added separator, which the lookups by id cannot.
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 14u);
}

// The item 10091 has no row in kMenus, since its text comes only with the update tested here.
TEST_F(MainFrmTest, AboutItemIsEmptyUntilTheTitleUpdate)
{
    Build();
    // Strip removes white space at both ends, so a label of blanks passes as empty too.
    EXPECT_EQ(frame->GetMenuBar()->GetLabel(10091).Strip(wxString::both), "");
    // The mask has to be set before UpdateControls runs; the new label is expected only after both
    // calls.
    frame->SetUpdateMask(NMainFrm::UPDATE_TITLE);
    frame->UpdateControls();
    EXPECT_EQ(frame->GetMenuBar()->GetLabel(10091), "About Dravo...");
    EXPECT_EQ(frame->GetTitle(), "Dravo");
}

TEST_F(MainFrmTest, ToolbarHoldsItsToolsWithPicturesAndTooltips)
{
    Build();
    wxToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetId(), 10001);
    EXPECT_EQ(bar->GetName(), "toolbar");
    // Fatal on a mismatch, because the loop runs to the bar's count and would read past the end of
    // kTools if the bar held more tools.
    ASSERT_EQ(bar->GetToolsCount(), sizeof(kTools) / sizeof(kTools[0]));
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const ToolCase& c = kTools[i];
        const wxToolBarToolBase* tool = bar->GetToolByPos(i);
        SCOPED_TRACE(c.help);
        if (c.kind == wxITEM_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), c.id);
        EXPECT_EQ(tool->GetLabel(), c.text);
        EXPECT_EQ(tool->GetShortHelp(), c.help);
        EXPECT_EQ(tool->GetKind(), c.kind);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(24, 24));
    }
}

TEST_F(MainFrmTest, PageToolbarsHoldTheirToolsAndChoices)
{
    Build();
    // The expected content of one page's toolbar, where -1 in the list stands for a separator.
    struct PageTools {
        int bar;
        std::vector<int> tools;  // in order, controls included
    };
    const PageTools pages[] = {
        {10043, {10048, 10054, 10071, 10102, -1, 10066, 10067, -1, 10064, 10065}},
        {10111, {10046, -1, 10112, 10113, 10094}},
        {10034, {10036, 10119, 10120, 10121, 10018}},
    };
    for (const PageTools& page : pages) {
        // FindWindow searches the frame's descendants at every depth, shown or not, so it also
        // finds the bars of pages that aren't selected.
        auto* bar = wxDynamicCast(frame->FindWindow(page.bar), wxToolBar);
        ASSERT_NE(bar, nullptr) << page.bar;
        // Fatal on a mismatch, because the loop asks the bar for a tool at each listed position.
        ASSERT_EQ(bar->GetToolsCount(), page.tools.size());
        for (size_t i = 0; i < page.tools.size(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(i);
            if (page.tools[i] == -1) {
                EXPECT_TRUE(tool->IsSeparator());
            } else {
                EXPECT_EQ(tool->GetId(), page.tools[i]);
                // An embedded control, such as the choice 10113 or the search field 10036, is
                // checked by id only; the empty label and the 20 x 20 picture are asked of plain
                // tools.
                if (!tool->IsControl()) {
                    EXPECT_EQ(tool->GetLabel(), "");
                    EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(20, 20));
                }
            }
        }
    }
    auto* iconView = wxDynamicCast(frame->FindWindow(10043), wxToolBar)->FindById(10066);
    EXPECT_EQ(iconView->GetKind(), wxITEM_RADIO);
    auto* formats = wxDynamicCast(frame->FindWindow(10113), wxChoice);
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->GetCount(), 4u);
    EXPECT_EQ(formats->GetStringSelection(), "html");
    EXPECT_EQ(wxDynamicCast(frame->FindWindow(10121), wxChoice)->GetCount(), 3u);
    // The search field starts empty and shows its request whole.
    auto* search = wxDynamicCast(frame->FindWindow(10036), wxTextCtrl);
    EXPECT_EQ(search->GetValue(), "");
    EXPECT_EQ(search->GetHint(), "Enter search words");
    // GetSizeFromTextSize adds the control's own borders and margins to the measured text, so the
    // check follows whatever font is in use instead of a fixed width.
    EXPECT_GE(search->GetSize().x, search->GetSizeFromTextSize(search->GetTextExtent("Enter search words")).x);
}

TEST_F(MainFrmTest, NotebookShowsFourPagesAndKeepsTheOthersAlive)
{
    Build();
    auto* notebook = wxDynamicCast(frame->FindWindow(10093), wxNotebook);
    ASSERT_NE(notebook, nullptr);
    // Fatal on a mismatch, because the loop below reads four pages by index.
    ASSERT_EQ(notebook->GetPageCount(), 4u);
    const char* tabs[] = {"Meetings", "Presentations", "Registrations", "Reports"};
    const int panels[] = {10095, 10040, 10109, 10026};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(notebook->GetPageText(i), tabs[i]);
        EXPECT_EQ(notebook->GetPage(i)->GetId(), panels[i]);
    }
    EXPECT_EQ(notebook->GetSelection(), 0);
    // Attendees, Messages and the meeting page are out of the notebook, built.
    for (int id : {10099, 10100, 10101, 10032, 10068, 10031, 10058, 10059}) {
        wxWindow* window = frame->FindWindow(id);
        ASSERT_NE(window, nullptr) << id;
        // IsShownOnScreen is false when the window or any of its parents is hidden, so it does not
        // matter at which level these are hidden.
        EXPECT_FALSE(window->IsShownOnScreen()) << id;
    }
    // The header strip and the hidden information panel.
    EXPECT_NE(frame->FindWindow(10073), nullptr);
    EXPECT_NE(frame->FindWindow(10077), nullptr);
    // IsShown reads the panel's own state and not its parents', so the panel itself must be
    // hidden.
    EXPECT_FALSE(frame->FindWindow(10122)->IsShown());
    EXPECT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
    auto* meetings = wxDynamicCast(frame->FindWindow(10098), wxListCtrl);
    EXPECT_EQ(meetings->GetColumnCount(), 3);
}

namespace {

// At double scale the toolkit takes a picture twice as large, drawn again
// rather than each pixel made a 2 x 2 block: a picture with a round or slanted
// edge has pixels there that the blocky copy lacks.
void ExpectDrawnAtDoubleSize(const wxBitmapBundle& bundle, const std::string& name)
{
    const wxSize size = bundle.GetDefaultSize();
    const wxBitmap doubled = bundle.GetBitmap(size * 2);
    // The loops below read both images at the same coordinates, so the sizes must agree: a 24 x 22
    // picture has to come as 48 x 44. A failure leaves only this helper, and the caller goes on
    // with its next picture.
    ASSERT_EQ(doubled.GetSize(), size * 2) << name;
    const wxImage drawn = doubled.ConvertToImage();
    // Nearest-neighbour scaling blends nothing: the pixel at (5, 3) of the copy is the one at (2,
    // 1) of the small picture.
    const wxImage blocky = bundle.GetBitmap(size).ConvertToImage().Scale(size.x * 2, size.y * 2, wxIMAGE_QUALITY_NEAREST);
    bool differs = false;
    // Both loops stop at the first differing pixel, since one is enough.
    for (int y = 0; y < drawn.GetHeight() && !differs; ++y) {
        for (int x = 0; x < drawn.GetWidth() && !differs; ++x) {
            // IsTransparent heeds a mask colour as well as an alpha channel, so it serves pictures
            // with either.
            const bool seen = !drawn.IsTransparent(x, y), blockSeen = !blocky.IsTransparent(x, y);
            // Pixels differ when just one of them is seen, or when both are seen in different
            // colours. The colour stored under two transparent pixels is ignored, as it never
            // shows.
            differs = seen != blockSeen || (seen && (drawn.GetRed(x, y) != blocky.GetRed(x, y) ||
                                                     drawn.GetGreen(x, y) != blocky.GetGreen(x, y) ||
                                                     drawn.GetBlue(x, y) != blocky.GetBlue(x, y)));
        }
    }
    // These are drawn from upright rectangles only, which look the same either way.
    const std::set<std::string> uprightOnly = {"img/viewer.gif",     "img/monitor4.gif",   "img/folder1.gif",
                                               "img/iconview20.gif", "img/listview20.gif", "microphone"};
    // Checked both ways: a listed picture must equal its blocky copy in every pixel, and any other
    // must differ somewhere. Giving a listed picture a slanted edge means taking its name off the
    // list.
    EXPECT_EQ(differs, uprightOnly.count(name) == 0) << name;
}

}  // namespace

TEST_F(MainFrmTest, BuiltInPicturesHaveTheirSizesAndNothingElseIsKnown)
{
    const std::pair<const char*, wxSize> pictures[] = {
        {"img/newmeeting.gif", {24, 24}}, {"img/mail1.png", {24, 24}},        {"img/startmeeting.gif", {24, 24}},
        {"img/endmeeting.xpm", {24, 24}}, {"img/viewer.gif", {24, 24}},       {"img/monitor4.gif", {24, 24}},
        {"img/whiteboard3.xpm", {24, 24}}, {"img/photo2.gif", {24, 24}},      {"img/camera1.gif", {24, 24}},
        {"img/sendfile.xpm", {24, 24}},   {"img/polling2.xpm", {24, 24}},     {"img/forward.xpm", {16, 16}},
        {"img/folder1.gif", {24, 22}},    {"img/edit.xpm", {16, 16}},         {"img/preview5.xpm", {16, 16}},
        {"img/trashcan2.xpm", {16, 16}},  {"img/refresh20.gif", {20, 20}},    {"img/greenball.xpm", {16, 16}},
        {"img/openfolder20.gif", {20, 20}}, {"img/trashcan20.gif", {20, 20}}, {"img/iconview20.gif", {20, 20}},
        {"img/listview20.gif", {20, 20}}, {"img/previous20.gif", {20, 20}},   {"img/next20.gif", {20, 20}},
        {"img/select20.gif", {20, 20}},   {"img/search20.gif", {20, 20}},     {"img/person.xpm", {16, 16}},
        {"img/down3.xpm", {16, 16}},
    };
    for (const auto& [name, size] : pictures) {
        // A static lookup, so this test builds no window.
        const wxBitmapBundle bundle = NMainFrm::GetBitmapResource(name);
        // Stops the test at a name that gives no picture, before its size and pixels are asked
        // for.
        ASSERT_TRUE(bundle.IsOk()) << name;
        EXPECT_EQ(bundle.GetDefaultSize(), size) << name;
        ExpectDrawnAtDoubleSize(bundle, name);
    }
    // The names only label failures, except that "microphone" must match the entry in the
    // upright-only list exactly.
    const std::pair<BuiltInPicture, const char*> kept[] = {
        {BuiltInPicture::Microphone, "microphone"},      {BuiltInPicture::MicrophoneMuted, "muted"},
        {BuiltInPicture::TriangleUp, "up"},              {BuiltInPicture::TriangleDown, "down"},
        {BuiltInPicture::Person, "person"},
        {BuiltInPicture::Registration, "registration"}, {BuiltInPicture::Report, "report"},
        {BuiltInPicture::Slide, "slide"},
    };
    for (const auto& [which, name] : kept) {
        const wxBitmapBundle& bundle = GetBuiltInBundle(which);
        // The bundle and the single picture come from two functions, which must agree on the size.
        EXPECT_EQ(bundle.GetDefaultSize(), GetBuiltInPicture(which).GetSize()) << name;
        ExpectDrawnAtDoubleSize(bundle, name);
    }
    // The meetings list's row pictures.
    for (int i = 0; i < kMeetingPictureCount; ++i) {
        // Three times as wide as high; the helper then expects 96 x 32 at double scale.
        EXPECT_EQ(GetMeetingPicture(i).GetDefaultSize(), wxSize(48, 16)) << i;
        ExpectDrawnAtDoubleSize(GetMeetingPicture(i), "meeting " + std::to_string(i));
    }
    // An unknown name gives an empty bundle and not a substitute picture.
    EXPECT_FALSE(NMainFrm::GetBitmapResource("img/unknown.gif").IsOk());
    // The folder is part of the name: the same picture is found above as "img/newmeeting.gif".
    EXPECT_FALSE(NMainFrm::GetBitmapResource("newmeeting.gif").IsOk());
}

// Rebuilds the window for each choice of language and checks which entry of the language menu
// carries the mark. A user's own file adds a last entry, and that one is checked even though the
// installed language of the same name is still listed.
TEST_F(MainFrmTest, LanguageMenuChecksTheUserCatalogOverAnInstalledLanguage)
{
    struct Case {
        // What the host reports as the current language; when empty, the default entry is the
        // checked one.
        const char* current;
        const char* userFile;
        std::vector<const char*> labels;  // after the first two entries
        // The id of the one checked entry. Ids run from 17800 in label order, so "French" at index
        // 2 is 17802 and the user's file at index 3 is 17803.
        int checked;
    };
    const Case cases[] = {
        // Each installed language is named in itself.
        {"", "", {"(Default language)", "Deutsch", "Fran\u00e7ais"}, 17800},
        {"French", "", {"(Default language)", "Deutsch", "Fran\u00e7ais"}, 17802},
        {"French", "/home/u/my.mo", {"(Default language)", "Deutsch", "Fran\u00e7ais", "French [user-defined]"}, 17803},
    };
    for (const Case& c : cases) {
        // The host has to be filled before Build, since the menu is compared as built. Clearing
        // the list first keeps the languages from piling up over the passes.
        host.languages.clear();
        host.languages.Add("German");
        host.languages.Add("French");
        host.languageName = c.current;
        host.userLanguageFile = c.userFile;
        Build();
        wxMenu* languages = frame->GetMenuBar()->FindItem(10021)->GetSubMenu();
        // Two entries come before the languages, so the first case expects 5 and the last, with
        // the user's file, 6.
        ASSERT_EQ(languages->GetMenuItemCount(), c.labels.size() + 2);
        for (size_t i = 0; i < c.labels.size(); ++i) {
            wxMenuItem* item = languages->FindItemByPosition(i + 2);
            EXPECT_EQ(item->GetId(), 17800 + static_cast<int>(i));
            // The labels are UTF-8 and one holds a letter outside ASCII, so they are converted
            // explicitly and not by the current locale.
            EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(c.labels[i]));
            // Comparing the mark of every entry also proves that no second one is checked.
            EXPECT_EQ(item->IsChecked(), item->GetId() == c.checked) << c.labels[i];
        }
        // Each pass must get rid of its window before the next Build reuses the weak reference, as
        // TearDown destroys only the window that frame refers to last.
        frame->Destroy();
        testsupport::PumpEvents();
    }
}
