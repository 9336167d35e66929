// gui_test.h - helpers for GUI tests: event pumping and the record of the
// message boxes that the code under test showed.
//
// Every GUI test executable runs with gui_test_main.cpp as its main: it
// starts a wx application on the display, fails the running test on any wx
// assertion, and answers every message box with its answer queue (default
// wxID_OK) without showing it. Other modal dialogs (the About box) are shown
// as usual.
#ifndef TVLO_TESTS_GUI_TEST_H
#define TVLO_TESTS_GUI_TEST_H

#include <functional>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

namespace gui_test {

// Handles every event that is pending now, including idle processing (which
// completes delayed window destruction).
void PumpEvents();

// Handles events for the given time.
void PumpEventsFor(int milliseconds);

// Handles events until done() is true or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds = 5000);

// What the window's client area shows on the screen now, read back from the
// display; no event is handled. An invalid image when it cannot be read.
wxImage ClientPixels(wxWindow* window);

// One message box that was shown modally.
struct MessageBoxRecord {
    wxString caption;
    wxString message;
    long style;
};

// The message boxes shown since the last ClearMessageBoxes(), in order.
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// The answer given to the next message box (wxID_OK, wxID_YES, ...); once
// the queue is empty every box is answered with wxID_OK.
void QueueMessageBoxAnswer(int answer);

} // namespace gui_test

#endif // TVLO_TESTS_GUI_TEST_H
