// Where the program's own windows are on the screen, as the X server has
// them: every top-level of the program's display connection (dialogs, menus,
// tips and other override-redirect windows included, each with the window
// manager's frame around it), followed through a connection of its own so
// that it can be asked from any one thread, whatever the GUI thread is doing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

class OwnWindowWatch {
public:
    // ownWindow: a window the program's display connection made, which
    // tells its windows apart from other clients'; its pixels are meant to
    // be seen (the sharing frame's ring and strokes) and it is never
    // reported. Connects to $DISPLAY.
    explicit OwnWindowWatch(unsigned long ownWindow);
    ~OwnWindowWatch();
    OwnWindowWatch(const OwnWindowWatch&) = delete;
    OwnWindowWatch& operator=(const OwnWindowWatch&) = delete;

    // False without a display.
    bool IsOpen() const { return connection_ != nullptr; }

    // The rectangles the program's windows cover now and every one they
    // covered since the call before the last (a server may send what it read
    // a moment earlier). The thread that made the object only.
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
    std::map<uint32_t, TopLevel> tops_;
    std::vector<OwnWindowRect> seen_;      // since the last call
    std::vector<OwnWindowRect> previous_;  // what the last call reported of its own
};
