// Where the program's own windows are on the screen, as the X server has
// them: every top-level of the program's display connection (dialogs, menus,
// tips and other override-redirect windows included, each with the window
// manager's frame around it), followed through a connection of its own so
// that it can be asked from any one thread, whatever the GUI thread is doing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;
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
    // a moment earlier); nothing that can be trusted once IsOpen is false.
    // One thread at a time.
    std::vector<OwnWindowRect> Collect();

private:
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
    void HandleEvents();
    // The root's child that holds window; 0 when none does.
    uint32_t TopLevelOf(uint32_t window);
    // A program window inside the top-level, searched a few levels deep.
    uint32_t ClientIn(uint32_t window, int depth);
    void Note(uint32_t window);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t base_ = 0;
    uint32_t mask_ = 0;
    uint32_t kept_ = 0;
    bool identified_ = false;  // base_ names the program's connection
    std::map<uint32_t, TopLevel> tops_;
    std::vector<OwnWindowRect> seen_;      // since the last call
    std::vector<OwnWindowRect> previous_;  // what the last call reported of its own
};
