// PaintNow handles only the window's own window-system events: what it puts
// back on GDK's queue comes out in the order it went in, a last pointer
// motion (which GDK holds back to merge it with the next) included.
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>

#include "gui_test.h"
#include "native_window.h"

namespace {

GdkWindow* WindowOf(wxFrame* frame)
{
    return gtk_widget_get_window(frame->GetHandle());
}

// Queues an event on the window (a copy; GDK owns it).
void Queue(GdkEvent* event, GdkWindow* window)
{
    event->any.window = GDK_WINDOW(g_object_ref(window));
    gdk_display_put_event(gdk_window_get_display(window), event);
    gdk_event_free(event);
}

void QueueKeyPress(GdkWindow* window, guint keyval)
{
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.keyval = keyval;
    Queue(event, window);
}

void QueueMotion(GdkWindow* window)
{
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.x = 10;
    event->motion.y = 20;
    Queue(event, window);
}

// Takes every queued event off GDK's queue, up to a mark put behind them,
// and names the key presses and motions among them with their window.
std::vector<std::string> TakeQueuedInput(GdkDisplay* display, GdkWindow* painted, GdkWindow* other)
{
    GdkEvent* mark = gdk_event_new(GDK_DELETE);
    gdk_display_put_event(display, mark);
    gdk_event_free(mark);

    std::vector<std::string> names;
    while (GdkEvent* event = gdk_display_get_event(display)) {
        const bool isMark = event->type == GDK_DELETE && event->any.window == nullptr;
        const std::string window = event->any.window == painted ? "painted"
                                   : event->any.window == other ? "other"
                                                                : "";
        if (event->type == GDK_KEY_PRESS && !window.empty())
            names.push_back(window + " key " + gdk_keyval_name(event->key.keyval));
        if (event->type == GDK_MOTION_NOTIFY && !window.empty())
            names.push_back(window + " motion");
        gdk_event_free(event);
        if (isMark)
            break;
    }
    return names;
}

TEST(PaintNowTest, PutsOtherEventsBackInTheirOrderWithTheLastMotion)
{
    auto* painted = new wxFrame(nullptr, wxID_ANY, "painted", wxPoint(0, 0), wxSize(200, 100));
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(300, 0), wxSize(200, 100));
    painted->Show(true);
    other->Show(true);
    PaintNow(painted); // the first call after the show waits for the screen
    gui_test::PumpEvents();

    GdkWindow* paintedWindow = WindowOf(painted);
    GdkWindow* otherWindow = WindowOf(other);
    ASSERT_NE(paintedWindow, nullptr);
    ASSERT_NE(otherWindow, nullptr);
    QueueKeyPress(paintedWindow, GDK_KEY_a);
    QueueKeyPress(otherWindow, GDK_KEY_b);
    QueueKeyPress(paintedWindow, GDK_KEY_c);
    QueueMotion(otherWindow);

    PaintNow(painted);
    EXPECT_EQ(TakeQueuedInput(gdk_window_get_display(paintedWindow), paintedWindow, otherWindow),
              (std::vector<std::string>{"painted key a", "other key b", "painted key c",
                                        "other motion"}));

    painted->Destroy();
    other->Destroy();
    gui_test::PumpEvents();
}

} // namespace
