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
// exposure) are handled here at once, and the window is drawn. Only after a
// fresh show does it wait (half a second at most) for the window to come on
// the screen; a window that is iconified, or otherwise off the screen, is
// skipped at once, and one that is covered is drawn at once. Input, timers,
// queued events and the events of other windows wait for the event loop, in
// their order, pointer motion included. A hidden window is left alone.
void PaintNow(wxWindow* window);

// Hides the blinking text cursor of a multi-line text control.
void HideTextCaret(wxTextCtrl* text);

#endif // TVLO_APP_NATIVE_WINDOW_H
