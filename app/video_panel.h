// video_panel.h - the record of one of the main window's 32 preview slots.
#ifndef TVLO_APP_VIDEO_PANEL_H
#define TVLO_APP_VIDEO_PANEL_H

class wxPanel;
class wxStaticText;
class wxBoxSizer;

// The windows and sizers that make up one preview slot. The record owns
// nothing: the windows belong to the window tree, the sizers to their parents.
struct VideoPanel {
    wxPanel* drawingPanel = nullptr;      // frames are drawn into its client area
    wxPanel* innerPanel = nullptr;        // zero-size child of drawingPanel at (0, 0)
    wxStaticText* channelLabel = nullptr; // channel + 1 in decimal; "-1": no channel
    wxStaticText* overlay = nullptr;      // the "no video" text, centred by innerSizer
    wxBoxSizer* columnSizer = nullptr;    // the slot's column inside its row sizer
    wxBoxSizer* innerSizer = nullptr;     // drawingPanel's own sizer
    bool visible = true;                  // the slot is shown
};

#endif // TVLO_APP_VIDEO_PANEL_H
