// talvero_board.cpp - the board object's construction and its number texts.
#include "talvero_board.h"

#include <wx/intl.h>

TalveroBoard::TalveroBoard()
    : m_successText(_("Success"))
{}

wxString TalveroBoard::DecimalText(int32_t value)
{
    return wxString::Format(_("%d"), value);
}
