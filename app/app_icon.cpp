// app_icon.cpp - the icon "MAINICON", compiled in from resources/mainicon.xpm.
#include "app_icon.h"

#include "mainicon.xpm"

wxIcon AppIcon()
{
    return wxIcon(mainicon_xpm);
}
