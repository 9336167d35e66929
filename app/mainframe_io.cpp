// mainframe_io.cpp - the Input Triggers and Alarm Outputs sections and the
// video status grid.
#include "mainframe.h"

void Mainframe::RefreshBoardSections() {}
void Mainframe::LayoutVideoStatus() {}
void Mainframe::LayoutSensors() {}
void Mainframe::LayoutRelays() {}
void Mainframe::RefreshIo() {}
void Mainframe::UpdateSensorStates() {}
void Mainframe::UpdateRelayStates() {}
void Mainframe::OnRelayClicked(wxCommandEvent& event) { event.Skip(); }
