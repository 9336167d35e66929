// app_icon.h - the application icon "MAINICON" that every window carries.
#ifndef TVLO_APP_APP_ICON_H
#define TVLO_APP_APP_ICON_H

#include <wx/icon.h>

// The icon, built from the XPM compiled into the program (GTK has no icon
// resources).
wxIcon AppIcon();

#endif // TVLO_APP_APP_ICON_H
