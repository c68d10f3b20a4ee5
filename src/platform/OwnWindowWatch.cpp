/*
 * Keeps a model of the X root's children and of the windows inside other clients' frames, and
 * derives from it which screen areas the program covers. The constructor selects events, scans the
 * tree and only then starts the reader thread, which feeds each report through Handle. Enter and
 * Leave tie a window of the program to the frame around it, and Note stores the places taken in
 * between. Collect catches up with the server and merges those places with the current ones. The
 * reader and Collect share the model under mutex_.
 */
#include "platform/OwnWindowWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <tuple>
#include <gdk/gdkx.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <gtk/gtk.h>
#include <wx/window.h>
#include <xcb/xcb.h>

namespace {

// X sizes leave out the border, which lies on both sides: x 10, width 100 and border 2 give a
// right edge of 10 + 100 + 4 = 114.
OwnWindowRect RectOf(int x, int y, int width, int height, int border)
{
    return OwnWindowRect{x, y, x + width + 2 * border, y + height + 2 * border};
}

}  // namespace

unsigned long TopLevelXWindow(wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    return native && GDK_IS_X11_WINDOW(native) ? GDK_WINDOW_XID(native) : 0;
}

OwnWindows ProgramWindows(wxWindow* kept)
{
    GdkDisplay* display = gdk_display_get_default();
    // On a display that is not X11 the empty result makes the watch stay closed.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return {};
    OwnWindows own;
    own.display = gdk_display_get_name(display);
    // The client leader: made when the display was opened, before any window.
    GdkWindow* leader = gdk_display_get_default_group(display);
    own.ours = leader && GDK_IS_X11_WINDOW(leader) ? GDK_WINDOW_XID(leader) : 0;
    own.kept = kept ? TopLevelXWindow(*kept) : 0;
    return own;
}

OwnWindowWatch::OwnWindowWatch(const OwnWindows& own)
{
    if (own.display.empty() || own.ours == 0)
        return;
    int screenNumber = 0;
    connection_ = xcb_connect(own.display.c_str(), &screenNumber);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // xcb_connect returns an object even when it fails, so that has to be disconnected too. The
    // null connection_ then makes IsOpen false, and the destructor still closes wake_ if it was
    // made.
    if (xcb_connection_has_error(connection_) || wake_ < 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    // Stops on the last screen at the latest, so that screen.data stays valid.
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    root_ = screen.data->root;
    // Every client's ids share the server's mask; the bits above it name
    // the connection.
    mask_ = setup->resource_id_mask;
    kept_ = uint32_t(own.kept);
    // With a mask of 0x001FFFFF, ours 0x04A00007 gives the base 0x04A00000; 0x04A01234 then
    // belongs to the program and 0x04C00001 does not.
    base_ = uint32_t(own.ours) & ~mask_;
    identified_ = true;
    // Selected before the first look, so that no change in between is missed.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    // Runs without the lock, which is possible only because the reader thread does not exist yet.
    Scan();
    reader_ = std::thread([this] { Run(); });
}

OwnWindowWatch::~OwnWindowWatch()
{
    if (reader_.joinable()) {
        const uint64_t one = 1;
        // The count written makes wake_ readable, which ends the reader's endless poll. The thread
        // must be joined before the connection it reads is closed.
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    if (connection_)
        xcb_disconnect(connection_);
    if (wake_ >= 0)
        ::close(wake_);
}

void OwnWindowWatch::Run()
{
    pollfd waits[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        {
            // Events are handled before each wait because xcb may already have queued some while
            // it read a reply, and poll would not report those. The lock is let go before the wait
            // so that Collect can get in.
            std::lock_guard<std::mutex> lock(mutex_);
            HandleEvents();
            if (xcb_connection_has_error(connection_))
                return;
        }
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[1].revents != 0)
            return;
    }
}

bool OwnWindowWatch::IsOpen() const
{
    return connection_ && !xcb_connection_has_error(connection_);
}

bool OwnWindowWatch::Ours(uint32_t window) const
{
    return identified_ && window != 0 && (window & ~mask_) == base_;
}

bool OwnWindowWatch::Counts(uint32_t window, const TopLevel& top) const
{
    // A frame counts through the client it holds, so a frame around the kept window is left out
    // along with that window.
    if (top.inputOnly || window == kept_)
        return false;
    return Ours(window) || (top.client != 0 && top.client != kept_);
}

void OwnWindowWatch::Follow(uint32_t window, int levels)
{
    if (levels == 0)
        return;
    // Asked for first: what the tree holds after the look below is reported.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!tree)
        return;
    // Copied so that the reply can be freed before the recursion below.
    const std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                             xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    for (xcb_window_t child : children) {
        if (Ours(child)) {
            Enter(child, window);
        } else if (!parents_.count(child)) {
            // With 3 levels asked for on a top-level, its children are followed with 2 and theirs
            // with 1; the level below that is recorded here, but its own reports are not asked
            // for.
            parents_[child] = window;
            Follow(child, levels - 1);
        }
    }
}

// Climbs parents_ until it meets a known top-level: that one is at depth 0, a window directly in
// it at 1. The bound ends the climb even if the recorded parents formed a loop.
int OwnWindowWatch::DepthOf(uint32_t window) const
{
    for (int depth = 0; depth <= kFollowedLevels; ++depth) {
        if (tops_.count(window))
            return depth;
        const auto parent = parents_.find(window);
        if (parent == parents_.end())
            return -1;
        window = parent->second;
    }
    return -1;
}

OwnWindowWatch::TopLevel* OwnWindowWatch::RootChild(uint32_t event, uint32_t window)
{
    const auto found = event == root_ ? tops_.find(window) : tops_.end();
    return found == tops_.end() ? nullptr : &found->second;
}

uint32_t OwnWindowWatch::TopLevelOf(uint32_t window)
{
    const int depth = DepthOf(window);
    // DepthOf has just walked this same chain, so each lookup finds an entry and adds none.
    for (int i = 0; i < depth; ++i)
        window = parents_[window];
    if (depth >= 0)
        return window;
    // Deeper than followed, or made before it could be: the server still
    // knows, unless the window has gone since.
    for (int level = 0; level < 8 && window != 0; ++level) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return 0;
        const uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == root_)
            return tops_.count(window) ? window : 0;
        window = parent;
    }
    return 0;
}

void OwnWindowWatch::Scan()
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree)
        return;
    const std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                             xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    // All requests go out before the first reply is read, which costs about one round trip instead
    // of two for each window.
    for (xcb_window_t child : children) {
        attributes.push_back(xcb_get_window_attributes(connection_, child));
        geometries.push_back(xcb_get_geometry(connection_, child));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(connection_, attributes[i], nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, geometries[i], nullptr);
        // A window destroyed since the tree was read has no reply and is left out.
        if (a && g) {
            TopLevel top;
            top.rect = RectOf(g->x, g->y, g->width, g->height, g->border_width);
            top.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
            top.inputOnly = a->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
            tops_[children[i]] = top;
        }
        std::free(a);
        std::free(g);
    }
    // Goes through children and not tops_, because Follow can reach Enter, which erases from
    // tops_. It is a second pass so that the top-levels are known by the time a frame's contents
    // are looked up.
    for (xcb_window_t child : children)
        if (tops_.count(child) && !Ours(child) && !tops_[child].inputOnly)
            Follow(child, kFollowedLevels);
}

// Does not look at mapped itself: callers call it only for a window that is, or just was, on the
// screen. Repeated rectangles are dropped in Collect.
void OwnWindowWatch::Note(uint32_t window)
{
    const auto found = tops_.find(window);
    if (found != tops_.end() && Counts(window, found->second))
        seen_.push_back(found->second.rect);
}

void OwnWindowWatch::Leave(uint32_t client)
{
    for (auto& [window, top] : tops_)
        if (top.client == client) {
            // Must come before client is cleared, since Counts recognises the frame by it.
            if (top.mapped)
                Note(window);
            top.client = 0;
        }
}

void OwnWindowWatch::Enter(uint32_t client, uint32_t parent)
{
    Leave(client);
    // Inside another window it is no longer a top-level of its own.
    tops_.erase(client);
    // TopLevelOf gives 0 when it finds none; no window has that id, so the search then ends at
    // tops_.end().
    const auto found = tops_.find(TopLevelOf(parent));
    if (found == tops_.end()) {
        // Somewhere on the screen, or about to be: the whole of it counts
        // until the window is seen again where it can be followed.
        lost_ = true;
        return;
    }
    found->second.client = client;
    if (found->second.mapped)
        Note(found->first);
}

void OwnWindowWatch::HandleEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(event);
        std::free(event);
    }
}

void OwnWindowWatch::Handle(const xcb_generic_event_t* event)
{
    // The top bit only marks events sent by another client. Errors, such as one for a window that
    // has gone before it could be followed, have type 0 and fall to the default.
    switch (event->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (e->parent == root_) {
            TopLevel top;
            top.rect = RectOf(e->x, e->y, e->width, e->height, e->border_width);
            // Starts as unmapped; the map report that follows a showing sets it.
            tops_[e->window] = top;
            if (!Ours(e->window))
                Follow(e->window, kFollowedLevels);
        } else if (Ours(e->window)) {
            Enter(e->window, e->parent);
        } else {
            const int depth = DepthOf(e->parent);
            if (depth >= 0 && depth < kFollowedLevels) {
                parents_[e->window] = e->parent;
                // A parent at depth 2 puts the new window at depth 3, and 3 - 2 - 1 = 0 levels
                // remain: it is recorded but not followed further.
                Follow(e->window, kFollowedLevels - depth - 1);
            }
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (TopLevel* top = RootChild(e->event, e->window)) {
            top->rect = RectOf(e->x, e->y, e->width, e->height, e->border_width);
            if (top->mapped)
                Note(e->window);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (TopLevel* top = RootChild(e->event, e->window)) {
            top->mapped = true;
            if (Ours(e->window)) {
                // The create report does not tell the window's class, so it is asked for here,
                // before Note decides whether the window counts.
                xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                    connection_, xcb_get_window_attributes(connection_, e->window), nullptr);
                top->inputOnly = a && a->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
                std::free(a);
            }
            Note(e->window);
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (TopLevel* top = RootChild(e->event, e->window)) {
            // Stores the last place in seen_, as Collect adds only mapped windows by itself.
            Note(e->window);
            top->mapped = false;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (e->event != e->window) {
            // For a window of the program this notes and releases the frame that held it, which
            // may live on.
            Leave(e->window);
            tops_.erase(e->window);
            parents_.erase(e->window);
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // Reported to the old parent and to the new one where both are
        // followed: handled the same either time.
        const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (e->parent == root_) {
            if (Ours(e->window))
                Leave(e->window);
            parents_.erase(e->window);
            // A second report of the same move finds the window here and changes nothing.
            if (!tops_.count(e->window)) {
                xcb_get_geometry_reply_t* g =
                    xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, e->window), nullptr);
                TopLevel top;
                top.rect = g ? RectOf(e->x, e->y, g->width, g->height, g->border_width)
                             : RectOf(e->x, e->y, 0, 0, 0);
                std::free(g);
                // Left unmapped: the server unmaps a visible window before reparenting it and maps
                // it again afterwards, so a map report follows.
                tops_[e->window] = top;
                if (!Ours(e->window))
                    Follow(e->window, kFollowedLevels);
            }
        } else if (Ours(e->window)) {
            Enter(e->window, e->parent);
        } else {
            tops_.erase(e->window);
            const int depth = DepthOf(e->parent);
            if (depth >= 0 && depth < kFollowedLevels) {
                parents_[e->window] = e->parent;
                Follow(e->window, kFollowedLevels - depth - 1);
            } else {
                // Forgets the old parent, so that DepthOf does not place the window in a frame it
                // has left.
                parents_.erase(e->window);
            }
        }
        break;
    }
    default:
        break;
    }
}

std::vector<OwnWindowRect> OwnWindowWatch::Collect()
{
    if (!connection_)
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    // The reply comes after every event the server made before it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // Reads the events that arrived ahead of the reply, so the model is current as of this call.
    HandleEvents();
    std::vector<OwnWindowRect> recent = seen_;
    for (const auto& [window, top] : tops_)
        if (top.mapped && Counts(window, top))
            recent.push_back(top.rect);
    if (lost_)
        recent.push_back(kEverywhere);
    // The entry in recent goes on into previous_, so the next call still reports it.
    lost_ = false;
    // A window at A that moves to B after the first call gives A, then A and B, then only B on the
    // third call.
    std::vector<OwnWindowRect> result = recent;
    result.insert(result.end(), previous_.begin(), previous_.end());
    previous_ = std::move(recent);
    seen_.clear();
    const auto less = [](const OwnWindowRect& a, const OwnWindowRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    };
    // Sorting puts equal rectangles side by side, which unique needs to remove them.
    std::sort(result.begin(), result.end(), less);
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}
