// shown_text.h - a text from outside (the board library's, a configured board
// name) as a message box shows it: short enough to lay out at once, and
// within the screen.
#ifndef TVLO_SHOWN_TEXT_H
#define TVLO_SHOWN_TEXT_H

#include <wx/string.h>

// The text with each run of blanks and tabs made one blank, then at most
// 1000 characters and 20 lines of it, and an ellipsis when that cut it.
// Invisible break opportunities (zero width spaces) keep a line the box
// cannot break from growing wider than the screen.
wxString ShownOutsideText(const wxString& text);

#endif // TVLO_SHOWN_TEXT_H
