// app_font.cpp - the font of the program's windows.
#include "app_font.h"

wxFont AppFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma",
                  wxFONTENCODING_DEFAULT);
}
