/*
 * Lists, describes and steers the desktop's windows over an X connection of its own. What a window
 * manager publishes as properties is preferred, and plain X calls step in where none runs; nearly
 * all properties are read through Cardinals. Windows belong to other programs and can vanish
 * between two calls, so X errors are swallowed and a failure shows in the return values instead.
 * Requests are flushed before the steering methods return, and their success means that the
 * request was sent, not that the window obeyed.
 */
#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Xlib's default handler ends the program on an error such as BadWindow, which a window closed a
// moment ago is enough to cause. Xlib ignores the value returned.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Values of the WM_STATE property. The normal state needs no constant, as Describe takes whatever
// is not withdrawn as shown.
constexpr long kWithdrawnState = 0;
constexpr long kIconicState = 3;

}  // namespace

X11Windows::X11Windows()
{
    display_ = XOpenDisplay(nullptr);
    // The handler belongs to the whole process, not to this display: while the object lives,
    // errors on the toolkit's connection are ignored too. Objects that overlap must end in the
    // reverse order of their creation, or a wrong handler is put back.
    if (display_)
        previousHandler_ = reinterpret_cast<void*>(XSetErrorHandler(IgnoreError));
}

X11Windows::~X11Windows()
{
    if (!display_)
        return;
    // Errors arrive late: collect them before the toolkit's handler is back.
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<ErrorHandler>(previousHandler_));
    XCloseDisplay(display_);
}

unsigned long X11Windows::Intern(const char* name)
{
    // False has the server create an atom it does not know yet, so a name no program has used
    // still gives a valid atom that simply matches nothing. Needs an open display_.
    return XInternAtom(display_, name, False);
}

// Reads a property of 32-bit items. A missing property, another type or format and a vanished
// window all give an empty list, so callers cannot tell them apart. The length is asked for in
// 32-bit units, which makes maxItems a count of items.
std::vector<unsigned long> X11Windows::Cardinals(DesktopWindow window, const char* property, unsigned long type,
                                                 long maxItems)
{
    std::vector<unsigned long> items;
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, Intern(property), 0, maxItems, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 32 && actualType == type) {
        // Xlib hands 32-bit items over as longs.
        const long* values = reinterpret_cast<const long*>(data);
        // Where long has 64 bits, an item with its top bit set, such as 0xFF000000, can arrive
        // sign-extended; the mask brings back the 32 bits, so that comparisons and pixels come out
        // right.
        for (unsigned long i = 0; i < count; ++i)
            items.push_back(static_cast<unsigned long>(values[i]) & 0xFFFFFFFFul);
    }
    // Data of an unexpected type is allocated as well and has to be freed.
    if (data)
        XFree(data);
    return items;
}

bool X11Windows::HasAtom(DesktopWindow window, const char* property, const char* value)
{
    unsigned long wanted = Intern(value);
    for (unsigned long atom : Cardinals(window, property, XA_ATOM))
        if (atom == wanted)
            return true;
    return false;
}

std::string X11Windows::Title(DesktopWindow window)
{
    std::string title;
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ::Atom utf8 = Intern("UTF8_STRING");
    // The length counts 4-byte units, so at most 4096 bytes of the title are read; a longer one is
    // cut there.
    if (XGetWindowProperty(display_, window, Intern("_NET_WM_NAME"), 0, 1024, False, utf8, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 8 && actualType == utf8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;

    // Windows without a UTF-8 title may still have the older WM_NAME, whose text is converted from
    // its own encoding.
    XTextProperty text;
    if (XGetWMName(display_, window, &text) && text.value) {
        char** list = nullptr;
        int n = 0;
        // A positive result is the number of characters that could not be converted; the list is
        // still there, so it is accepted.
        if (Xutf8TextPropertyToTextList(display_, &text, &list, &n) >= Success && list) {
            if (n > 0 && list[0])
                title = list[0];
            XFreeStringList(list);
        }
        XFree(text.value);
    }
    return title;
}

long X11Windows::WmState(DesktopWindow window)
{
    ::Atom wmState = Intern("WM_STATE");
    // The property's type is the WM_STATE atom itself. Its first item is the state; -1 stands for
    // no state, as on a desktop without a window manager.
    auto state = Cardinals(window, "WM_STATE", wmState, 2);
    return state.empty() ? -1 : static_cast<long>(state[0]);
}

bool X11Windows::HasWindowManager()
{
    // A window manager that follows the EWMH conventions sets this property on the root window;
    // one that does not is treated here as absent.
    return !Cardinals(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty();
}

bool X11Windows::Exists(DesktopWindow window)
{
    XWindowAttributes attributes;
    // Waits for the server's answer. Minimize, Activate and Close ask this first because the
    // requests they send bring back no word of a window that is gone.
    return window != 0 && XGetWindowAttributes(display_, window, &attributes) != 0;
}

bool X11Windows::List(std::vector<DesktopWindowInfo>& windows)
{
    windows.clear();
    if (!display_)
        return false;
    Window root = DefaultRootWindow(display_);
    std::vector<DesktopWindow> ids;
    auto stacking = Cardinals(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, 65536);
    if (!stacking.empty()) {
        // The property lists the windows from bottom to top; reversed, the topmost comes first.
        ids.assign(stacking.rbegin(), stacking.rend());
    } else if (HasWindowManager()) {
        // This list is in the order the windows were mapped, not stacked, so here the first entry
        // need not be the topmost.
        ids = Cardinals(root, "_NET_CLIENT_LIST", XA_WINDOW, 65536);
    } else {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, root, &rootReturn, &parent, &children, &n) && children) {
            // XQueryTree also goes from bottom to top, hence the count downwards. The test comes
            // before the decrement, so with n = 3 the indexes are 2, 1, 0 and the unsigned i does
            // not wrap inside the loop.
            for (unsigned int i = n; i-- > 0;) {
                XWindowAttributes attributes;
                // Leaves out windows that bypass window management, as menus and tips do, and
                // input-only ones, which draw nothing.
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    !attributes.override_redirect && attributes.c_class == InputOutput)
                    ids.push_back(children[i]);
            }
            XFree(children);
        }
    }
    for (DesktopWindow id : ids) {
        DesktopWindowInfo info;
        // A window that vanished since the ids were read is left out; the listing itself still
        // succeeds.
        if (Describe(id, info))
            windows.push_back(info);
    }
    return true;
}

bool X11Windows::Describe(DesktopWindow window, DesktopWindowInfo& info)
{
    if (!display_)
        return false;
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display_, window, &attributes))
        return false;
    info = DesktopWindowInfo();
    info.window = window;
    auto pid = Cardinals(window, "_NET_WM_PID", XA_CARDINAL, 1);
    info.pid = pid.empty() ? 0 : static_cast<long>(pid[0]);
    info.title = Title(window);
    long state = WmState(window);
    // A minimized window has the iconic state and so counts as shown. Only without a WM_STATE does
    // the map state decide, and there an unmapped window is hidden.
    info.shown = state >= 0 ? state != kWithdrawnState : attributes.map_state != IsUnmapped;
    Window owner = 0;
    info.hasOwner = XGetTransientForHint(display_, window, &owner) && owner != 0;

    auto types = Cardinals(window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16);
    // The types stand in order of preference, so the first one decides; a window that names none
    // is taken as normal.
    bool normalKind = types.empty() || types[0] == Intern("_NET_WM_WINDOW_TYPE_NORMAL") ||
                      types[0] == Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    info.toolWindow = !normalKind || HasAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
    info.topmost = HasAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");

    // A window that refuses input and does not ask for focus itself cannot be activated.
    if (XWMHints* hints = XGetWMHints(display_, window)) {
        // Without the InputHint flag the input field means nothing, and the window is taken to
        // accept input.
        bool refusesInput = (hints->flags & InputHint) && !hints->input;
        XFree(hints);
        if (refusesInput) {
            ::Atom* protocols = nullptr;
            int n = 0;
            bool takesFocus = false;
            if (XGetWMProtocols(display_, window, &protocols, &n)) {
                for (int i = 0; i < n; ++i)
                    takesFocus = takesFocus || protocols[i] == Intern("WM_TAKE_FOCUS");
                XFree(protocols);
            }
            info.noActivate = !takesFocus;
        }
    }
    return true;
}

bool X11Windows::GetRect(DesktopWindow window, DesktopRect& rect)
{
    XWindowAttributes attributes;
    if (!display_ || window == 0 || !XGetWindowAttributes(display_, window, &attributes))
        return false;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, often the window manager's frame,
    // so the client's corner is translated to root coordinates.
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return false;
    // The frame the window manager drew around it: left, right, top, bottom.
    auto extents = Cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    // Without a complete set of extents the rectangle is that of the client area alone.
    if (extents.size() != 4)
        extents.assign(4, 0);
    // A client of 640 by 480 at (100, 130) with extents 4, 4, 26, 4 gives left 96, top 104, right
    // 744 and bottom 614; right and bottom lie just past the last pixel.
    rect.left = x - static_cast<int>(extents[0]);
    rect.top = y - static_cast<int>(extents[2]);
    rect.right = x + attributes.width + static_cast<int>(extents[1]);
    rect.bottom = y + attributes.height + static_cast<int>(extents[3]);
    return true;
}

bool X11Windows::IsShown(DesktopWindow window)
{
    DesktopWindowInfo info;
    return Describe(window, info) && info.shown;
}

bool X11Windows::IsMinimized(DesktopWindow window)
{
    if (!display_ || !Exists(window))
        return false;
    // Either sign is enough: the iconic state in WM_STATE or the hidden state among the
    // _NET_WM_STATE atoms.
    return WmState(window) == kIconicState || HasAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
}

bool X11Windows::IsActive(DesktopWindow window)
{
    if (!display_ || window == 0)
        return false;
    if (HasWindowManager()) {
        auto active = Cardinals(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
        return !active.empty() && active[0] == window;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Only the window itself counts here: when one of its child windows has the focus, the answer
    // is false.
    return focus == window;
}

void X11Windows::SendToRoot(DesktopWindow window, const char* message, long a0, long a1, long a2)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    // The two masks deliver the event to whoever manages the root's children, which is the window
    // manager. The event is only queued, so the caller has to flush.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool X11Windows::Minimize(DesktopWindow window)
{
    if (!display_ || !Exists(window))
        return false;
    // Sends the window manager a request to iconify; without one to act on it, the window stays as
    // it is.
    Status sent = XIconifyWindow(display_, window, DefaultScreen(display_));
    XFlush(display_);
    return sent != 0;
}

bool X11Windows::Activate(DesktopWindow window)
{
    if (!display_ || !Exists(window))
        return false;
    if (IsMinimized(window))
        XMapWindow(display_, window);  // leaves the iconic state
    if (HasWindowManager()) {
        // Source 2: asked for by a pager-like tool on the user's behalf.
        SendToRoot(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    } else {
        // No manager will raise the window or pass on the focus, so both are done directly. The
        // window is mapped first because X refuses the focus to one that is not viewable.
        XMapRaised(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    XFlush(display_);
    return true;
}

// Asks the window to close rather than destroying it, so its program may still prompt the user or
// refuse. The time comes before the source in _NET_CLOSE_WINDOW, the other way round from
// _NET_ACTIVE_WINDOW in Activate.
bool X11Windows::Close(DesktopWindow window)
{
    if (!display_ || !Exists(window))
        return false;
    if (HasWindowManager()) {
        // Source 2: asked for by a pager-like tool on the user's behalf.
        SendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0);
    } else {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        // An empty event mask sends the message to the client that created the window, which is
        // where WM_DELETE_WINDOW is expected.
        XSendEvent(display_, window, False, NoEventMask, &event);
    }
    XFlush(display_);
    return true;
}

// Picks the one icon whose width suits wantedSize best and copies its pixels unscaled, so width
// and height may differ from the size asked for. The outputs are untouched when false is returned.
bool X11Windows::GetIcon(DesktopWindow window, int wantedSize, int& width, int& height,
                         std::vector<uint32_t>& pixels)
{
    if (!display_ || window == 0)
        return false;
    auto data = Cardinals(window, "_NET_WM_ICON", XA_CARDINAL, 4 * 1024 * 1024);
    // Several icons follow each other: width, height, then width * height pixels.
    size_t best = 0, bestWidth = 0, bestHeight = 0;
    bool found = false;
    for (size_t at = 0; at + 2 <= data.size();) {
        size_t w = data[at], h = data[at + 1];
        // The limit of 4096 a side comes before the product, which then cannot overflow. An empty,
        // oversized or cut-off icon ends the walk, as the start of the next one is unknown; those
        // found before it still count.
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || w * h > data.size() - at - 2)
            break;
        auto distance = [&](size_t size) {
            // For a wanted size of 32, a width of 48 scores 16 and one of 24 scores 8000, so 48
            // wins; even 256, with 224, beats 24.
            long d = static_cast<long>(size) - wantedSize;
            return d >= 0 ? d : -d * 1000;  // rather scale down than up
        };
        // Only a strictly better width replaces the choice, so among equal ones the first stays.
        if (!found || distance(w) < distance(bestWidth)) {
            best = at + 2;
            bestWidth = w;
            bestHeight = h;
            found = true;
        }
        // Steps over the two size items and the pixels: a 16 by 16 icon takes 258 items.
        at += 2 + w * h;
    }
    if (!found)
        return false;
    width = static_cast<int>(bestWidth);
    height = static_cast<int>(bestHeight);
    pixels.assign(data.begin() + static_cast<long>(best), data.begin() + static_cast<long>(best + bestWidth * bestHeight));
    return true;
}
