// mainframe_preview.cpp - the preview slots and the preview pass.
#include "mainframe.h"

int Mainframe::GetPanelChannel(int) const { return -1; }
void Mainframe::SetPanelChannel(int, int) {}
void Mainframe::ShowPanel(int, bool) {}
bool Mainframe::IsPanelShown(int) const { return false; }
void Mainframe::ShowNoVideo(int, bool) {}
void Mainframe::RefreshPanel(int) {}
void Mainframe::RefreshPanels() {}
wxRect Mainframe::DisplayRect(int) const { return wxRect(); }
void Mainframe::AssignChannels() {}
void Mainframe::SetVideoDetected(int, bool) {}
void Mainframe::OnPreviewTimer(wxTimerEvent&) {}
