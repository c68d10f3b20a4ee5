// The top-level windows of other programs: the list the screen-sharing
// window chooser offers, finding one by title, its icon and rectangle,
// minimising and activating it. Handles are X window ids (see
// platform/X11Windows.h); without an X display the list is empty.
// GUI thread only.
#pragma once

#include "platform/X11Windows.h"

#include <vector>
#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxIcon;
class wxWindow;

// Fills titles and handles (same index) with the shareable windows, topmost
// first: not of the own window's process, shown, without an owner, titled,
// not a tool, topmost or no-activate window; when width > 0 also big enough,
// overlapping the rectangle and at most 8 pixels larger than it. False when
// the windows could not be enumerated.
bool ListTopLevelWindows(wxArrayString& titles, std::vector<DesktopWindow>& handles, int x, int y, int width,
                         int height, wxWindow* ownWindow);

// The first listed window whose title contains text (case sensitive), or 0.
DesktopWindow FindWindowByTitle(const wxString& text);
// The first listed window that belongs to the process or one of its
// children (by the window's _NET_WM_PID), or 0.
DesktopWindow FindWindowOfProcess(long pid);

// The window's icon at the small-icon size; false when it has none.
bool GetWindowIcon(DesktopWindow window, wxIcon& icon);

// The window's screen rectangle with its frame; width and height are one
// more than the distance between its edges, as the screen-sharing code
// has always measured them.
wxRect GetWindowRectangle(DesktopWindow window);

bool IsWindowShown(DesktopWindow window);
bool IsWindowMinimized(DesktopWindow window);
bool IsForegroundWindow(DesktopWindow window);
void MinimizeWindow(DesktopWindow window);
// Restores the window when minimised, raises it and gives it the focus.
void ActivateWindow(DesktopWindow window);
// Asks the window to close, as its close box would.
void CloseDesktopWindow(DesktopWindow window);
// The window's title; empty when it has none or is gone.
wxString GetWindowTitle(DesktopWindow window);

// The main window and the locale name the rest of the program reads (set
// once by the start-up).
void SetMainWindowInfo(wxWindow* mainWindow, const wxString& localeName);
wxWindow* GetMainWindow();
wxString GetMainLocaleName();
