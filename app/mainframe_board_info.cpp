// mainframe_board_info.cpp - the Current Board Information panel.
#include "mainframe.h"

void Mainframe::ShowBoardInfo() {}
void Mainframe::SetCoreTemperature(wxString) {}
void Mainframe::SetBoardTemperature(wxString) {}
void Mainframe::UpdateFanStatus(uint32_t) {}
