// mainframe_io.cpp - the Input Triggers and Alarm Outputs sections and the
// video status grid of the board shown; switching a relay.
#include "mainframe.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "debug_log.h"
#include "log_files.h"
#include "sdk_call.h"
#include "talvero_board.h"
#include "tvlo_sdk.h"

namespace {

using ItemRange = std::pair<int, int>; // first and last grid item, inclusive

void HideItems(wxGridBagSizer* grid, const std::vector<ItemRange>& ranges)
{
    for (const ItemRange& range : ranges)
        for (int item = range.first; item <= range.second; ++item)
            grid->Show(size_t(item), false);
}

void SetSeparatorSpans(wxGridBagSizer* grid, int firstItem, int lastItem, int rows)
{
    for (int item = firstItem; item <= lastItem; item += 2)
        grid->SetItemSpan(size_t(item), wxGBSpan(rows, 1));
}

// Cells of the video status grid that an input count leaves empty: in the
// first two rows everything right of the last input, and the second block.
std::vector<ItemRange> HiddenVideoStatusItems(int inputs)
{
    switch (inputs) {
    case 4:
        return {{9, 32}, {38, 84}};
    case 8:
        return {{17, 32}, {42, 84}};
    case 16:
        return {{50, 84}};
    default:
        return {};
    }
}

// Cells of a trigger or relay grid that a sensor or relay count leaves empty.
std::vector<ItemRange> HiddenIoItems(int count)
{
    switch (count) {
    case 4:
        return {{7, 14}, {19, 39}};
    case 8:
        return {{23, 39}};
    case 12:
        return {{28, 31}, {36, 39}};
    default:
        return {};
    }
}

} // namespace

void Mainframe::RefreshBoardSections()
{
    LayoutVideoStatus();
    LayoutSensors();
    LayoutRelays();
    RefreshIo();
}

void Mainframe::RefreshIo()
{
    UpdateSensorStates();
    UpdateRelayStates();
}

void Mainframe::LayoutVideoStatus()
{
    const TalveroBoard* board = CurrentBoard();
    if (!board)
        return;
    const int inputs = board->GetNumVideoInputs();
    m_videoStatusGrid->ShowItems(true);
    SetSeparatorSpans(m_videoStatusGrid, 1, 31, inputs <= 16 ? 2 : 5);
    HideItems(m_videoStatusGrid, HiddenVideoStatusItems(inputs));
    m_videoStatusGrid->Layout();
    m_videoAreaSizer->Layout();
}

void Mainframe::LayoutSensors()
{
    const TalveroBoard* board = CurrentBoard();
    if (board)
        LayoutIoSection(board->GetNumSensors(), m_triggerCountValue, m_triggersLine, m_triggerGrid);
}

void Mainframe::LayoutRelays()
{
    const TalveroBoard* board = CurrentBoard();
    if (board)
        LayoutIoSection(board->GetNumRelays(), m_relayCountValue, m_relaysLine, m_relayGrid);
}

// The two I/O sections share one layout: a count, a line above the section
// and a grid of 16 numbered cells in two blocks of 8.
void Mainframe::LayoutIoSection(int count, wxStaticText* countLabel, wxStaticLine* line,
                                wxGridBagSizer* grid)
{
    countLabel->SetLabel(wxString::Format(_("%d"), count));
    const bool shown = count > 0;
    line->Show(shown);
    m_ioSizer->Show(grid, shown);
    m_ioSizer->Layout();
    if (shown) {
        SetSeparatorSpans(grid, 1, 13, count <= 8 ? 2 : 6);
        HideItems(grid, HiddenIoItems(count));
    }
    m_leftColumnSizer->Layout();
}

// Trigger labels follow the sensor state bits; a label changes only when it
// shows the opposite word.
void Mainframe::UpdateSensorStates()
{
    const TalveroBoard* board = CurrentBoard();
    if (!board)
        return;
    const int count = std::min<int>(board->GetNumSensors(), int(m_triggerLabels.size()));
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (ShowStateWord(m_triggerLabels[i], board->GetSensorState(i), m_yesText,
                          wxColour(0, 255, 0), m_noText, wxColour(255, 0, 0))) {
            m_triggerLabels[i]->Refresh();
            changed = true;
        }
    }
    // One layout for all the labels that changed.
    if (changed)
        m_leftColumnSizer->Layout();
}

void Mainframe::UpdateRelayStates()
{
    const TalveroBoard* board = CurrentBoard();
    if (!board)
        return;
    const int count = std::min<int>(board->GetNumRelays(), int(m_relayCheckBoxes.size()));
    for (int i = 0; i < count; ++i)
        m_relayCheckBoxes[i]->SetValue(board->GetRelayState(i));
}

void Mainframe::OnRelayClicked(wxCommandEvent& event)
{
    TalveroBoard* board = CurrentBoard();
    const int relay = event.GetId() - ID_RELAY_CHECKBOX_FIRST;
    if (board && relay >= 0 &&
        relay < std::min<int>(board->GetNumRelays(), int(m_relayCheckBoxes.size()))) {
        // The state the user set is kept even when the board refuses it.
        const bool on = m_relayCheckBoxes[relay]->IsChecked();
        board->SetRelayState(relay, on);
        const tvlo_err_t result = SdkCall([&] {
            return tvlo_trigger_relay(uint32_t(board->GetBoardIndex()), uint32_t(relay),
                                      on ? 1 : 0);
        });
        if (result != TVLO_ERR_NONE)
            LogSdkError(result, true, DEBUG_LOG_FILE_NAME, "tvlo_trigger_relay");
        if (!m_videoPanels.empty())
            m_videoPanels[0].drawingPanel->SetFocus();
    }
    event.Skip();
}

bool Mainframe::ShowStateWord(wxStaticText* label, bool on, const wxString& onText,
                              const wxColour& onColour, const wxString& offText,
                              const wxColour& offColour)
{
    const wxString shown = label->GetLabel();
    if (on && shown == offText) {
        label->SetLabel(onText);
        label->SetForegroundColour(onColour);
        return true;
    }
    if (!on && shown == onText) {
        label->SetLabel(offText);
        label->SetForegroundColour(offColour);
        return true;
    }
    return false;
}
