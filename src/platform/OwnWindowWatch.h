// Where the program's own windows are on the screen, as the X server has
// them: every top-level of the program's display connection (dialogs, menus,
// tips and other override-redirect windows included, each with the window
// manager's frame around it), followed through a connection of its own so
// that it can be asked from any one thread, whatever the GUI thread is doing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

class wxWindow;

// The X window of a top-level window; 0 before it has one. GUI thread.
unsigned long TopLevelXWindow(wxWindow& window);

// A screen rectangle; right and bottom lie one past the last pixel.
struct OwnWindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const OwnWindowRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// What tells the program's windows apart on its display.
struct OwnWindows {
    std::string display;      // the display's name, as the toolkit opened it
    unsigned long ours = 0;   // any window of the program's display connection
    unsigned long kept = 0;   // the window whose pixels are meant to be seen; 0: none
};

// The program's display and the window that tells its windows apart, which
// the toolkit keeps for as long as the display is open, with kept's X window
// (kept may be null). Empty when the toolkit is not on an X display. GUI
// thread.
OwnWindows ProgramWindows(wxWindow* kept);

class OwnWindowWatch {
public:
    // The program's windows on own.display, told apart from other clients'
    // by own.ours; own.kept's pixels (the sharing frame's ring and strokes)
    // are meant to be seen and it is never reported.
    explicit OwnWindowWatch(const OwnWindows& own);
    ~OwnWindowWatch();
    OwnWindowWatch(const OwnWindowWatch&) = delete;
    OwnWindowWatch& operator=(const OwnWindowWatch&) = delete;

    // False when the program's windows cannot be watched: no display, none
    // of its windows named, or the connection to the display failed or broke.
    bool IsOpen() const;

    // The rectangles the program's windows cover now and every one they
    // covered since the call before the last (a server may send what it read
    // a moment earlier), however briefly: the X server's reports are read as
    // they come, on a thread of the watch's own, so that a window shown and
    // gone between two calls is still known, with its window manager's frame.
    // A window of the program that went where it cannot be followed counts
    // as covering everything. Nothing that can be trusted once IsOpen is
    // false. One thread at a time.
    std::vector<OwnWindowRect> Collect();

    // Covers any screen: what is reported when a window's place is not known.
    static constexpr OwnWindowRect kEverywhere{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};

private:
    // How far below a top-level of another client the program's windows
    // are looked for: a window manager's frame may hold them a level or two down.
    static constexpr int kFollowedLevels = 3;

    struct TopLevel {
        OwnWindowRect rect;
        bool mapped = false;
        bool inputOnly = false;
        uint32_t client = 0;  // the program's window inside a frame, else 0
    };
    bool Ours(uint32_t window) const;
    // Whether the top-level's pixels are the program's and not to be seen.
    bool Counts(uint32_t window, const TopLevel& top) const;
    void Scan();
    // Asks for the reports of a window of another client and learns what it
    // holds, down to levels below it (none: nothing is asked).
    void Follow(uint32_t window, int levels);
    // How many levels a followed window lies below the root's child; -1: not followed.
    int DepthOf(uint32_t window) const;
    // Reads what the server has sent; under mutex_.
    void HandleEvents();
    void Handle(const xcb_generic_event_t* event);
    // The known top-level a report sent to the root is about; null for a
    // report of a followed window (event is not the root) or an unknown one.
    TopLevel* RootChild(uint32_t event, uint32_t window);
    // The root's child that holds window, from what the reports said, else
    // from the server; 0 when neither knows.
    uint32_t TopLevelOf(uint32_t window);
    // The program's window now lies in parent (not the root), or in none.
    void Enter(uint32_t client, uint32_t parent);
    void Leave(uint32_t client);
    void Note(uint32_t window);
    void Run();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t base_ = 0;
    uint32_t mask_ = 0;
    uint32_t kept_ = 0;
    bool identified_ = false;  // base_ names the program's connection
    std::map<uint32_t, TopLevel> tops_;
    // The windows inside other clients' top-levels that are followed, with
    // their parents: where a window manager may put the program's windows.
    std::map<uint32_t, uint32_t> parents_;
    bool lost_ = false;                    // a window of ours went where it could not be followed
    std::vector<OwnWindowRect> seen_;      // since the last call
    std::vector<OwnWindowRect> previous_;  // what the last call reported of its own
    std::mutex mutex_;
    int wake_ = -1;  // polls readable once the watch ends
    std::thread reader_;
};
