/*
 * Puts an icon into the notification area and turns its menu commands into actions on the main
 * window. A press of either mouse button pops up the one menu the object owns, whose commands come
 * back through the event table to the open and exit handlers. Blinking is driven by a timer whose
 * ticks flip a file-wide flag. Icon changes go through ShowIcon, which also records what is shown
 * for the getters.
 */
#include "options/NTaskIcon.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/window.h>

wxDEFINE_EVENT(EVT_TASK_ICON_NOTICE, wxCommandEvent);

wxIMPLEMENT_CLASS(NTaskIcon, wxTaskBarIcon);

wxBEGIN_EVENT_TABLE(NTaskIcon, wxTaskBarIcon)
    EVT_TIMER(NTaskIcon::ID_BLINK_TIMER, NTaskIcon::OnBlinkTimer)
    EVT_TASKBAR_LEFT_DOWN(NTaskIcon::OnMouseDown)
    EVT_TASKBAR_RIGHT_DOWN(NTaskIcon::OnMouseDown)
    EVT_MENU(NTaskIcon::ID_OPEN, NTaskIcon::OnOpen)
    EVT_MENU(NTaskIcon::ID_EXIT, NTaskIcon::OnExit)
    EVT_COMMAND(wxID_ANY, EVT_TASK_ICON_NOTICE, NTaskIcon::OnNotice)
wxEND_EVENT_TABLE()

namespace {

// Which icon the next blink shows; one for the whole program, as there is one icon.
bool g_blinkAlternate = false;

}  // namespace

wxMenu* CreateTaskBarMenu(const wxString& openLabel)
{
    auto* menu = new wxMenu;
    menu->Append(NTaskIcon::ID_OPEN, openLabel);
    menu->AppendSeparator();
    menu->Append(NTaskIcon::ID_EXIT, _("Exit"));
    return menu;
}

wxIcon MakeDimmedIcon(const wxIcon& icon)
{
    wxIcon dimmed;
    // An invalid icon has no pixels to convert, so the result is then an empty icon.
    if (icon.IsOk())
        dimmed.CopyFromBitmap(wxBitmap(wxBitmap(icon).ConvertToImage().ConvertToDisabled()));
    return dimmed;
}

NTaskIcon::NTaskIcon(wxWindow* mainWindow, const wxString& displayName, const wxIcon& icon,
                     const wxString& tooltip, OpenFunction showAndOpen)
    : tooltip(tooltip),
      normalIcon(icon),
      alternateIcon(MakeDimmedIcon(icon)),
      blinkTimer(this, ID_BLINK_TIMER),
      mainWindow(mainWindow),
      displayName(displayName),
      showAndOpen(std::move(showAndOpen))
{
    // Runs after the initialisers because the label is built from displayName.
    CreateMenu();
    ShowIcon(false, tooltip);
}

NTaskIcon::~NTaskIcon()
{
    blinkTimer.Stop();
    delete menu;
}

void NTaskIcon::ShowIcon(bool alternate, const wxString& text)
{
    SetIcon(alternate ? alternateIcon : normalIcon, text);
    showsAlternate = alternate;
    shownTooltip = text;
}

void NTaskIcon::Blink(bool on, const wxString&)
{
    if (on) {
        // The first change comes a full interval later, after 1000 ms; calling this again while
        // blinking restarts that wait.
        blinkTimer.Start(kBlinkMilliseconds);
        return;
    }
    blinkTimer.Stop();
    ShowIcon(false, tooltip);
}

void NTaskIcon::UpdateRoom(bool, const wxString&) {}

void NTaskIcon::CreateMenu()
{
    // Null on the first call, where delete does nothing. A pointer taken from GetMenu earlier is
    // dead after this.
    delete menu;
    menu = CreateTaskBarMenu(wxString::Format(_("Open %s"), displayName));
}

void NTaskIcon::OnBlinkTimer(wxTimerEvent&)
{
    g_blinkAlternate = !g_blinkAlternate;
    ShowIcon(g_blinkAlternate, tooltip + "\n" + _("In progress"));
}

void NTaskIcon::OnMouseDown(wxTaskBarIconEvent&)
{
    PopupMenu(menu);
}

// The path comes as the command's text, a copy that nobody has to free.
void NTaskIcon::OnOpen(wxCommandEvent& event)
{
    if (showAndOpen) {
        showAndOpen(event.GetString());
        return;
    }
    // The weak reference turns null when the window is destroyed, so a late command does nothing.
    if (mainWindow) {
        mainWindow->Show();
        mainWindow->Raise();
    }
}

void NTaskIcon::OnExit(wxCommandEvent&)
{
    if (!mainWindow)
        return;
    wxCommandEvent exit(wxEVT_MENU, ID_MAIN_EXIT);
    exit.SetEventObject(mainWindow);
    // Posted rather than processed here, so this handler returns before the window acts on the
    // command.
    wxPostEvent(mainWindow->GetEventHandler(), exit);
}

void NTaskIcon::OnNotice(wxCommandEvent&) {}
