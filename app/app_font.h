// app_font.h - the font of the program's windows.
#ifndef TVLO_APP_APP_FONT_H
#define TVLO_APP_APP_FONT_H

#include <wx/font.h>

// Tahoma, 8 points, the face the window layouts are measured for. Where
// Tahoma is not installed, fontconfig substitutes its nearest match.
wxFont AppFont();

#endif // TVLO_APP_APP_FONT_H
