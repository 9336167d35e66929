// outside_text.cpp - the line breaks and control characters of texts from
// outside.
#include "outside_text.h"

#include "sdk_text.h"

namespace {

// Whether c is a control character other than the tab: C0, DEL or C1. A
// byte from 0x80 to 0x9F that was not valid UTF-8 goes back into the log as
// that byte, which a terminal reading the file as Latin-1 takes for a C1
// control (0x9B opens an escape sequence), so it counts as one.
bool IsControl(wxUniChar c)
{
    const wxUniChar::value_type code = c.GetValue();
    return (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F) ||
           (c >= CharacterOfInvalidByte(0x80) && c <= CharacterOfInvalidByte(0x9F));
}

} // namespace

bool StartsNewLine(wxUniChar c)
{
    return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

wxString OutsideTextForLog(wxString text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        if (IsControl(*it) || StartsNewLine(*it))
            *it = ' ';
    }
    return text;
}
