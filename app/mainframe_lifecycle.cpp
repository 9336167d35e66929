// mainframe_lifecycle.cpp - starting, pausing and resuming the previews,
// board and view switching, and the window handlers.
#include "mainframe.h"

#include <wx/dcclient.h>

void Mainframe::OnShow(wxShowEvent& event) { event.Skip(); }
void Mainframe::OnStartTimer(wxTimerEvent&) {}
void Mainframe::StopPreviews() {}
void Mainframe::RestartPreviews() {}
void Mainframe::OnViewInputs(wxCommandEvent& event) { event.Skip(); }
void Mainframe::OnBoardSelected(wxCommandEvent& event) { event.Skip(); }
int FindComboValue(const wxComboBox*) { return -1; }
void Mainframe::OnMove(wxMoveEvent&) {}
void Mainframe::OnSize(wxSizeEvent& event) { event.Skip(); }
void Mainframe::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }
