// window_frame.h - a top-level window's size with the window manager's frame
// around it, settled before the window first shows.
#ifndef TVLO_APP_WINDOW_FRAME_H
#define TVLO_APP_WINDOW_FRAME_H

class wxSize;
class wxTopLevelWindow;

// Makes size the window's whole size, the window manager's frame included,
// before the window first shows, so that it maps at that size and is not
// resized once the manager has framed it. The window is realised (created in
// the window system, still hidden): the manager is asked about its frame,
// and the windows that stand over it (the progress window) can name it as
// their parent there. Where no manager tells its frame in time, size stays
// the size inside the frame, as the GUI library makes it.
void SetSizeWithFrame(wxTopLevelWindow* window, const wxSize& size);

#endif // TVLO_APP_WINDOW_FRAME_H
