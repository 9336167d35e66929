// window_frame.cpp - asking the window manager for the frame of a window that
// has not shown yet, on X11.
#include "window_frame.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <optional>

namespace {

// A manager answers at once; one that offers the request but never answers
// holds the start-up up this long at most.
constexpr gint64 EXTENTS_TIMEOUT_US = 500 * 1000;
constexpr gulong EXTENTS_POLL_US = 2 * 1000;

using FrameExtents = wxTopLevelWindowGTK::DecorSize;

// Asks the manager to tell, on the window, the frame it would put around it.
void RequestFrameExtents(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

// The frame's widths (left, right, top, bottom) once the manager has told
// them.
std::optional<FrameExtents> ReadFrameExtents(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> extents;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands 32-bit items over as longs.
        const long* widths = reinterpret_cast<const long*>(data);
        FrameExtents frame;
        frame.left = static_cast<int>(widths[0]);
        frame.right = static_cast<int>(widths[1]);
        frame.top = static_cast<int>(widths[2]);
        frame.bottom = static_cast<int>(widths[3]);
        extents = frame;
    }
    if (data != nullptr)
        XFree(data);
    return extents;
}

// The frame the manager will put around the realised window; nothing when
// there is no manager that tells it, or it does not within the time limit.
std::optional<FrameExtents> AskFrameExtents(GtkWidget* widget)
{
    GdkScreen* screen = gtk_widget_get_screen(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow == nullptr || !GDK_IS_X11_SCREEN(screen) ||
        !gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return std::nullopt;
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    const Window window = GDK_WINDOW_XID(gdkWindow);
    RequestFrameExtents(display, window);
    const gint64 deadline = g_get_monotonic_time() + EXTENTS_TIMEOUT_US;
    for (;;) {
        // Each read is a round trip to the server, after the request.
        if (std::optional<FrameExtents> extents = ReadFrameExtents(display, window))
            return extents;
        if (g_get_monotonic_time() >= deadline)
            return std::nullopt;
        g_usleep(EXTENTS_POLL_US);
    }
}

// Creates the window in the window system, still hidden. GTK realises a
// window that was never given a size at its smallest size, and lays it out
// there once the window system has answered: the controls would be squeezed
// below their minimum sizes, and GTK warns. The window is realised at the
// size the GUI library gives it instead.
void RealizeHidden(wxTopLevelWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    if (allocation.width == 1 && allocation.height == 1) {
        window->GTKDoGetSize(&allocation.width, &allocation.height);
        gtk_widget_set_allocation(widget, &allocation);
    }
    gtk_widget_realize(widget);
}

} // namespace
#endif // __WXGTK__

void SetSizeWithFrame(wxTopLevelWindow* window, const wxSize& size)
{
#ifdef __WXGTK__
    // Checked against wxWidgets 3.2.2. The library takes a top-level
    // window's size for its whole size, but learns the manager's frame only
    // from the manager's answer (_NET_FRAME_EXTENTS), which comes once the
    // window shows; it then keeps the size inside the frame and makes the
    // whole window larger by the frame. (Its own remedy, holding the first
    // show back until the answer has come, is switched off in both windows:
    // see their Create.) Handed the frame here, through the library's own
    // handler of that answer, it sizes the window to fit before the window
    // shows, and the answer that follows the show changes nothing.
    GtkWidget* widget = window->GetHandle();
    RealizeHidden(window);
    const std::optional<FrameExtents> extents = AskFrameExtents(widget);
    if (!extents)
        return;
    window->GTKUpdateDecorSize(*extents);
    window->SetSize(size);
#else
    // Elsewhere the library's window size is the whole size already.
    wxUnusedVar(window);
    wxUnusedVar(size);
#endif
}
