#include "platform/OwnWindowWatch.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>
#include <xcb/xcb.h>

namespace {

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
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    root_ = screen.data->root;
    // Every client's ids share the server's mask; the bits above it name
    // the connection.
    mask_ = setup->resource_id_mask;
    kept_ = uint32_t(own.kept);
    base_ = uint32_t(own.ours) & ~mask_;
    identified_ = true;
    // Selected before the first look, so that no change in between is missed.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    Scan();
}

OwnWindowWatch::~OwnWindowWatch()
{
    if (connection_)
        xcb_disconnect(connection_);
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
    if (top.inputOnly || window == kept_)
        return false;
    return Ours(window) || (top.client != 0 && top.client != kept_);
}

uint32_t OwnWindowWatch::ClientIn(uint32_t window, int depth)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    uint32_t found = 0;
    for (int i = 0; i < count && !found; ++i)
        if (Ours(children[i]))
            found = children[i];
    for (int i = 0; i < count && !found && depth > 1; ++i)
        found = ClientIn(children[i], depth - 1);
    std::free(tree);
    return found;
}

uint32_t OwnWindowWatch::TopLevelOf(uint32_t window)
{
    for (int depth = 0; depth < 8 && window != 0; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return 0;
        const uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == root_)
            return window;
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
    for (xcb_window_t child : children) {
        attributes.push_back(xcb_get_window_attributes(connection_, child));
        geometries.push_back(xcb_get_geometry(connection_, child));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(connection_, attributes[i], nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, geometries[i], nullptr);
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
    for (auto& [window, top] : tops_)
        if (!Ours(window) && !top.inputOnly)
            top.client = ClientIn(window, 3);
}

void OwnWindowWatch::Note(uint32_t window)
{
    const auto found = tops_.find(window);
    if (found != tops_.end() && Counts(window, found->second))
        seen_.push_back(found->second.rect);
}

void OwnWindowWatch::HandleEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root_) {
                TopLevel top;
                top.rect = RectOf(e->x, e->y, e->width, e->height, e->border_width);
                tops_[e->window] = top;
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            const auto found = tops_.find(e->window);
            if (e->event == root_ && found != tops_.end()) {
                found->second.rect = RectOf(e->x, e->y, e->width, e->height, e->border_width);
                if (found->second.mapped)
                    Note(e->window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const auto found = tops_.find(e->window);
            if (e->event == root_ && found != tops_.end()) {
                found->second.mapped = true;
                if (Ours(e->window)) {
                    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                        connection_, xcb_get_window_attributes(connection_, e->window), nullptr);
                    found->second.inputOnly = a && a->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
                    std::free(a);
                }
                Note(e->window);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            const auto found = tops_.find(e->window);
            if (e->event == root_ && found != tops_.end()) {
                Note(e->window);
                found->second.mapped = false;
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (e->event == root_) {
                tops_.erase(e->window);
                for (auto& entry : tops_)
                    if (entry.second.client == e->window)
                        entry.second.client = 0;
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (e->event != root_)
                break;
            if (e->parent == root_) {
                for (auto& entry : tops_)
                    if (entry.second.client == e->window)
                        entry.second.client = 0;
                xcb_get_geometry_reply_t* g =
                    xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, e->window), nullptr);
                TopLevel top;
                if (g)
                    top.rect = RectOf(g->x, g->y, g->width, g->height, g->border_width);
                top.mapped = false;
                std::free(g);
                tops_[e->window] = top;
            } else {
                tops_.erase(e->window);
                if (Ours(e->window)) {
                    const auto found = tops_.find(TopLevelOf(e->parent));
                    if (found != tops_.end()) {
                        found->second.client = e->window;
                        if (found->second.mapped)
                            Note(found->first);
                    }
                }
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
}

std::vector<OwnWindowRect> OwnWindowWatch::Collect()
{
    if (!connection_)
        return {};
    // The reply comes after every event the server made before it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    HandleEvents();
    std::vector<OwnWindowRect> recent = seen_;
    for (const auto& [window, top] : tops_)
        if (top.mapped && Counts(window, top))
            recent.push_back(top.rect);
    std::vector<OwnWindowRect> result = recent;
    result.insert(result.end(), previous_.begin(), previous_.end());
    previous_ = std::move(recent);
    seen_.clear();
    const auto less = [](const OwnWindowRect& a, const OwnWindowRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    };
    std::sort(result.begin(), result.end(), less);
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}
