// mainframe_board_events.cpp - installing the SDK callbacks and handling the
// notifications they relay over the message bus.
#include "mainframe.h"

void Mainframe::RegisterSdkCallbacks() {}
void Mainframe::RestoreSdkCallbacks() {}
void Mainframe::OnBoardEvent(wxCommandEvent&) {}
void Mainframe::OnChannelConnection(tvlo_chan_handle_t, bool) {}
