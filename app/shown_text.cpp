// shown_text.cpp - cutting an outside text for a message box, and giving the
// box's label places to break its lines.
#include "shown_text.h"

#include <vector>

#include <pango/pango.h>

#include "outside_text.h"

namespace {

// The most characters of an outside text a window shows. Such texts are a
// line or two; a longer one is cut here and ends in an ellipsis, as a box of
// a megabyte would take seconds to lay out and outgrow the screen.
const size_t MAX_SHOWN_OUTSIDE_TEXT = 1000;
// The most lines of an outside text a window shows: every line break makes
// the box a line higher, so a text of short lines outgrows the screen long
// before its characters run out.
const size_t MAX_SHOWN_OUTSIDE_LINES = 20;
// A box's label breaks its lines only where Pango allows it; a run of this
// many characters without such a place gets an invisible break opportunity
// (a zero width space) after it: a longer run would make the box wider than
// the screen.
const size_t MAX_UNBROKEN_RUN = 60;

// The text with every run of blanks and tabs made one blank. A label breaks
// a line after such a run, never inside it, so a long run would be as wide as
// it is long; a tab alone is as wide as several blanks.
wxString WithBlankRunsAsOneBlank(const wxString& text)
{
    wxString collapsed;
    collapsed.reserve(text.length());
    bool afterBlank = false;
    for (const wxUniChar c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank)
            collapsed += c;
        else if (!afterBlank)
            collapsed += ' ';
        afterBlank = blank;
    }
    return collapsed;
}

// For each character of the text, whether a label may break a line before
// it. Pango, which lays out GTK's labels, decides: after a blank as a rule,
// but not before a full stop or an exclamation mark, nor after an opening
// bracket, however many blanks stand between.
std::vector<bool> LineBreaksAllowed(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const glong characters = g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.length()));
    std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.length()), -1,
                        pango_language_get_default(), attributes.data(),
                        static_cast<int>(attributes.size()));
    std::vector<bool> allowed(text.length(), false);
    for (size_t i = 0; i < allowed.size() && i < static_cast<size_t>(characters); ++i)
        allowed[i] = attributes[i].is_line_break;
    return allowed;
}

wxString WithBreakOpportunities(const wxString& text)
{
    const std::vector<bool> breakAllowed = LineBreaksAllowed(text);
    wxString broken;
    size_t run = 0;
    for (size_t i = 0; i < text.length(); ++i) {
        broken += text[i];
        run = breakAllowed[i] ? 1 : run + 1;
        if (run == MAX_UNBROKEN_RUN) {
            broken += wxUniChar(0x200B);
            run = 0;
        }
    }
    return broken;
}

// The length of the text's first MAX_SHOWN_OUTSIDE_LINES lines, without the
// line break after the last of them.
size_t LengthOfShownLines(const wxString& text)
{
    size_t lines = 1;
    for (size_t i = 0; i < text.length(); ++i) {
        if (!StartsNewLine(text[i]))
            continue;
        if (lines == MAX_SHOWN_OUTSIDE_LINES)
            return i;
        ++lines;
        if (text[i] == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
            ++i;
    }
    return text.length();
}

} // namespace

wxString ShownOutsideText(const wxString& text)
{
    const wxString collapsed = WithBlankRunsAsOneBlank(text);
    const wxString start = collapsed.Left(MAX_SHOWN_OUTSIDE_TEXT);
    const size_t length = LengthOfShownLines(start);
    const wxString shown = WithBreakOpportunities(start.Left(length));
    return length < collapsed.length() ? shown + wxUniChar(0x2026) : shown; // "…"
}
