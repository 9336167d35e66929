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
// line waits that long at most, so a window that is never mapped (a screen
// without window manager support, an iconified window) costs little.
constexpr gint64 MAP_TIMEOUT_US = 500 * 1000;
constexpr gulong MAP_POLL_US = 2 * 1000;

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

// Handles the queued window-system events of toplevel's windows; every other
// event goes back to the queue, in its order, for the event loop.
void HandleWindowSystemEvents(GdkDisplay* display, GdkWindow* toplevel)
{
    std::vector<GdkEvent*> later;
    while (GdkEvent* event = gdk_display_get_event(display)) {
        GdkWindow* window = event->any.window;
        if (window != nullptr && gdk_window_get_toplevel(window) == toplevel &&
            IsWindowSystemEvent(event)) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        else {
            later.push_back(event);
        }
    }
    for (GdkEvent* event : later) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}

// Whether the window shows on the screen. GTK takes a top-level window for
// viewable once it is mapped; a window manager that frames it may show the
// frame only later, and what is drawn before is lost.
bool IsOnScreen(GdkWindow* window)
{
    if (!gdk_window_is_viewable(window))
        return false;
    GdkDisplay* display = gdk_window_get_display(window);
    if (!GDK_IS_X11_DISPLAY(display))
        return true;
    XWindowAttributes attributes;
    return XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window),
                                &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

} // namespace

void PaintNow(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (widget == nullptr || !window->IsShown())
        return;
    GdkDisplay* display = gtk_widget_get_display(widget);
    const gint64 deadline = g_get_monotonic_time() + MAP_TIMEOUT_US;
    GdkWindow* gdkWindow = nullptr;
    for (;;) {
        // Once the window system has done what it was asked, its answers
        // (the frame extents that the library waits for before it really
        // shows a window, the mapping) are queued.
        gdk_display_sync(display);
        gdkWindow = gtk_widget_get_window(widget);
        if (gdkWindow != nullptr) {
            HandleWindowSystemEvents(display, gdkWindow);
            if (IsOnScreen(gdkWindow))
                break;
        }
        if (g_get_monotonic_time() >= deadline)
            return;
        g_usleep(MAP_POLL_US);
    }
    // What the event loop's next frame would do: lay the window out (a
    // window manager's placement, a new line in a text control), then draw
    // it whole.
    gtk_container_check_resize(GTK_CONTAINER(widget));
    gtk_widget_queue_draw(widget);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gdkWindow, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(display);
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
