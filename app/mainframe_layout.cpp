// mainframe_layout.cpp - the main window's controls, built top-down.
#include "mainframe.h"

void Mainframe::CreateControls() {}
