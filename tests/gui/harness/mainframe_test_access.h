// mainframe_test_access.h - how GUI tests reach the main window's members.
// MainframeTestAccess is a friend of Mainframe; each accessor returns a
// reference to the member of the same name.
#ifndef TVLO_TESTS_MAINFRAME_TEST_ACCESS_H
#define TVLO_TESTS_MAINFRAME_TEST_ACCESS_H

#include "mainframe.h"

struct MainframeTestAccess {
    // The main window as the application creates it, but without the
    // start-up discovery: frame and controls only, no board, no progress
    // window. Delete it with Destroy().
    static Mainframe* CreateWithoutDiscovery();

    // The main window through its real constructor: the start-up discovery
    // runs against the (simulated) board library. A start-up failure ends
    // the process with exit code 5101, so use this inside a death test
    // unless the discovery is sure to succeed.
    static Mainframe* CreateWithDiscovery();

    // Destroys the window as the GUI library does after a close, and
    // completes the destruction.
    static void Destroy(Mainframe* frame);

#define TVLO_MAINFRAME_MEMBER(name)                                                                \
    static auto& name(Mainframe& frame)                                                            \
    {                                                                                              \
        return frame.name;                                                                         \
    }

    TVLO_MAINFRAME_MEMBER(m_startTimer)
    TVLO_MAINFRAME_MEMBER(m_previewTimer)
    TVLO_MAINFRAME_MEMBER(m_successText)
    TVLO_MAINFRAME_MEMBER(m_yesText)
    TVLO_MAINFRAME_MEMBER(m_noText)
    TVLO_MAINFRAME_MEMBER(m_warningText)
    TVLO_MAINFRAME_MEMBER(m_okText)
    TVLO_MAINFRAME_MEMBER(m_mainPanel)
    TVLO_MAINFRAME_MEMBER(m_leftColumnSizer)
    TVLO_MAINFRAME_MEMBER(m_multiBoardHint)
    TVLO_MAINFRAME_MEMBER(m_boardCombo)
    TVLO_MAINFRAME_MEMBER(m_infoRowsSizer)
    TVLO_MAINFRAME_MEMBER(m_boardTemperatureRow)
    TVLO_MAINFRAME_MEMBER(m_fan1Row)
    TVLO_MAINFRAME_MEMBER(m_fan2Row)
    TVLO_MAINFRAME_MEMBER(m_videoStandardValue)
    TVLO_MAINFRAME_MEMBER(m_coreTemperatureValue)
    TVLO_MAINFRAME_MEMBER(m_boardTemperatureValue)
    TVLO_MAINFRAME_MEMBER(m_fan1Value)
    TVLO_MAINFRAME_MEMBER(m_fan2Value)
    TVLO_MAINFRAME_MEMBER(m_romableFirmwareValue)
    TVLO_MAINFRAME_MEMBER(m_pciSlotValue)
    TVLO_MAINFRAME_MEMBER(m_serialNumberValue)
    TVLO_MAINFRAME_MEMBER(m_firmwareVersionValue)
    TVLO_MAINFRAME_MEMBER(m_buildDateValue)
    TVLO_MAINFRAME_MEMBER(m_bootloaderVersionValue)
    TVLO_MAINFRAME_MEMBER(m_boardRevisionValue)
    TVLO_MAINFRAME_MEMBER(m_videoInputsValue)
    TVLO_MAINFRAME_MEMBER(m_audioInputsValue)
    TVLO_MAINFRAME_MEMBER(m_spotMonitorsValue)
    TVLO_MAINFRAME_MEMBER(m_encodersValue)
    TVLO_MAINFRAME_MEMBER(m_decodersValue)
    TVLO_MAINFRAME_MEMBER(m_audioOutPortsValue)
    TVLO_MAINFRAME_MEMBER(m_ioSizer)
    TVLO_MAINFRAME_MEMBER(m_triggersLine)
    TVLO_MAINFRAME_MEMBER(m_triggerCountValue)
    TVLO_MAINFRAME_MEMBER(m_triggerGrid)
    TVLO_MAINFRAME_MEMBER(m_relaysLine)
    TVLO_MAINFRAME_MEMBER(m_relayCountValue)
    TVLO_MAINFRAME_MEMBER(m_relayGrid)
    TVLO_MAINFRAME_MEMBER(m_viewInputsRadio)
    TVLO_MAINFRAME_MEMBER(m_videoAreaSizer)
    TVLO_MAINFRAME_MEMBER(m_largeRowSizer1)
    TVLO_MAINFRAME_MEMBER(m_largeRowSizer2)
    TVLO_MAINFRAME_MEMBER(m_largeRowSizer3)
    TVLO_MAINFRAME_MEMBER(m_largeRowSizer4)
    TVLO_MAINFRAME_MEMBER(m_largeRowLine1)
    TVLO_MAINFRAME_MEMBER(m_largeRowLine2)
    TVLO_MAINFRAME_MEMBER(m_largeRowLine3)
    TVLO_MAINFRAME_MEMBER(m_largeRowLine4)
    TVLO_MAINFRAME_MEMBER(m_smallAreaSizer)
    TVLO_MAINFRAME_MEMBER(m_smallRowSizer1)
    TVLO_MAINFRAME_MEMBER(m_smallRowSizer2)
    TVLO_MAINFRAME_MEMBER(m_smallRowLine)
    TVLO_MAINFRAME_MEMBER(m_videoStatusGrid)
    TVLO_MAINFRAME_MEMBER(m_boardCount)
    TVLO_MAINFRAME_MEMBER(m_currentBoard)
    TVLO_MAINFRAME_MEMBER(m_boards)
    TVLO_MAINFRAME_MEMBER(m_sdkCallbacksRestored)
    TVLO_MAINFRAME_MEMBER(m_progressDlg)
    TVLO_MAINFRAME_MEMBER(m_uiReady)
    TVLO_MAINFRAME_MEMBER(m_exiting)
    TVLO_MAINFRAME_MEMBER(m_previewsRunning)
    TVLO_MAINFRAME_MEMBER(m_prevVideoAlarmCallback)
    TVLO_MAINFRAME_MEMBER(m_prevSensorCallback)
    TVLO_MAINFRAME_MEMBER(m_prevSignalsCallback)
    TVLO_MAINFRAME_MEMBER(m_triggerLabels)
    TVLO_MAINFRAME_MEMBER(m_relayCheckBoxes)
    TVLO_MAINFRAME_MEMBER(m_videoDetectedLabels)
    TVLO_MAINFRAME_MEMBER(m_videoPanels)

#undef TVLO_MAINFRAME_MEMBER
};

#endif // TVLO_TESTS_MAINFRAME_TEST_ACCESS_H
