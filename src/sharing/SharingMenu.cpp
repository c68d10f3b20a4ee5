// The sharing popup menu: every command of the sharing frame, its options in
// radio groups of their own submenus.
#include "sharing/SharedFrm.h"

#include "sharing/ShareMsgDlg.h"
#include "sharing/ShareToolsDlg.h"
#include "util/ReentryGuard.h"

#include <wx/intl.h>

namespace {

// The label is kept untranslated; RadioMenu translates it when the menu is built, which is why the
// tables below only mark their texts with wxTRANSLATE.
struct Entry {
    int id;
    const char* label;
};

// A submenu whose entries form one radio group.
wxMenu* RadioMenu(std::initializer_list<Entry> entries)
{
    // Radio items appended one after another form a single group. The menu belongs to whichever
    // parent menu it is appended to, so nothing here deletes it.
    wxMenu* menu = new wxMenu;
    for (const Entry& e : entries)
        menu->AppendRadioItem(e.id, wxGetTranslation(e.label));
    return menu;
}

}  // namespace

// Builds the whole menu and hands it to the caller, who owns it together with its submenus. Apart
// from the toolbar's tick no state is set here: SetStateMenus and UpdateMenuStates enable and
// disable the entries later.
wxMenu* BuildSharingMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(ID_SHARE_START, _("Start Sharing"));
    menu->Append(ID_SHARE_PAUSE, _("Pause Sharing"));
    wxMenu* remote =
        RadioMenu({{ID_SHARE_REMOTE_NONE, wxTRANSLATE("None")}, {ID_SHARE_REMOTE_USER, wxTRANSLATE("User")}});
    // A plain item after the two radio items ends their group, so choosing it runs a command and
    // does not move the radio mark.
    remote->Append(ID_SHARE_REMOTE_SELECT, _("Select User..."));
    menu->Append(ID_SHARE_REMOTE_CONTROL, _("Remote Control"), remote);
    menu->AppendSeparator();
    menu->Append(ID_SHARE_REFRESH_RATE, _("Refresh Rate"),
                 RadioMenu({{ID_SHARE_REFRESH_LOW, wxTRANSLATE("Low (less data)")},
                            {ID_SHARE_REFRESH_MEDIUM, wxTRANSLATE("Medium")},
                            {ID_SHARE_REFRESH_HIGH, wxTRANSLATE("High (more data)")}}));
    menu->Append(ID_SHARE_QUALITY, _("Image Quality"),
                 RadioMenu({{ID_SHARE_QUALITY_LOW, wxTRANSLATE("Low (less data)")},
                            {ID_SHARE_QUALITY_MEDIUM, wxTRANSLATE("Medium")},
                            {ID_SHARE_QUALITY_HIGH, wxTRANSLATE("High (more data)")}}));
    // The ids run on from ID_SHARE_VIEW_FIRST in the order of the labels, so ID_SHARE_VIEW_FIRST +
    // 3 is "100%"; a size put in between shifts the ids behind it.
    menu->Append(ID_SHARE_VIEW_SIZE, _("Attendee View Size"),
                 RadioMenu({{ID_SHARE_VIEW_FIRST, wxTRANSLATE("Auto size")},
                            {ID_SHARE_VIEW_FIRST + 1, "50%"},
                            {ID_SHARE_VIEW_FIRST + 2, "75%"},
                            {ID_SHARE_VIEW_FIRST + 3, "100%"},
                            {ID_SHARE_VIEW_FIRST + 4, "150%"},
                            {ID_SHARE_VIEW_FIRST + 5, "200%"},
                            {ID_SHARE_VIEW_FIRST + 6, "300%"}}));
    menu->Append(ID_SHARE_RESOLUTION, _("My Screen Resolution"),
                 RadioMenu({{ID_SHARE_RESOLUTION_ORIGINAL, wxTRANSLATE("Original")},
                            {ID_SHARE_RESOLUTION_1024, "1024 x 768"},
                            {ID_SHARE_RESOLUTION_800, "800 x 600"}}));
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_SHARE_ANNOTATION, _("Annotation"));
    menu->Append(ID_SHARE_PEN_SIZE, _("Pen Size"),
                 RadioMenu({{ID_SHARE_PEN_FINE, wxTRANSLATE("Fine")},
                            {ID_SHARE_PEN_MEDIUM, wxTRANSLATE("Medium")},
                            {ID_SHARE_PEN_BOLD, wxTRANSLATE("Bold")}}));
    menu->Append(ID_SHARE_PEN_COLOUR, _("Pen Color"),
                 RadioMenu({{ID_SHARE_PEN_GREEN, wxTRANSLATE("Green")},
                            {ID_SHARE_PEN_YELLOW, wxTRANSLATE("Yellow")},
                            {ID_SHARE_PEN_BLUE, wxTRANSLATE("Blue")},
                            {ID_SHARE_PEN_RED, wxTRANSLATE("Red")}}));
    menu->Append(ID_SHARE_PEN_STYLE, _("Pen Style"),
                 RadioMenu({{ID_SHARE_PEN_HIGHLIGHT, wxTRANSLATE("Highlighting")},
                            {ID_SHARE_PEN_OPAQUE, wxTRANSLATE("Opaque")}}));
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_SHARE_SHOW_TOOLBAR, _("Show Toolbar"))->Check(true);
    menu->Append(ID_SHARE_HELP, _("Sharing Help..."));
    menu->AppendSeparator();
    menu->Append(ID_SHARE_CLOSE, _("Close"));
    return menu;
}

// Brings the entries in line with the frame's fields just before the menu pops up, so code that
// changes those fields need not touch the menu.
void NSharedFrm::UpdateMenuStates()
{
    menu_->Enable(ID_SHARE_HELP, !annotating_);
    menu_->Enable(ID_SHARE_SHOW_TOOLBAR, !annotating_);
    if (annotating_) {
        menu_->Enable(ID_SHARE_REMOTE_CONTROL, false);
        menu_->Enable(ID_SHARE_RESOLUTION, false);
        return;
    }
    // Remote control needs both relay addresses; with either one empty the submenu is disabled and
    // its entries are left as they were.
    const bool relay = !relayServer_.empty() && !relayClient_.empty();
    menu_->Enable(ID_SHARE_REMOTE_CONTROL, relay);
    if (relay) {
        // The user entry needs an id and a name. Without both it is disabled and keeps its last
        // label.
        const bool user = !remoteUserId_.empty() && !remoteUserName_.empty();
        menu_->Enable(ID_SHARE_REMOTE_USER, user);
        if (user)
            menu_->SetLabel(ID_SHARE_REMOTE_USER, MenuLabelText(remoteUserName_));
        menu_->Enable(ID_SHARE_REMOTE_SELECT, !userPreset_);
    }
    // The resolution can be changed while sharing too.
    menu_->Enable(ID_SHARE_RESOLUTION, true);
}

void NSharedFrm::PopupSharingMenu(int x, int y)
{
    UpdateMenuStates();
    // PopupMenu returns only once the menu is closed, so the toolbar stays quiet while it is open
    // and then gets back the setting it had.
    const bool quiet = toolbar_->IsQuiet();
    toolbar_->SetQuiet(true);
    PopupMenu(menu_.get(), x, y);
    toolbar_->SetQuiet(quiet);
    // The menu took the pointer: annotation takes it back when idle.
    holdingPointer_ = false;
}

void NSharedFrm::OnShowToolbar(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    // The field decides, not the event: it is flipped first, then the tick and the toolbar follow
    // it.
    showToolbar_ = !showToolbar_;
    menu_->Check(ID_SHARE_SHOW_TOOLBAR, showToolbar_);
    toolbar_->SetExpanded(showToolbar_);
    PlaceToolbar();
    // Whatever hid the toolbar, the command brings it back with the frame.
    if (IsShown() && !toolbar_->IsShown())
        toolbar_->Show();
}

void NSharedFrm::OnSharingHelp(wxCommandEvent&)
{
    RunHint(!showHelp_);
}

// The dialog's box is the reverse of showHelp_. With showHelp_ true it opens unticked; if the user
// ticks it, showHelp_ becomes false, however the dialog was closed.
void NSharedFrm::RunHint(bool dontShow)
{
    NShareMsgDlg hint(this, ID_SHARE_HINT_DIALOG, _("Message"), wxDefaultPosition, wxSize(400, 300),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);
    hint.SetDontShow(dontShow);
    hint.ShowModal();
    showHelp_ = !hint.GetDontShow();
}

void NSharedFrm::ShowSharingMenu()
{
    HideTip();
    // Both positions are on the screen, while the popup wants one relative to the frame: a toolbar
    // at 500,200 and 30 high over a frame at 400,200 opens the menu at 100,30, right below the
    // toolbar.
    const wxRect toolbar = toolbar_->GetRect();
    const wxPoint frame = GetPosition();
    PopupSharingMenu(toolbar.x - frame.x, toolbar.y + toolbar.height - frame.y);
}

void NSharedFrm::OnRightUp(wxMouseEvent& event)
{
    // Mouse positions are already relative to the window, so they need no conversion.
    PopupSharingMenu(event.GetX(), event.GetY());
}
