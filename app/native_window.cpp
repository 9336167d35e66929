// native_window.cpp - GTK's side of painting a window at once and of hiding
// a text control's caret.
#include "native_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

// A window manager maps a new window only once it has framed it; the first
// line after a show waits that long at most, so a window that is never
// mapped (a screen without window manager support) costs little, and only
// once.
constexpr gint64 MAP_TIMEOUT_US = 500 * 1000;
constexpr gulong MAP_POLL_US = 2 * 1000;

// Whether a window has been on the screen since it was last shown: absent
// until PaintNow first sees the window, which counts as a fresh show.
constexpr const char* SCREEN_STATE_KEY = "tvlo-screen-state";
enum ScreenState : gintptr { AWAITING_SCREEN = 1, SEEN_ON_SCREEN = 2 };

void OnWidgetHidden(GtkWidget* widget, gpointer)
{
    g_object_set_data(G_OBJECT(widget), SCREEN_STATE_KEY, GINT_TO_POINTER(AWAITING_SCREEN));
}

// Whether the window was shown afresh and has not come on the screen since.
// The hide, not the show, marks it: the GUI library may hold a show back
// until the window manager has told it the frame's size.
bool AwaitsScreen(GtkWidget* widget)
{
    gpointer state = g_object_get_data(G_OBJECT(widget), SCREEN_STATE_KEY);
    if (state == nullptr) {
        g_signal_connect(widget, "hide", G_CALLBACK(OnWidgetHidden), nullptr);
        return true;
    }
    return GPOINTER_TO_INT(state) == AWAITING_SCREEN;
}

void MarkSeenOnScreen(GtkWidget* widget)
{
    g_object_set_data(G_OBJECT(widget), SCREEN_STATE_KEY, GINT_TO_POINTER(SEEN_ON_SCREEN));
}

// The events through which the window system maps, places and exposes a
// window. Input, focus and close requests are not among them.
bool IsWindowSystemEvent(const GdkEvent* event)
{
    switch (event->type) {
    case GDK_EXPOSE:
    case GDK_MAP:
    case GDK_UNMAP:
    case GDK_CONFIGURE:
    case GDK_VISIBILITY_NOTIFY:
    case GDK_WINDOW_STATE:
    case GDK_PROPERTY_NOTIFY:
    case GDK_DAMAGE:
        return true;
    default:
        return false;
    }
}

// An event that marks the end of what was queued: no window and no type.
void QueueMarker(GdkDisplay* display)
{
    GdkEvent* marker = gdk_event_new(GDK_NOTHING);
    gdk_display_put_event(display, marker);
    gdk_event_free(marker);
}

bool IsMarker(const GdkEvent* event)
{
    return event->type == GDK_NOTHING && event->any.window == nullptr;
}

// Handles the queued window-system events of toplevel's windows; every other
// event goes back to the queue, in its order, for the event loop. GDK holds
// a last pointer motion back (to merge it with the next), so after all that
// the window system sent is read, the queue is drained up to a marker put
// behind it; while the marker waits, GDK reads nothing new in between.
void HandleWindowSystemEvents(GdkDisplay* display, GdkWindow* toplevel)
{
    std::vector<GdkEvent*> later;
    const auto take = [&](GdkEvent* event) {
        GdkWindow* window = event->any.window;
        if (window != nullptr && gdk_window_get_toplevel(window) == toplevel &&
            IsWindowSystemEvent(event)) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        else {
            later.push_back(event);
        }
    };
    while (GdkEvent* event = gdk_display_get_event(display))
        take(event);
    QueueMarker(display);
    while (GdkEvent* event = gdk_display_get_event(display)) {
        if (IsMarker(event)) {
            gdk_event_free(event);
            break;
        }
        take(event);
    }
    for (GdkEvent* event : later) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}

// Whether the window shows on the screen. GTK takes a top-level window for
// viewable once it is mapped; a window manager that frames it may show the
// frame only later, and what is drawn before is lost. An iconified window is
// unmapped.
bool IsOnScreen(GdkWindow* window)
{
    if (!gdk_window_is_viewable(window) ||
        (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0)
        return false;
    GdkDisplay* display = gdk_window_get_display(window);
    if (!GDK_IS_X11_DISPLAY(display))
        return true;
    XWindowAttributes attributes;
    return XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window),
                                &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Handles the window's window-system events as they come; returns whether
// it is on the screen, at once unless the window awaits its first mapping.
bool ComesOnScreen(GtkWidget* widget)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    const bool awaited = AwaitsScreen(widget);
    const gint64 deadline = g_get_monotonic_time() + (awaited ? MAP_TIMEOUT_US : 0);
    for (;;) {
        // Once the window system has done what it was asked, its answers
        // (the frame extents that the library waits for before it really
        // shows a window, the mapping) are queued.
        gdk_display_sync(display);
        GdkWindow* gdkWindow = gtk_widget_get_window(widget);
        if (gdkWindow != nullptr) {
            HandleWindowSystemEvents(display, gdkWindow);
            if (IsOnScreen(gdkWindow)) {
                MarkSeenOnScreen(widget);
                return true;
            }
        }
        if (g_get_monotonic_time() >= deadline) {
            // Not waited for again until the window is next shown.
            MarkSeenOnScreen(widget);
            return false;
        }
        g_usleep(MAP_POLL_US);
    }
}

} // namespace

void PaintNow(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (widget == nullptr || !window->IsShown() || !ComesOnScreen(widget))
        return;
    // What the event loop's next frame would do: lay the window out (a
    // window manager's placement, a new line in a text control), then draw
    // it whole.
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    gtk_container_check_resize(GTK_CONTAINER(widget));
    gtk_widget_queue_draw(widget);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gdkWindow, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gtk_widget_get_display(widget));
}

void HideTextCaret(wxTextCtrl* text)
{
    // A multi-line control is a GtkTextView in a GtkScrolledWindow.
    GtkWidget* scrolled = text->GetHandle();
    if (scrolled == nullptr || !GTK_IS_BIN(scrolled))
        return;
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(scrolled));
    if (view != nullptr && GTK_IS_TEXT_VIEW(view))
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
}
