// mainframe_preview.cpp - the preview slots and the preview pass that draws
// one raw frame per visible slot.
#include "mainframe.h"

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "sdk_call.h"
#include "talvero_board.h"
#include "tvlo_sdk.h"

namespace {

// Releases a frame obtained from the board library on every path out of the
// work on one slot. The release's result is not looked at, and the guard
// keeps a throwing release inside the destructor.
class FrameGuard {
public:
    explicit FrameGuard(tvlo_frame_t* frame)
        : m_frame(frame)
    {}
    ~FrameGuard()
    {
        SdkCall([&] { return tvlo_release_frame(m_frame); });
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

private:
    tvlo_frame_t* m_frame;
};

// A frame size the kit can take: positive, and its RGB picture addressable
// with an int stride.
bool IsUsableFrameSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && uint64_t(width) * height * 3 <= uint64_t(INT_MAX);
}

} // namespace

// ---------------------------------------------------------------------------
// Slot operations

// Slots 0-15 stand in four large rows of four, slots 16-31 in two small rows
// of eight.
wxBoxSizer* Mainframe::RowSizerOfSlot(int slot) const
{
    wxBoxSizer* const rows[] = {m_largeRowSizer1, m_largeRowSizer2, m_largeRowSizer3,
                                m_largeRowSizer4, m_smallRowSizer1, m_smallRowSizer2};
    return slot < LARGE_SLOT_COUNT ? rows[slot / 4] : rows[4 + (slot - LARGE_SLOT_COUNT) / 8];
}

const VideoPanel* Mainframe::PanelAt(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_videoPanels.size())
        return nullptr;
    return &m_videoPanels[slot];
}

int Mainframe::GetPanelChannel(int slot) const
{
    const VideoPanel* panel = PanelAt(slot);
    if (!panel)
        return NO_CHANNEL;
    // The label holds channel + 1; text without digits reads as 0. Read in
    // place: the preview pass asks every visible slot on every pass.
    const wxString text = panel->channelLabel->GetLabel();
    long number = std::wcstol(text.wc_str(), nullptr, 10);
    if (number > INT_MAX)
        number = INT_MAX;
    if (number < INT_MIN + 1)
        number = INT_MIN + 1;
    return int(number) - 1;
}

void Mainframe::SetPanelChannel(int slot, int channel)
{
    const VideoPanel* panel = PanelAt(slot);
    if (panel)
        panel->channelLabel->SetLabel(wxString::Format("%d", channel + 1));
}

void Mainframe::ShowPanel(int slot, bool show)
{
    if (!PanelAt(slot))
        return;
    VideoPanel& panel = m_videoPanels[slot];
    panel.visible = show;
    RowSizerOfSlot(slot)->Show(panel.columnSizer, show);
}

bool Mainframe::IsPanelShown(int slot) const
{
    const VideoPanel* panel = PanelAt(slot);
    return panel && panel->visible;
}

void Mainframe::ShowNoVideo(int slot, bool show)
{
    const VideoPanel* panel = PanelAt(slot);
    if (!panel)
        return;
    panel->overlay->Show(show);
    if (show)
        panel->innerSizer->Layout();
}

void Mainframe::RefreshPanel(int slot)
{
    const VideoPanel* panel = PanelAt(slot);
    if (m_uiReady && panel)
        panel->drawingPanel->Refresh(true);
}

void Mainframe::RefreshPanels()
{
    for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot)
        RefreshPanel(slot);
}

wxRect Mainframe::DisplayRect(int slot) const
{
    const VideoPanel* panel = PanelAt(slot);
    if (!panel)
        return wxRect();
    const wxSize client = panel->drawingPanel->GetClientSize();
    const uint32_t w = uint32_t(std::max(client.x, 0));
    const uint32_t h = uint32_t(std::max(client.y, 0));
    uint32_t width = w;
    uint32_t height = h;
    if (w / 4 > h / 3)
        width = (h / 3) * 4;
    else
        height = (w / 4) * 3;
    return wxRect(int((w - width) / 2), 0, int(width), int(height));
}

void Mainframe::AssignChannels()
{
    const TalveroBoard* board = CurrentBoard();
    const int inputs = board ? board->GetNumVideoInputs() : 0;
    int slot = 0;
    for (int channel = 0; channel < inputs; ++channel) {
        while (slot < PREVIEW_SLOT_COUNT && !(IsPanelShown(slot) && GetPanelChannel(slot) < 0))
            ++slot;
        if (slot == PREVIEW_SLOT_COUNT)
            break;
        SetPanelChannel(slot, channel);
    }
    if (m_boardCount == 1) {
        m_multiBoardHint->Hide();
        m_boardCombo->Disable();
    }
}

BoardChannel* Mainframe::ChannelRecord(TalveroBoard* board, int channel)
{
    if (channel < 0 || !board || channel >= board->GetNumChannelRecords())
        return nullptr;
    BoardChannel* channels = board->GetChannels();
    return channels ? &channels[channel] : nullptr;
}

BoardChannel* Mainframe::ChannelOfSlot(int slot) const
{
    return ChannelRecord(CurrentBoard(), GetPanelChannel(slot));
}

void Mainframe::SetVideoDetected(int slot, bool detected)
{
    ShowVideoDetected(slot, detected);
    m_videoStatusGrid->Layout();
}

void Mainframe::ShowVideoDetected(int slot, bool detected)
{
    const int index = GetPanelChannel(slot);
    BoardChannel* channel = ChannelRecord(CurrentBoard(), index);
    if (!channel || size_t(index) >= m_videoDetectedLabels.size())
        return;
    channel->SetVideoConnected(detected);

    wxStaticText* label = m_videoDetectedLabels[index];
    label->SetLabel(detected ? m_yesText : m_noText);
    label->SetForegroundColour(detected ? wxColour(0, 255, 0) : wxColour(255, 0, 0));
    label->Refresh();

    RefreshPanel(slot);
    ShowNoVideo(slot, !detected);
}

// ---------------------------------------------------------------------------
// The preview pass

void Mainframe::OnPreviewTimer(wxTimerEvent& WXUNUSED(event))
{
    m_previewTimer.Stop();
    for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot) {
        if (m_exiting)
            return;
        DrawPreviewSlot(slot);
    }
    m_previewTimer.Start(PREVIEW_INTERVAL_MS, wxTIMER_CONTINUOUS);
}

void Mainframe::DrawPreviewSlot(int slot)
{
    if (!IsPanelShown(slot))
        return;
    const BoardChannel* channel = ChannelOfSlot(slot);
    if (!channel || !channel->HasHandle())
        return;

    tvlo_frame_t* frame = nullptr;
    if (SdkCall([&] {
            return tvlo_get_frame(channel->GetHandle(), TVLO_FRAME_RAW_VIDEO, 0, &frame);
        }) != TVLO_ERR_NONE ||
        !frame)
        return;
    FrameGuard release(frame);

    const wxRect rect = DisplayRect(slot);
    if (rect.IsEmpty())
        return;

    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    uint64_t frameWidth = 0, frameHeight = 0, frameStride = 0;
    if (SdkCall([&] {
            return tvlo_get_yuv_planes(frame, &planes[0], &planes[1], &planes[2], &frameWidth,
                                       &frameHeight, &frameStride);
        }) != TVLO_ERR_NONE)
        return;
    // The planes are read at the channel's size; a frame of another size
    // would be read past its end.
    const uint32_t width = channel->width;
    const uint32_t height = channel->height;
    if (frameWidth != width || frameHeight != height || frameStride != width ||
        !IsUsableFrameSize(width, height))
        return;

    const wxImage* picture =
        m_frameScaler.Scale(slot, planes, int(width), int(height), rect.GetSize());
    if (!picture)
        return;
    wxClientDC dc(m_videoPanels[slot].drawingPanel);
    dc.SetDeviceClippingRegion(PictureArea(slot, rect));
    dc.DrawBitmap(wxBitmap(*picture), rect.x, rect.y, false);
}

// The display rectangle less the texts that stand in it: a small slot's
// channel label at its top-left corner, and the "no video" overlay while it
// shows. The child windows share the drawing panel's surface, so a picture
// drawn over them would hide them until they are repainted.
wxRegion Mainframe::PictureArea(int slot, const wxRect& rect) const
{
    const VideoPanel& panel = m_videoPanels[slot];
    wxRegion area(rect);
    for (const wxWindow* text :
         {static_cast<wxWindow*>(panel.channelLabel), static_cast<wxWindow*>(panel.overlay)}) {
        if (text->GetParent() == panel.drawingPanel && text->IsShown())
            area.Subtract(text->GetRect());
    }
    return area;
}
