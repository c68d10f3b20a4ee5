// The program's icon in the desktop's notification area: a tooltip, a menu
// that opens the main window or exits the program, and blinking while a
// meeting runs. The application keeps a slot for it that nothing fills, so
// no run of the program shows it.
#pragma once

#include <functional>
#include <wx/icon.h>
#include <wx/taskbar.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxMenu;
class wxWindow;

// The notification-area menu: 11561 with the caller's label, a separator,
// "Exit" (11562). The caller owns the menu.
wxMenu* CreateTaskBarMenu(const wxString& openLabel);

// An icon like the given one, dimmed: the second icon of the blinking.
wxIcon MakeDimmedIcon(const wxIcon& icon);

class NTaskIcon : public wxTaskBarIcon {
public:
    enum {
        ID_OPEN = 11561,
        ID_EXIT = 11562,
        ID_BLINK_TIMER = 17801,
        ID_MAIN_EXIT = 10024,  // the main window's Exit command
    };
    static constexpr int kBlinkMilliseconds = 1000;

    // Open runs showAndOpen with the path its command carries (empty for
    // none); without one it shows and raises the main window. The icon
    // shows icon with tooltip at once; the blinking alternates it with a
    // dimmed copy. mainWindow is not owned.
    using OpenFunction = std::function<void(const wxString& path)>;
    NTaskIcon(wxWindow* mainWindow, const wxString& displayName, const wxIcon& icon, const wxString& tooltip,
              OpenFunction showAndOpen = {});
    ~NTaskIcon() override;

    // On: the icons alternate every second with "In progress" added to the
    // tooltip. Off: the normal icon and tooltip come back. text is not used.
    void Blink(bool on, const wxString& text);
    bool IsBlinking() const { return blinkTimer.IsRunning(); }

    // The selected room changed: nothing to show for it.
    void UpdateRoom(bool flag, const wxString& roomTitle);

    // Builds the menu anew (after a change of interface language).
    void CreateMenu();
    wxMenu* GetMenu() const { return menu; }

    // What the icon shows now.
    bool ShowsAlternateIcon() const { return showsAlternate; }
    const wxString& GetShownTooltip() const { return shownTooltip; }

private:
    void ShowIcon(bool alternate, const wxString& text);
    void OnBlinkTimer(wxTimerEvent& event);
    void OnMouseDown(wxTaskBarIconEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnNotice(wxCommandEvent& event);

    wxMenu* menu = nullptr;
    wxString tooltip;
    wxIcon normalIcon;
    wxIcon alternateIcon;
    wxTimer blinkTimer;
    wxWeakRef<wxWindow> mainWindow;
    wxString displayName;
    OpenFunction showAndOpen;
    bool showsAlternate = false;
    wxString shownTooltip;

    wxDECLARE_CLASS(NTaskIcon);
    wxDECLARE_EVENT_TABLE();
};

// The icon's own notice event; nothing posts it yet.
wxDECLARE_EVENT(EVT_TASK_ICON_NOTICE, wxCommandEvent);
