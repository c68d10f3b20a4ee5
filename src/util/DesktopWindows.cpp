/*
 * Lists, finds, inspects and controls desktop windows through X11Windows, and holds the main
 * window and locale name for other code. ListShareable does the filtering for the chooser's list
 * and for both find functions, so a search by title or process sees only shareable windows. The
 * functions that take a handle apply no such filter; they pass it on to a short-lived X11Windows
 * object. The main window values are null and empty until SetMainWindowInfo stores them.
 */
#include "util/DesktopWindows.h"

#include "platform/ProcessList.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/utils.h>

namespace {

// Held without ownership; nothing here deletes it.
wxWindow* mainWindow = nullptr;
wxString mainLocaleName;

// Windows smaller than this on both sides are not worth sharing.
constexpr int kMinSide = 100;
// How much larger than the shared area a window may be (its frame).
constexpr int kFrameSlack = 8;

// True when the window fits the area and at least touches it: the comparisons are strict, so a
// window whose right edge equals area.x still passes. For an area 800 wide, a window may be up to
// 808 wide.
bool PassesAreaFilter(X11Windows& x11, DesktopWindow window, const wxRect& area)
{
    DesktopRect r;
    if (!x11.GetRect(window, r))
        return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    int areaRight = area.x + area.width, areaBottom = area.y + area.height;
    // Both sides must be short to be refused: 90 x 90 goes, 50 x 600 stays.
    if (w < kMinSide && h < kMinSide)
        return false;
    if (r.right < area.x || r.left > areaRight || r.bottom < area.y || r.top > areaBottom)
        return false;
    return w <= area.width + kFrameSlack && h <= area.height + kFrameSlack;
}

}  // namespace

namespace {

// The shareable windows, topmost first, with what they tell of themselves.
bool ListShareable(std::vector<DesktopWindowInfo>& shareable, int x, int y, int width, int height,
                   wxWindow* ownWindow)
{
    // Cleared before anything can fail, so a false result comes with an empty list.
    shareable.clear();
    X11Windows x11;
    std::vector<DesktopWindowInfo> windows;
    if (!x11.List(windows))
        return false;
    // Zero means no process is left out: the find functions pass no own window and can therefore
    // return one of this program's windows.
    long ownPid = ownWindow ? static_cast<long>(wxGetProcessId()) : 0;
    wxRect area(x, y, width, height);
    for (auto& info : windows) {
        if ((ownPid != 0 && info.pid == ownPid) || !info.shown || info.hasOwner)
            continue;
        // The system's title buffer held 255 characters.
        wxString title = wxString::FromUTF8(info.title.c_str()).Left(255);
        if (title.empty() || info.toolWindow || info.topmost || info.noActivate)
            continue;
        // A width of 0 switches the area test off, which is how the find functions search the
        // whole desktop.
        if (width > 0 && !PassesAreaFilter(x11, info.window, area))
            continue;
        // The shortened title is written back, so callers see and search at most 255 characters.
        info.title = title.utf8_string();
        shareable.push_back(std::move(info));
    }
    return true;
}

}  // namespace

bool ListTopLevelWindows(wxArrayString& titles, std::vector<DesktopWindow>& handles, int x, int y, int width,
                         int height, wxWindow* ownWindow)
{
    titles.clear();
    handles.clear();
    std::vector<DesktopWindowInfo> windows;
    if (!ListShareable(windows, x, y, width, height, ownWindow))
        return false;
    for (const auto& info : windows) {
        titles.push_back(wxString::FromUTF8(info.title.c_str()));
        handles.push_back(info.window);
    }
    return true;
}

DesktopWindow FindWindowOfProcess(long pid)
{
    std::vector<DesktopWindowInfo> windows;
    if (pid <= 0 || !ListShareable(windows, 0, 0, 0, 0, nullptr))
        return 0;
    // The list runs from the top down, so with several matching windows the topmost wins.
    for (const auto& info : windows)
        if (info.pid > 0 && ProcessList::IsDescendant(static_cast<int>(info.pid), static_cast<int>(pid)))
            return info.window;
    return 0;
}

DesktopWindow FindWindowByTitle(const wxString& text)
{
    wxArrayString titles;
    std::vector<DesktopWindow> handles;
    // The result needs no check: on failure both arrays are empty, the loop does not run and 0 is
    // returned.
    ListTopLevelWindows(titles, handles, 0, 0, 0, 0, nullptr);
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i].Contains(text))
            return handles[i];
    return 0;
}

bool GetWindowIcon(DesktopWindow window, wxIcon& icon)
{
    int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    int sizeY = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    // GetMetric gives -1 where the platform has no value for the metric.
    if (size <= 0)
        size = 16;
    if (sizeY <= 0)
        sizeY = size;
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    // The icon may come back in another size than asked for; w and h tell which, and the image is
    // rescaled below.
    if (!X11Windows().GetIcon(window, size, w, h, argb))
        return false;
    wxImage image(w, h);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Each value packs alpha, red, green and blue from the top byte down, while wxImage keeps
    // alpha in a separate array: 0x80FF0000 becomes red 255, green 0, blue 0 and alpha 128. The
    // image's buffers hold w * h pixels, so argb must not hold more.
    for (size_t i = 0; i < argb.size(); ++i) {
        rgb[i * 3] = static_cast<unsigned char>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
        alpha[i] = static_cast<unsigned char>(argb[i] >> 24);
    }
    if (w != size || h != sizeY)
        image.Rescale(size, sizeY, wxIMAGE_QUALITY_HIGH);
    icon.CopyFromBitmap(wxBitmap(image));
    return icon.IsOk();
}

wxRect GetWindowRectangle(DesktopWindow window)
{
    DesktopRect r;
    if (!X11Windows().GetRect(window, r))
        return wxRect();
    // Edges at 100 and 299 give a width of 200. PassesAreaFilter measures the same window without
    // the extra one, as 199.
    return wxRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

bool IsWindowShown(DesktopWindow window)
{
    return X11Windows().IsShown(window);
}

bool IsWindowMinimized(DesktopWindow window)
{
    return X11Windows().IsMinimized(window);
}

bool IsForegroundWindow(DesktopWindow window)
{
    return X11Windows().IsActive(window);
}

void MinimizeWindow(DesktopWindow window)
{
    X11Windows().Minimize(window);
}

void ActivateWindow(DesktopWindow window)
{
    X11Windows().Activate(window);
}

void CloseDesktopWindow(DesktopWindow window)
{
    X11Windows().Close(window);
}

wxString GetWindowTitle(DesktopWindow window)
{
    DesktopWindowInfo info;
    // A zero handle, which the find functions return for no match, gives an empty title.
    if (window == 0 || !X11Windows().Describe(window, info))
        return wxString();
    // This title is not cut to 255 characters, so a long one can differ from its entry in the
    // list.
    return wxString::FromUTF8(info.title.c_str());
}

void SetMainWindowInfo(wxWindow* window, const wxString& localeName)
{
    mainWindow = window;
    mainLocaleName = localeName;
}

wxWindow* GetMainWindow()
{
    return mainWindow;
}

wxString GetMainLocaleName()
{
    return mainLocaleName;
}
