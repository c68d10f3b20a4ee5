// The main window's controls: toolbar, notebook pages, header strip and
// information panel.
#include "mainframe/MainFrm.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainToolBar.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/TextCtrl.h"
#include "mainframe/ThumbnailGrid.h"
#include "platform/ListLabelEditEnd.h"
#include "platform/NotebookTabs.h"
#include "platform/ToolTipHider.h"
#include "util/ListColumns.h"

using namespace mainframe_ids;

namespace {

// Gap in pixels around sizer items. AddEmptyListHint also subtracts it twice from the page width
// when it wraps its text, so the border given to the hint's sizer item and that sum must go on
// using the same value.
constexpr int kBorder = 5;
// How long a list's "Right-click for options" tip stands while the pointer rests.
constexpr int kListTipMilliseconds = 5000;
// The size a report list asks for when empty; the slides' pictures start with it too.
const wxSize kInitialListSize(400, 170);
// NewPageToolBar gives this style to the bars inside the pages; the frame's own toolbar has a
// different one, with text beside its pictures.
const long kPageToolBarStyle = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER;

// A list's row pictures in both sizes, as the toolbars': the rows take the one
// that fits the screen's scale.
wxVector<wxBitmapBundle> ListPictures(std::initializer_list<BuiltInPicture> pictures)
{
    // The order of the arguments is kept, and it becomes the image index that list items use.
    // SetUpLists passes Registration, TriangleUp and TriangleDown, which get the indexes 0, 1 and
    // 2, so reordering a call changes the picture each index means.
    wxVector<wxBitmapBundle> bundles;
    for (BuiltInPicture picture : pictures)
        bundles.push_back(GetBuiltInBundle(picture));
    return bundles;
}

// An empty tip sets no tooltip at all, as for the folder and status buttons, which are also the
// ones made without a frame. The picture is looked up by its name.
wxBitmapButton* PictureButton(wxWindow* parent, int id, const char* picture, const wxString& tip,
                              bool framed = true)
{
    auto* button = new wxBitmapButton(parent, id, NMainFrm::GetBitmapResource(picture),
                                      wxDefaultPosition, wxDefaultSize, framed ? 0 : wxBORDER_NONE);
    if (!tip.empty())
        button->SetToolTip(tip);
    return button;
}

// Each page gets its vertical sizer here, and the page creators and AddEmptyListHint use
// GetSizer() without a null check. A page made in another way needs a sizer before it is handed to
// them.
wxPanel* NewPage(wxWindow* parent, int id, long extraStyle = 0)
{
    auto* page = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | extraStyle);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    return page;
}

// A text above the list that says what to do while the list is empty
// (empty() tells); the list checks it whenever the window is idle, so the
// line follows the list's filling and the interface language.
void AddEmptyListHint(wxWindow* page, wxListCtrl* list, const char* text, std::function<bool()> empty)
{
    // The label starts empty and hidden; the first check of the list fills it in and decides
    // whether it shows.
    auto* hint = new wxStaticText(page, wxID_STATIC, wxEmptyString);
    hint->Hide();
    // Its width follows the page's; it never widens the window.
    hint->SetMinSize(wxSize(1, -1));
    // The hint goes to the end of the page's sizer, so it stands above the list only if this
    // function is called before the caller adds the list.
    page->GetSizer()->Add(hint, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    // The text wraps at the page's width, so that a longer translation or a
    // larger font takes more lines and is never cut; it is wrapped again
    // whenever the language or the width changes. True when it changed.
    struct Shown {
        wxString text;
        // The computed width is at least 1, so -1 never matches it and the first call of wrap
        // always sets the label.
        int width = -1;
        bool onScreen = false;
    };
    // Both handlers below outlive this function and must see the same record. A plain struct
    // captured by value would give each lambda its own copy, and a wrap done by one would go
    // unnoticed by the other.
    auto shown = std::make_shared<Shown>();
    // The lambda keeps the bare pointer to the text, so callers must pass a string that lives as
    // long as the page, such as a literal. It is marked with wxTRANSLATE there and translated only
    // here, on each call, which is how a change of language is noticed.
    auto wrap = [page, hint, text, shown]() {
        const wxString label = wxGetTranslation(text);
        // Takes off the hint's left and right borders: a page 400 pixels wide leaves 400 - 2 * 5 =
        // 390. The maximum keeps the result at 1 for a page that has no size yet.
        const int width = std::max(1, page->GetClientSize().x - 2 * kBorder);
        // The comparison uses the stored text, not the control's label, because Wrap puts line
        // breaks into the label and it would then differ from the translation on each check.
        if (label == shown->text && width == shown->width)
            return false;
        shown->text = label;
        shown->width = width;
        // Setting the full text again removes the breaks of the previous wrap, so that lines can
        // join up when the page has become wider. Breaks written in the text itself stay.
        hint->SetLabel(label);
        // A page not laid out yet (a notebook's page behind others) is not
        // wrapped to: its lines stay as written until it has its width.
        if (width > 20 * hint->GetCharWidth())
            hint->Wrap(width);
        // Also true when the text was left unwrapped, since the label was set anew and the page
        // has to be laid out for it.
        return true;
    };
    // The page lays itself out after its size event, with the new lines.
    page->Bind(wxEVT_SIZE, [wrap](wxSizeEvent& event) {
        // Skipping passes the event on to the default handling that lays out the page; without it
        // the page's controls would stay where they were.
        event.Skip();
        // The result is not needed here, because the layout follows the size event in any case.
        wrap();
    });
    // The callback is copied into the handler and called at each update, so it has to be cheap,
    // and whatever it captures must outlive the list. The callers capture the frame and read its
    // controls afresh each time.
    list->Bind(wxEVT_UPDATE_UI, [page, hint, wrap, empty, shown](wxUpdateUIEvent& event) {
        event.Skip();
        bool changed = wrap();
        // A page brought to the front is checked against the window's size.
        if (page->IsShownOnScreen() != shown->onScreen) {
            // Flipping the record makes each switch of the page count once. Leaving the screen
            // counts as a change too, but then only the page is laid out, as the test further down
            // returns before the window is resized.
            shown->onScreen = !shown->onScreen;
            changed = true;
        }
        const bool show = empty();
        if (hint->IsShown() != show) {
            // A sizer gives no room to a hidden window, so the list gains or loses the hint's
            // height, but only once the page is laid out again below.
            hint->Show(show);
            changed = true;
        }
        // Update events come again and again while the program is idle. Without this return each
        // of them would lay out the page and measure the whole window.
        if (!changed)
            return;
        page->Layout();
        // More lines than the window was fitted to (the text is hidden then)
        // make it taller rather than cut the text or the list.
        auto* window = wxDynamicCast(wxGetTopLevelParent(page), wxTopLevelWindow);
        // A maximized window has to keep its size, a window without a sizer cannot be measured,
        // and a page behind others must not change the size of what the user sees.
        if (!window || window->IsMaximized() || !window->GetSizer() || !page->IsShownOnScreen())
            return;
        // This is the smallest client area in which the window's whole sizer fits, with the hint's
        // current number of lines counted in.
        const wxSize needed = window->GetSizer()->ComputeFittingClientSize(window);
        const wxSize client = window->GetClientSize();
        // Only the height changes, and it only grows: with 520 needed and 500 present the client
        // area becomes 520 high at the same width, while with 480 needed nothing happens. The
        // window does not shrink back when the hint goes away.
        if (needed.y > client.y)
            window->SetClientSize(client.x, needed.y);
    });
}

// A page tool: no text, the quoted help as tooltip, a 20 x 20 picture.
void AddPageTool(MainToolBar* bar, int id, const char* picture, const wxString& help,
                 wxItemKind kind = wxITEM_NORMAL)
{
    bar->AddTool(id, wxEmptyString, NMainFrm::GetBitmapResource(picture), help, kind);
}

// The bar comes back empty and not yet realized: the caller adds its tools and controls and then
// calls Realize, without which the tools would not appear properly.
MainToolBar* NewPageToolBar(wxWindow* parent, int id)
{
    auto* bar = new MainToolBar(parent, id, wxDefaultPosition, wxDefaultSize, kPageToolBarStyle);
    bar->SetToolBitmapSize(wxSize(20, 20));
    return bar;
}

}  // namespace

// The order matters. The page creators use notebook as their parent, and CreateHeaderStrip and
// CreateInfoPanel append to frameSizer, so both must exist first; the sequence of calls also puts
// the notebook, the header strip and the information panel from top to bottom. The lists are
// created without columns, and SetUpLists, which adds them, can run only after this.
void NMainFrm::CreateControls()
{
    toolBar = new MainToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_HORZ_TEXT | wxBORDER_NONE, "toolbar");
    toolBar->SetToolBitmapSize(wxSize(24, 24));
    // Text and help hold the untranslated strings, which wxTRANSLATE only marks for the catalogs;
    // the loop below translates them when it builds the bar. An empty text means a tool with a
    // picture only.
    struct Tool {
        int id;
        const char* text;
        const char* help;
        const char* picture;
        wxItemKind kind;
    };
    // The rows appear on the bar in this order. A separator row has null pointers, so only its
    // kind may be read.
    const Tool tools[] = {
        {ID_TOOL_NEW, wxTRANSLATE("New"), wxTRANSLATE("New meeting"), "img/newmeeting.gif", wxITEM_NORMAL},
        {ID_TOOL_INVITE, wxTRANSLATE("Invite"), wxTRANSLATE("Send meeting invitation"), "img/mail1.png", wxITEM_NORMAL},
        {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
        {ID_TOOL_START, wxTRANSLATE("Start"), wxTRANSLATE("Start/replay meeting"), "img/startmeeting.gif", wxITEM_NORMAL},
        {ID_TOOL_STOP, wxTRANSLATE("End"), wxTRANSLATE("End/leave meeting"), "img/endmeeting.xpm", wxITEM_NORMAL},
        {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
        {ID_TOOL_VIEWER, "", wxTRANSLATE("Show meeting viewer"), "img/viewer.gif", wxITEM_NORMAL},
        {ID_TOOL_SHARE_SCREEN, "", wxTRANSLATE("Share screen"), "img/monitor4.gif", wxITEM_CHECK},
        {ID_TOOL_WHITEBOARD, "", wxTRANSLATE("Share whiteboard"), "img/whiteboard3.xpm", wxITEM_NORMAL},
        {ID_TOOL_PICTURE, "", wxTRANSLATE("Share picture"), "img/photo2.gif", wxITEM_NORMAL},
        {ID_TOOL_SCREENSHOT, "", wxTRANSLATE("Send screenshot"), "img/camera1.gif", wxITEM_NORMAL},
        {ID_TOOL_SEND_FILE, "", wxTRANSLATE("Send file"), "img/sendfile.xpm", wxITEM_NORMAL},
        {ID_TOOL_POLL, "", wxTRANSLATE("Polling/quiz"), "img/polling2.xpm", wxITEM_NORMAL},
    };
    for (const Tool& tool : tools) {
        // This test has to come first, because the code after it dereferences the text pointer,
        // which is null for a separator.
        if (tool.kind == wxITEM_SEPARATOR) {
            toolBar->AddSeparator();
            continue;
        }
        // The empty string is not looked up: in a gettext catalog the empty key belongs to the
        // catalog's header, which could otherwise end up as the tool's label.
        const wxString text = *tool.text ? wxGetTranslation(tool.text) : wxString();
        toolBar->AddTool(tool.id, text, GetBitmapResource(tool.picture), wxGetTranslation(tool.help),
                         tool.kind);
    }
    // Realize comes after the last tool, since tools added later would need another call to show
    // up.
    toolBar->Realize();
    SetToolBar(toolBar);

    frameSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(frameSizer);

    notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC,
                              "notebook");
    // The order of these calls fixes the page indexes, from 0 for Meetings to 6 for the live page,
    // whose tab starts without a title.
    notebook->AddPage(CreateMeetingsPage(), _("Meetings"));
    notebook->AddPage(CreateAttendeesPage(), _("Attendees"));
    notebook->AddPage(CreateMessagesPage(), _("Messages"));
    notebook->AddPage(CreatePresentationsPage(), _("Presentations"));
    notebook->AddPage(CreateRegistrationsPage(), _("Registrations"));
    notebook->AddPage(CreateReportsPage(), _("Reports"));
    notebook->AddPage(CreateLivePage(), wxEmptyString);
    ShowAllTabs(notebook);
    // The proportion of 1 lets the notebook take the spare height of the window; the header strip
    // and the information panel are added with 0 and do not share in it.
    frameSizer->Add(notebook, 1, wxEXPAND | wxALL, kBorder);

    CreateHeaderStrip();
    CreateInfoPanel();
    CreateMenuBar();
}

// Stacks the address row, a row with status text and buttons, and the list, which takes the
// remaining height. The page is already a child of the notebook, but it becomes a tab only when
// CreateControls adds the returned pointer.
wxPanel* NMainFrm::CreateMeetingsPage()
{
    meetingsPage = NewPage(notebook, ID_MEETINGS_PAGE);
    wxSizer* page = meetingsPage->GetSizer();

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(meetingsPage, wxID_STATIC, _("Room Address:")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A listed room is chosen from the list; a room's address can be typed and
    // entered with Enter or the Go button.
    roomCombo = new wxComboBox(meetingsPage, ID_ROOM_COMBO, wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, 0, nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    row1->Add(roomCombo, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    goButton = PictureButton(meetingsPage, ID_GO_BUTTON, "img/forward.xpm", _("Go to the meeting room"));
    row1->Add(goButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row1, 0, wxEXPAND);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    folderButton = PictureButton(meetingsPage, ID_FOLDER_BUTTON, "img/folder1.gif", wxEmptyString, false);
    row2->Add(folderButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    roomStatusText = new wxStaticText(meetingsPage, wxID_STATIC, wxEmptyString);
    row2->Add(roomStatusText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Takes up the free width, so the status text stays at the left and the buttons that follow
    // stand at the right edge.
    row2->AddStretchSpacer();
    editRoomButton = PictureButton(meetingsPage, ID_EDIT_ROOM_BUTTON, "img/edit.xpm", _("Edit..."));
    viewPageButton = PictureButton(meetingsPage, ID_VIEW_PAGE_BUTTON, "img/preview5.xpm", _("View Web page"));
    deleteRoomButton = PictureButton(meetingsPage, ID_DELETE_ROOM_BUTTON, "img/trashcan2.xpm", _("Delete"));
    refreshButton = PictureButton(meetingsPage, ID_REFRESH_BUTTON, "img/refresh20.gif", _("Refresh meetings"));
    for (wxWindow* button : {editRoomButton, viewPageButton, deleteRoomButton, refreshButton})
        row2->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row2, 0, wxEXPAND);

    meetingsList = new wxListCtrl(meetingsPage, ID_MEETINGS_LIST, wxDefaultPosition, wxDefaultSize,
                                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    // Held by a unique_ptr, while the controls around it are deleted by their parent windows. It
    // is given the list, so the list has to be created first.
    meetingTitleEditEnd = std::make_unique<ListLabelEditEnd>(meetingsList);
    meetingsList->SetToolTip(_("Right-click for options"));
    LimitToolTipTime(meetingsList, kListTipMilliseconds);
    // The condition asks the room combo box, not the list: with one room in the combo box and no
    // rows in the list the hint stays hidden.
    AddEmptyListHint(meetingsPage, meetingsList,
                     wxTRANSLATE("You have no meeting room yet. Create one with File > New Meeting Room,\n"
                                 "or type the address of an existing room above and press Enter."),
                     [this] { return roomCombo->GetCount() == 0; });
    page->Add(meetingsList, 1, wxEXPAND | wxALL, kBorder);
    return meetingsPage;
}

wxPanel* NMainFrm::CreateAttendeesPage()
{
    attendeesPage = NewPage(notebook, ID_ATTENDEES_PAGE);
    wxSizer* page = attendeesPage->GetSizer();

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(attendeesPage, wxID_STATIC, _("Meeting URL:")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A read-only text control, unlike a static text, lets the user select and copy the address.
    meetingUrlText = new wxTextCtrl(attendeesPage, ID_MEETING_URL_TEXT, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY | wxTE_AUTO_URL | wxBORDER_STATIC);
    row1->Add(meetingUrlText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row1, 0, wxEXPAND);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    statusButton = PictureButton(attendeesPage, ID_STATUS_BUTTON, "img/greenball.xpm", wxEmptyString, false);
    row2->Add(statusButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    attendeeStatusText = new wxStaticText(attendeesPage, wxID_STATIC, wxEmptyString);
    row2->Add(attendeeStatusText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row2->AddStretchSpacer();
    row2->Add(new wxStaticText(attendeesPage, wxID_STATIC, _("Meeting ID:")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    meetingIdText = new wxStaticText(attendeesPage, wxID_STATIC, wxEmptyString);
    row2->Add(meetingIdText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row2, 0, wxEXPAND);

    attendeesList = new wxListCtrl(attendeesPage, ID_ATTENDEES_LIST, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_SINGLE_SEL);
    attendeesList->SetToolTip(_("Right-click for options"));
    LimitToolTipTime(attendeesList, kListTipMilliseconds);
    page->Add(attendeesList, 1, wxEXPAND | wxALL, kBorder);
    return attendeesPage;
}

// Stacks the message view, the entry and the recipient row; only the view grows with the page. The
// recipient choice is left empty here.
wxPanel* NMainFrm::CreateMessagesPage()
{
    messagesPage = NewPage(notebook, ID_MESSAGES_PAGE);
    wxSizer* page = messagesPage->GetSizer();

    messageView = new NTextCtrl(messagesPage, ID_MESSAGE_VIEW, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize,
                                wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH | wxTE_AUTO_URL | wxBORDER_STATIC);
    messageView->SetToolTip(_("Drop file here to send"));
    page->Add(messageView, 1, wxEXPAND | wxALL, kBorder);
    // Enter sends the message, so the entry asks for it.
    messageEntry = new wxTextCtrl(messagesPage, ID_MESSAGE_ENTRY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER | wxTE_AUTO_URL |
                                      wxTE_NOHIDESEL | wxWANTS_CHARS);
    // With proportion 0 the entry keeps its own height and leaves the rest to the view above. It
    // asks for the Tab key as well, so Tab reaches the entry instead of moving the focus on.
    page->Add(messageEntry, 0, wxEXPAND | wxALL, kBorder);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(messagesPage, wxID_STATIC, _("Send message to:")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    recipientChoice = new wxChoice(messagesPage, ID_RECIPIENT_CHOICE);
    row->Add(recipientChoice, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* send = new wxButton(messagesPage, ID_SEND_BUTTON, _("Send"));
    send->SetToolTip(_("Send message"));
    row->Add(send, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row, 0, wxEXPAND);
    return messagesPage;
}

wxPanel* NMainFrm::CreatePresentationsPage()
{
    presentationsPage = NewPage(notebook, ID_PRESENTATIONS_PAGE);
    wxSizer* page = presentationsPage->GetSizer();

    // Until its page is first shown and laid out, an empty view would get a
    // height below what its scroll bars need: the views start as large as
    // the lists of the other pages.
    slidesGrid = new ThumbnailGrid(presentationsPage, ID_SLIDES_GRID, wxDefaultPosition, kInitialListSize);
    slidesGrid->SetToolTip(_("Double-click a slide to show"));
    page->Add(slidesGrid, 1, wxEXPAND | wxALL, kBorder);
    slidesList = new wxListCtrl(presentationsPage, ID_SLIDES_LIST, wxDefaultPosition, kInitialListSize,
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    slidesList->SetToolTip(_("Double-click a slide to show"));
    // The grid and the list are both in the sizer, but a hidden window takes no room, so the two
    // share one area as long as only one of them is shown. Whoever shows the other must hide this
    // one's partner and lay out the page.
    slidesList->Hide();
    page->Add(slidesList, 1, wxEXPAND | wxALL, kBorder);

    slidesToolBar = NewPageToolBar(presentationsPage, ID_SLIDES_TOOLBAR);
    // A control placed on a toolbar must be created as the toolbar's child before AddControl is
    // called, as is done for the choices and the search field on the other pages' bars too.
    presentationChoice = new PresentationChoice(slidesToolBar, ID_PRESENTATION_CHOICE);
    slidesToolBar->AddControl(presentationChoice);
    AddPageTool(slidesToolBar, ID_TOOL_IMPORT_PRESENTATION, "img/openfolder20.gif", _("Import presentation"));
    AddPageTool(slidesToolBar, ID_TOOL_DELETE_PRESENTATION, "img/trashcan20.gif", _("Delete presentation"));
    AddPageTool(slidesToolBar, ID_TOOL_REFRESH_SLIDES, "img/refresh20.gif", _("Refresh slides"));
    slidesToolBar->AddSeparator();
    // Adjacent radio tools form one group, in which pressing one releases the other. The first of
    // a group starts pressed, which agrees with the grid being visible and the list hidden above.
    // A tool of another kind between the two would split the group.
    AddPageTool(slidesToolBar, ID_TOOL_ICON_VIEW, "img/iconview20.gif", _("Icon view"), wxITEM_RADIO);
    AddPageTool(slidesToolBar, ID_TOOL_LIST_VIEW, "img/listview20.gif", _("List view"), wxITEM_RADIO);
    slidesToolBar->AddSeparator();
    AddPageTool(slidesToolBar, ID_TOOL_PREVIOUS_SLIDE, "img/previous20.gif", _("Previous slide"));
    AddPageTool(slidesToolBar, ID_TOOL_NEXT_SLIDE, "img/next20.gif", _("Next slide"));
    slidesToolBar->Realize();
    page->Add(slidesToolBar, 0, wxEXPAND | wxALL, kBorder);
    return presentationsPage;
}

wxPanel* NMainFrm::CreateRegistrationsPage()
{
    registrationsPage = NewPage(notebook, ID_REGISTRATIONS_PAGE);
    wxSizer* page = registrationsPage->GetSizer();

    // There is no wxLC_SINGLE_SEL here, so several registrations can be selected at once.
    registrationsList = new wxListCtrl(registrationsPage, ID_REGISTRATIONS_LIST, wxDefaultPosition,
                                       wxDefaultSize, wxLC_REPORT);
    registrationsList->SetToolTip(_("Double-click an item to show"));
    // An empty list alone does not bring up the hint: with 0 rows and registrationsUnread set it
    // stays hidden, and with 0 rows and the flag cleared it shows.
    AddEmptyListHint(registrationsPage, registrationsList,
                     wxTRANSLATE("No registrations. People who register on a meeting's registration page are\n"
                                 "listed here: choose the meeting below and click Refresh."),
                     [this] { return registrationsList->GetItemCount() == 0 && !registrationsUnread; });
    page->Add(registrationsList, 1, wxEXPAND | wxALL, kBorder);

    registrationsToolBar = NewPageToolBar(registrationsPage, ID_REGISTRATIONS_TOOLBAR);
    registrationMeetingChoice = new wxChoice(registrationsToolBar, ID_REGISTRATION_MEETING_CHOICE);
    registrationMeetingChoice->SetToolTip(_("Select meeting"));
    registrationsToolBar->AddControl(registrationMeetingChoice);
    registrationsToolBar->AddSeparator();
    AddPageTool(registrationsToolBar, ID_TOOL_SHOW_REGISTRATIONS, "img/select20.gif", _("Show selections"));
    registrationFormatChoice = new wxChoice(registrationsToolBar, ID_REGISTRATION_FORMAT_CHOICE);
    // The labels are translated and can differ by language, but the positions do not: html is 0,
    // xml 1, text 2 and csv 3. Code that reads the choice can rely on the index, so new formats
    // belong at the end.
    for (const wxString& format : {_("html"), _("xml"), _("text"), _("csv")})
        registrationFormatChoice->Append(format);
    registrationFormatChoice->SetSelection(0);
    registrationsToolBar->AddControl(registrationFormatChoice);
    AddPageTool(registrationsToolBar, ID_TOOL_REFRESH_REGISTRATIONS, "img/refresh20.gif",
                _("Refresh registrations"));
    registrationsToolBar->Realize();
    page->Add(registrationsToolBar, 0, wxEXPAND | wxALL, kBorder);
    return registrationsPage;
}

wxPanel* NMainFrm::CreateReportsPage()
{
    reportsPage = NewPage(notebook, ID_REPORTS_PAGE);
    wxSizer* page = reportsPage->GetSizer();

    // The list has no header row, which is why SetUpLists gives its columns empty titles. Several
    // reports can be selected at once.
    reportsList = new wxListCtrl(reportsPage, ID_REPORTS_LIST, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_NO_HEADER);
    reportsList->SetToolTip(_("Double-click an item to show"));
    // As with the registrations, the hint needs both an empty list and a cleared reportsUnread.
    AddEmptyListHint(reportsPage, reportsList,
                     wxTRANSLATE("No meeting logs. Each meeting held in this room leaves a log that is listed\n"
                                 "here: click Refresh to load them."),
                     [this] { return reportsList->GetItemCount() == 0 && !reportsUnread; });
    page->Add(reportsList, 1, wxEXPAND | wxALL, kBorder);

    reportsToolBar = NewPageToolBar(reportsPage, ID_REPORTS_TOOLBAR);
    // Enter starts the search; the empty field asks for the words, and is
    // wide enough to show that request whole.
    reportSearchText = new wxTextCtrl(reportsToolBar, ID_REPORT_SEARCH_TEXT, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxTE_PROCESS_ENTER);
    // The field must exist by now, and it gets its final size before the toolbar takes it in.
    SetReportSearchHint();
    reportsToolBar->AddControl(reportSearchText);
    AddPageTool(reportsToolBar, ID_TOOL_SEARCH_REPORTS, "img/search20.gif", _("Search selections"));
    AddPageTool(reportsToolBar, ID_TOOL_SHOW_REPORTS, "img/select20.gif", _("Show selections"));
    reportFormatChoice = new wxChoice(reportsToolBar, ID_REPORT_FORMAT_CHOICE);
    // The positions 0 to 2 mean the same as in the registrations' choice, but there is no csv
    // here.
    for (const wxString& format : {_("html"), _("xml"), _("text")})
        reportFormatChoice->Append(format);
    reportFormatChoice->SetSelection(0);
    reportsToolBar->AddControl(reportFormatChoice);
    AddPageTool(reportsToolBar, ID_TOOL_REFRESH_REPORTS, "img/refresh20.gif", _("Refresh reports"));
    reportsToolBar->Realize();
    page->Add(reportsToolBar, 0, wxEXPAND | wxALL, kBorder);
    return reportsPage;
}

// Reads the translation anew on each call, so it can be called again after a change of language to
// replace the hint and fit the width to it. It needs reportSearchText to exist.
void NMainFrm::SetReportSearchHint()
{
    const wxString hint = _("Enter search words");
    reportSearchText->SetHint(hint);
    // The two extra spaces leave some slack after the hint, and GetSizeFromTextSize adds what the
    // control needs around its text. Measuring the translated string makes a longer translation
    // give a wider field.
    const wxSize size = reportSearchText->GetSizeFromTextSize(reportSearchText->GetTextExtent(hint + "  "));
    // The minimum keeps a later layout from making the field narrower than its hint, while SetSize
    // applies the new size at once.
    reportSearchText->SetMinSize(size);
    reportSearchText->SetSize(size);
}

wxPanel* NMainFrm::CreateLivePage()
{
    livePage = NewPage(notebook, ID_LIVE_PAGE, wxBORDER_STATIC);
    wxSizer* page = livePage->GetSizer();

    // An empty space above the title; in a vertical sizer its 15 pixels of height are what pushes
    // the title down.
    page->Add(5, 15);
    liveTitleText = new wxStaticText(livePage, wxID_STATIC, wxEmptyString);
    // Where this face is not installed, the swiss family given with it leads to a similar sans
    // serif font.
    liveTitleText->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                                  "Microsoft Sans Serif"));
    page->Add(liveTitleText, 0, wxALL, kBorder);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(livePage, wxID_STATIC, _("Meeting ID:")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             kBorder);
    liveMeetingIdText = new wxTextCtrl(livePage, ID_LIVE_MEETING_ID_TEXT, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY);
    row->Add(liveMeetingIdText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(row, 0, wxEXPAND);

    liveUrlText = new wxTextCtrl(livePage, ID_LIVE_URL_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_READONLY | wxTE_AUTO_URL);
    page->Add(liveUrlText, 0, wxEXPAND | wxALL, kBorder);
    return livePage;
}

// Appends its panel to frameSizer, so it has to run after the notebook was added and before
// CreateInfoPanel for the strip to stand between them.
void NMainFrm::CreateHeaderStrip()
{
    headerPanel = new wxPanel(this, ID_HEADER_PANEL, wxDefaultPosition, wxDefaultSize,
                              wxBORDER_STATIC | wxTAB_TRAVERSAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    headerPanel->SetSizer(row);
    personButton = new wxBitmapButton(headerPanel, ID_PERSON_BUTTON, GetBuiltInBundle(BuiltInPicture::Person),
                                      wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    row->Add(personButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    headerStatusText = new wxStaticText(headerPanel, wxID_STATIC, wxEmptyString);
    row->Add(headerStatusText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(5, 5);
    userNameText = new wxStaticText(headerPanel, wxID_STATIC, wxEmptyString);
    row->Add(userNameText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The stretching space keeps the user name at the left and the information button at the right
    // edge at any window width.
    row->AddStretchSpacer();
    row->Add(5, 5);
    infoButton = new wxBitmapButton(headerPanel, ID_INFO_BUTTON, GetBuiltInBundle(BuiltInPicture::TriangleDown));
    infoButton->SetToolTip(_("Show/hide information"));
    row->Add(infoButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    frameSizer->Add(headerPanel, 0, wxEXPAND | wxALL, kBorder);
}

void NMainFrm::CreateInfoPanel()
{
    // Asks for a height of 120 pixels and leaves the width to the sizer, which expands the panel
    // across the window.
    infoPanel = new wxPanel(this, ID_INFO_PANEL, wxDefaultPosition, wxSize(-1, 120),
                            wxBORDER_RAISED | wxTAB_TRAVERSAL);
    auto* box = new wxBoxSizer(wxVERTICAL);
    infoPanel->SetSizer(box);
    infoText = new wxTextCtrl(infoPanel, ID_INFO_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY | wxTE_MULTILINE | wxTE_AUTO_URL | wxBORDER_STATIC);
    box->Add(infoText, 1, wxEXPAND | wxALL, kBorder);
    frameSizer->Add(infoPanel, 0, wxEXPAND | wxALL, kBorder);
}

// Run this once, after CreateControls: the lists must exist, and a second run would insert the
// columns again. The attendees' list gets nothing here.
void NMainFrm::SetUpLists()
{
    meetingsList->InsertColumn(0, _("Meeting Title"), wxLIST_FORMAT_LEFT, 180);
    meetingsList->InsertColumn(1, _("Time"), wxLIST_FORMAT_LEFT, 115);
    meetingsList->InsertColumn(2, _("Status"), wxLIST_FORMAT_LEFT, 115);
    // Pictures are added in counting order, so the list's image index i is the picture that
    // GetMeetingPicture returns for i, from 0 up to kMeetingPictureCount - 1.
    wxVector<wxBitmapBundle> meetingPictures;
    for (int i = 0; i < kMeetingPictureCount; ++i)
        meetingPictures.push_back(GetMeetingPicture(i));
    meetingsList->SetSmallImages(meetingPictures);
    KeepListColumnsFitted(meetingsList, 0);

    registrationsList->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 165);
    registrationsList->InsertColumn(1, _("Email"), wxLIST_FORMAT_LEFT, 130);
    registrationsList->InsertColumn(2, _("Time"), wxLIST_FORMAT_LEFT, 120);
    // The row picture, then the header arrows of a sorted column.
    registrationsList->SetSmallImages(
        ListPictures({BuiltInPicture::Registration, BuiltInPicture::TriangleUp, BuiltInPicture::TriangleDown}));

    // The second column is aligned right, and neither has a title because the header is switched
    // off.
    reportsList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 180);
    reportsList->InsertColumn(1, wxEmptyString, wxLIST_FORMAT_RIGHT, 100);
    reportsList->SetSmallImages(ListPictures({BuiltInPicture::Report}));

    // No width is passed, so both columns start at the control's default width.
    slidesList->InsertColumn(0, wxEmptyString);
    slidesList->InsertColumn(1, wxEmptyString);
    // The list has a single picture, so 0 is the only valid image index for its rows.
    slidesList->SetSmallImages(ListPictures({BuiltInPicture::Slide}));
}
