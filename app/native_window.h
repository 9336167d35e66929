// native_window.h - what the GUI library does not do for the program on
// GTK: paint a window while the GUI thread is busy, and hide the caret of a
// read-only text control.
#ifndef TVLO_APP_NATIVE_WINDOW_H
#define TVLO_APP_NATIVE_WINDOW_H

class wxTextCtrl;
class wxWindow;

// Paints the top-level window as it stands now, while the caller keeps the
// GUI thread (the start-up discovery and the exit sequence wait in library
// calls for seconds). A window that was just shown stays blank until the
// window system has mapped and exposed it, and only the event loop learns of
// that; so the window's own window-system events (mapping, placement,
// exposure) are handled here at once, and the window is drawn. Input,
// timers, queued events and the events of other windows wait for the event
// loop, in their order. A hidden window is left alone.
void PaintNow(wxWindow* window);

// Hides the blinking text cursor of a multi-line text control.
void HideTextCaret(wxTextCtrl* text);

#endif // TVLO_APP_NATIVE_WINDOW_H
