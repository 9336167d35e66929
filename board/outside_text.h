// outside_text.h - texts from outside (the board library's, the
// configuration file's): which of their characters end a line, and how a log
// entry carries them.
#ifndef TVLO_OUTSIDE_TEXT_H
#define TVLO_OUTSIDE_TEXT_H

#include <wx/string.h>

// Whether c starts a new line, in a window's label as in an editor or a log
// viewer that splits lines the Unicode way: line feed, carriage return (CR
// LF counts once), vertical tab, form feed, next line, line separator and
// paragraph separator.
bool StartsNewLine(wxUniChar c);

// An outside text as a log entry carries it: every control character (but
// the tab) and every line or paragraph separator in it is written as a
// blank, so that each line of a log that begins with a timestamp is an entry
// the program wrote, and no escape sequence reaches the terminal of whoever
// reads the log. That holds for a byte that was not valid UTF-8 as well.
wxString OutsideTextForLog(wxString text);

#endif // TVLO_OUTSIDE_TEXT_H
