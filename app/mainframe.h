// mainframe.h - the main window "tVLO Control Center" and owner of the
// running state: the boards, the board shown, the progress window, the two
// timers, the translated status words, the state flags, the SDK callbacks in
// place before ours, and the controls.
//
// The member functions live in one file per concern; each section below names
// its file.
#ifndef TVLO_APP_MAINFRAME_H
#define TVLO_APP_MAINFRAME_H

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "frame_scaler.h"
#include "tvlo_sdk.h"
#include "video_panel.h"
#include "window_ids.h"

class wxBoxSizer;
class wxCheckBox;
class wxComboBox;
class wxGBPosition;
class wxGridBagSizer;
class wxPanel;
class wxRadioBox;
class wxRegion;
class wxStaticLine;
class wxStaticText;

class BoardChannel;
class TalveroBoard;
class TalveroBoardProgressDlg;

// Process exit code when the start-up discovery leaves nothing to show.
constexpr int EXIT_CODE_STARTUP_FAILURE = 5101;

// Number of preview slots: 16 large (0-15) and 16 small (16-31).
constexpr int PREVIEW_SLOT_COUNT = 32;
// Number of input-trigger labels and of relay check boxes.
constexpr int IO_CELL_COUNT = 16;

class Mainframe : public wxFrame {
    wxDECLARE_CLASS(Mainframe);
    wxDECLARE_EVENT_TABLE();

public:
    // ---- Construction and state (mainframe.cpp) --------------------------
    // Two-step creation: the default constructor only clears the members;
    // the full constructor also creates the window and runs the discovery.
    Mainframe();
    Mainframe(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
    ~Mainframe() override;

    // Sets every control pointer to null.
    void Init();
    // Creates the frame, its controls, centres it, sets the icon and makes
    // `size` the minimum size.
    void CreateFrameAndControls(wxWindow* parent, wxWindowID id, const wxString& caption,
                                const wxPoint& pos, const wxSize& size, long style);
    // Adds a line (sameLine false) or a continuation (true) to the progress
    // window and repaints it at once; nothing without a progress window.
    void UpdateProgress(const wxString& text, bool sameLine);

    // ---- Layout (mainframe_layout.cpp) -----------------------------------
    // Builds the menu bar, the board panel, the I/O sections, the video area
    // and the status grid; subscribes to the bus and fills the vectors.
    void CreateControls();

    // ---- About (about_dlg.cpp) -------------------------------------------
    void OnAboutMenu(wxCommandEvent& event);

    // ---- Start-up discovery (mainframe_startup.cpp) ----------------------
    // Creates the window and discovers the boards; returns true or ends the
    // process with EXIT_CODE_STARTUP_FAILURE (with 0 when an exit signal
    // came during the discovery).
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    // ---- Exit sequence (mainframe_exit.cpp) ------------------------------
    // Puts back the library's callbacks, disconnects every board, closes the
    // library and frees the boards and the progress window; runs once.
    void ExitSequence();
    void OnCloseWindow(wxCloseEvent& event);
    // Ends the process with this status after the exit sequence.
    [[noreturn]] void ExitDuringDiscovery(int status);
    [[noreturn]] void ExitOnFailure();
    void OnExitMenu(wxCommandEvent& event);
    // When the display is lost: what the exit sequence has not done yet,
    // with its log lines, without touching a window (not even the progress
    // window).
    void ExitWithoutWindows();

private:
    // Steps of the discovery (mainframe_startup.cpp).
    void StartSdk();
    void CreateProgressWindow();
    int CountBoards();
    void BringUpBoard(int index);
    void FillBoardCombo();
    // Steps of the exit sequence (mainframe_exit.cpp); each is done once,
    // so that a lost display can finish what the sequence began.
    bool StopSdkCallbacks();
    void DisconnectBoards(bool showProgress);
    void CloseSdk();
    void LogExiting();

public:
    // ---- SDK callbacks and board events (mainframe_board_events.cpp) -----
    void RegisterSdkCallbacks();
    void RestoreSdkCallbacks();
    void OnBoardEvent(wxCommandEvent& event);
    // The end of a batch of bus messages: the board shown gets what the
    // batch changed on it, each label once, each section laid out once.
    void OnBoardEventsHandled(wxCommandEvent& event);
    void OnChannelConnection(tvlo_chan_handle_t handle, bool connected);
    // Position in m_boards of the board with this SDK board index; -1 when
    // no board has it.
    int FindBoardPosition(uint32_t boardIndex) const;
    // The SDK board index names the board shown, and the window is not exiting.
    bool IsBoardShown(uint32_t boardIndex) const;
    // A sensor map of a board: kept by that board, shown if it is the one shown.
    void ApplySensorStates(uint32_t boardIndex, uint32_t map);

    // ---- Preview lifecycle and board switching (mainframe_lifecycle.cpp) -
    void OnShow(wxShowEvent& event);
    void OnStartTimer(wxTimerEvent& event);
    void StopPreviews();
    void RestartPreviews();
    void OnViewInputs(wxCommandEvent& event);
    void OnBoardSelected(wxCommandEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The board shown; null when m_currentBoard names no board.
    TalveroBoard* CurrentBoard() const;

    // ---- Preview slots and frame drawing (mainframe_preview.cpp) ---------
    int GetPanelChannel(int slot) const;
    void SetPanelChannel(int slot, int channel);
    void ShowPanel(int slot, bool show);
    bool IsPanelShown(int slot) const;
    void ShowNoVideo(int slot, bool show);
    void RefreshPanel(int slot);
    void RefreshPanels();
    wxRect DisplayRect(int slot) const;
    void AssignChannels();
    void SetVideoDetected(int slot, bool detected);
    // SetVideoDetected without laying out the video status grid, for a
    // caller that marks several slots and lays it out once.
    void ShowVideoDetected(int slot, bool detected);
    void OnPreviewTimer(wxTimerEvent& event);

    // ---- Board information panel (mainframe_board_info.cpp) --------------
    void ShowBoardInfo();
    void SetCoreTemperature(wxString text);
    void SetBoardTemperature(wxString text);
    void UpdateFanStatus(uint32_t fanWord);

    // ---- Input triggers and alarm outputs (mainframe_io.cpp) -------------
    void RefreshBoardSections();
    void LayoutVideoStatus();
    void LayoutSensors();
    void LayoutRelays();
    void RefreshIo();
    void UpdateSensorStates();
    void UpdateRelayStates();
    void OnRelayClicked(wxCommandEvent& event);

private:
    friend struct MainframeTestAccess;

    // ---- Preview, board information and I/O helpers ----------------------
    // (mainframe_preview.cpp)
    static constexpr int LARGE_SLOT_COUNT = 16;
    // The slot channel that means "no channel"; its label reads "-1".
    static constexpr int NO_CHANNEL = -2;
    // Pause between the end of one preview pass and the next.
    static constexpr int PREVIEW_INTERVAL_MS = 5;
    // The slot's record; null for a number outside the records (also once
    // the exit sequence has emptied them).
    const VideoPanel* PanelAt(int slot) const;
    // The row sizer that holds the slot's column.
    wxBoxSizer* RowSizerOfSlot(int slot) const;
    // The board's record of a channel; null without a board, or when the
    // channel is not one of the board's inputs.
    static BoardChannel* ChannelRecord(TalveroBoard* board, int channel);
    // The current board's record of the slot's channel; null when the slot
    // has no channel or the channel is not one of the board's inputs.
    BoardChannel* ChannelOfSlot(int slot) const;
    // One slot of the preview pass: pull, convert, scale and draw a frame.
    void DrawPreviewSlot(int slot);
    // Where the slot's picture may be drawn: its display rectangle less the
    // texts inside the slot.
    wxRegion PictureArea(int slot, const wxRect& rect) const;
    // (mainframe_board_info.cpp)
    void ShowBoardValues(const TalveroBoard& board);
    void ArrangeVideoArea(int inputs);
    // (mainframe_io.cpp)
    void LayoutIoSection(int count, wxStaticText* countLabel, wxStaticLine* line,
                         wxGridBagSizer* grid);
    // Sets a two-state label to onText / offText only when it shows the
    // opposite word; returns whether it changed.
    static bool ShowStateWord(wxStaticText* label, bool on, const wxString& onText,
                              const wxColour& onColour, const wxString& offText,
                              const wxColour& offColour);

    // ---- Layout helpers (mainframe_layout.cpp) ---------------------------
    void CreateMenu();
    void CreateBoardChooser();
    wxStaticText* AddInfoRow(wxBoxSizer* group, std::vector<wxStaticText*>& captions,
                             const wxString& caption, wxWindowID valueId, const wxString& value,
                             int valueWidth, long valueStyle, wxBoxSizer** rowOut = nullptr);
    void CreateInfoRows();
    static void WidenToFit(const std::vector<wxStaticText*>& labels, int width,
                           const std::vector<wxString>& texts);
    wxStaticText* AddSectionHeader(int leadingWidth, const wxString& caption, const wxSize& gap);
    void FillIoGrid(wxGridBagSizer* grid, const wxSize& numberSize, long numberStyle,
                    int separatorBorder,
                    const std::function<void(int, const wxGBPosition&, bool)>& makeState);
    void CreateTriggerSection();
    void CreateRelaySection();
    void AddRelayCell(int relay, const wxGBPosition& cell);
    void CreateViewRadio();
    void CreateVideoArea(wxBoxSizer* topSizer);
    wxStaticLine* AddVideoAreaLine(wxBoxSizer* sizer);
    wxBoxSizer* CreateSlotRow(wxBoxSizer* parent, int firstSlot, int count);
    VideoPanel CreateLargeSlot(int slot, wxBoxSizer* row);
    VideoPanel CreateSmallSlot(wxBoxSizer* row);
    void AddOverlay(VideoPanel& panel, const wxString& text);
    void CreateVideoStatusGrid(wxBoxSizer* box);
    void SubscribeToBoardTopics();

    // ---- State ------------------------------------------------------------
    wxTimer m_startTimer;   // deferred start of the previews, 100 ms
    wxTimer m_previewTimer; // one preview pass, re-armed for 5 ms

    wxString m_successText;
    wxString m_yesText;
    wxString m_noText;
    wxString m_warningText;
    wxString m_okText;

    // Controls: the window tree owns them; these only point at them.
    wxPanel* m_mainPanel;
    wxBoxSizer* m_leftColumnSizer;
    wxStaticText* m_multiBoardHint;
    wxComboBox* m_boardCombo;
    wxBoxSizer* m_infoRowsSizer;
    wxBoxSizer* m_boardTemperatureRow;
    wxBoxSizer* m_fan1Row;
    wxBoxSizer* m_fan2Row;
    wxStaticText* m_videoStandardValue;
    wxStaticText* m_coreTemperatureValue;
    wxStaticText* m_boardTemperatureValue;
    wxStaticText* m_fan1Value;
    wxStaticText* m_fan2Value;
    wxStaticText* m_romableFirmwareValue;
    wxStaticText* m_pciSlotValue;
    wxStaticText* m_serialNumberValue;
    wxStaticText* m_firmwareVersionValue;
    wxStaticText* m_buildDateValue;
    wxStaticText* m_bootloaderVersionValue;
    wxStaticText* m_boardRevisionValue;
    wxStaticText* m_videoInputsValue;
    wxStaticText* m_audioInputsValue;
    wxStaticText* m_spotMonitorsValue;
    wxStaticText* m_encodersValue;
    wxStaticText* m_decodersValue;
    wxStaticText* m_audioOutPortsValue;
    wxBoxSizer* m_ioSizer;
    wxStaticLine* m_triggersLine;
    wxStaticText* m_triggerCountValue;
    wxGridBagSizer* m_triggerGrid;
    wxStaticLine* m_relaysLine;
    wxStaticText* m_relayCountValue;
    wxGridBagSizer* m_relayGrid;
    wxRadioBox* m_viewInputsRadio;
    wxBoxSizer* m_videoAreaSizer;
    wxBoxSizer* m_largeRowSizer1;
    wxBoxSizer* m_largeRowSizer2;
    wxBoxSizer* m_largeRowSizer3;
    wxBoxSizer* m_largeRowSizer4;
    wxStaticLine* m_largeRowLine1;
    wxStaticLine* m_largeRowLine2;
    wxStaticLine* m_largeRowLine3;
    wxStaticLine* m_largeRowLine4;
    wxBoxSizer* m_smallAreaSizer;
    wxBoxSizer* m_smallRowSizer1;
    wxBoxSizer* m_smallRowSizer2;
    wxStaticLine* m_smallRowLine;
    wxGridBagSizer* m_videoStatusGrid;

    int m_boardCount;   // boards kept by the discovery
    int m_currentBoard; // position in m_boards of the board shown
    std::vector<std::unique_ptr<TalveroBoard>> m_boards;
    // Created by the discovery, deleted by the exit sequence; a child window,
    // so the window tree destroys it if the exit sequence never ran.
    TalveroBoardProgressDlg* m_progressDlg;
    bool m_uiReady;
    bool m_exiting;
    bool m_previewsRunning;
    tvlo_video_alarm_callback_t m_prevVideoAlarmCallback;
    tvlo_sensor_callback_t m_prevSensorCallback;
    tvlo_signals_callback_t m_prevSignalsCallback;
    // How far the exit sequence got (mainframe_exit.cpp).
    bool m_sdkCallbacksRestored = false;
    size_t m_boardsDisconnected = 0; // positions in m_boards, from 0
    bool m_sdkClosed = false;
    bool m_exitLogged = false;

    std::vector<wxStaticText*> m_triggerLabels;       // trigger i at index i
    std::vector<wxCheckBox*> m_relayCheckBoxes;       // relay i at index i
    std::vector<wxStaticText*> m_videoDetectedLabels; // input i at index i
    std::vector<VideoPanel> m_videoPanels;            // slot i at index i
    // The preview pass's pictures and buffers, kept from one pass to the next.
    FrameScaler m_frameScaler{PREVIEW_SLOT_COUNT};

    // What the board events of the bus batch being handled changed on the
    // board shown; only the latest of each counts, and OnBoardEventsHandled
    // shows it (mainframe_board_events.cpp).
    struct ShownBoardUpdates {
        std::optional<wxString> coreTemperature;
        std::optional<wxString> boardTemperature;
        std::optional<uint32_t> fanWord;
        bool sensorStates = false;
        std::bitset<PREVIEW_SLOT_COUNT> videoSlots; // slots whose video came or went
    };
    ShownBoardUpdates m_shownBoardUpdates;
};

// Position of the combo box's current text among its items; -1 when none
// matches (mainframe_lifecycle.cpp).
int FindComboValue(const wxComboBox* combo);

#endif // TVLO_APP_MAINFRAME_H
