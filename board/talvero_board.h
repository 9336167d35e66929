// talvero_board.h - one capture board as the board library reports it.
//
// The main window creates a TalveroBoard per board index, brings it up with
// Open, creates and streams its channels at the deferred start, and at exit
// stops the current board's channels, disconnects every board and deletes it.
// Every SDK step writes its entry to the debug log; the firmware load, the
// connection and the channel creation also post progress on the message bus.
// Board objects live on the GUI thread only.
#ifndef TVLO_TALVERO_BOARD_H
#define TVLO_TALVERO_BOARD_H

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "tvlo_sdk.h"

// Where Open stopped (OpenResult::stage). The configuration stages are the
// lookup's own results; CONFIG_BOARD_FOUND never leaves Open.
enum : int32_t {
    OPEN_STAGE_OK = 0,
    OPEN_STAGE_PCI = 1,
    OPEN_STAGE_CONNECT = 2,
    OPEN_STAGE_FIRMWARE = 3,
    CONFIG_BOARD_FOUND = 6,
    CONFIG_BOARD_NOT_LISTED = 7,
    CONFIG_NO_ENTRIES = 8,
    CONFIG_LOAD_FAILED = 9,
};

// What Open returns: the library's code of the failing step (0 for success and
// for the configuration stages) and the stage.
struct OpenResult {
    int32_t code;
    int32_t stage;
};

// The board object keeps the counts the library reports as they are; only
// what has fixed room is bounded: the state bits of 16 sensors and 16
// relays, the 32 bits of a sensor map, and the channel records, of which a
// channel definition's 8-bit channel number can address 256.
enum : int32_t {
    MAX_VIDEO_INPUTS = 32, // the inputs the window previews
    MAX_SENSORS = 16,
    MAX_RELAYS = 16,
    SENSOR_MAP_BITS = 32,
    MAX_CHANNEL_RECORDS = 256,
};

// The record of one video input of a board.
class BoardChannel {
public:
    BoardChannel() = default;

    // Sets the channel's standard and size code and asks the library for the
    // frame size they give.
    void Init(uint32_t videoStd, uint32_t decimationCode);
    // Sets the size code and asks the library for the frame size again.
    void SetCode(uint32_t decimationCode);
    // width and height from the library for video_std and decimation.
    void RefreshSize();

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    bool IsVideoConnected() const { return video_connected; }
    void SetVideoConnected(bool connected) { video_connected = connected; }

    // A record holds a library handle only once its channel was created;
    // nothing may pass the handle of a record without one to the library.
    bool HasHandle() const { return chan_handle.has_value(); }
    tvlo_chan_handle_t GetHandle() const { return chan_handle.value_or(0); }
    void SetHandle(tvlo_chan_handle_t handle) { chan_handle = handle; }

    uint32_t decimation = 1;     // raw-video size code: 1, 2 or 4
    uint32_t video_std = 0;      // one TVLO_VSTD_ bit
    uint32_t width = 0xFFFFFFFF; // pixels of the channel's raw frames
    uint32_t height = 0xFFFFFFFF;
    bool video_connected = false; // video is present on the input

private:
    std::optional<tvlo_chan_handle_t> chan_handle;
};

class TalveroBoard {
public:
    TalveroBoard();
    TalveroBoard(const TalveroBoard&) = delete;
    TalveroBoard& operator=(const TalveroBoard&) = delete;

    // Bring-up (board_bringup.cpp): PCI attributes, configuration entry, SDK
    // settings, firmware, video standard, connection, sensors.
    OpenResult Open(int32_t index);

    // Configuration lookup (config_file.cpp): finds the entry of deviceId in
    // talvero.conf and fills the four texts; also sets the debug flag.
    // Returns CONFIG_BOARD_FOUND, CONFIG_BOARD_NOT_LISTED, CONFIG_NO_ENTRIES
    // or CONFIG_LOAD_FAILED.
    int ReadConfigFile(int32_t deviceId, wxString& file, wxString& d1, wxString& defaultStandard,
                       wxString& name);

    // Video standards and models (video_standards.cpp).
    static uint32_t ChooseVideoStandard(uint32_t mask, bool d1Allowed, bool ntscPreferred);
    static wxString VideoStandardName(uint32_t bit);
    uint32_t StandardsFromFirmwareName(const wxString& fileName);
    wxString ModelName(uint32_t boardType);

    // Channels (video_channels.cpp).
    tvlo_err_t CreateVideoChannels();
    tvlo_err_t StreamRawVideo(int32_t channel, bool enable);
    tvlo_err_t StopAllChannels();
    tvlo_err_t Disconnect();

    // Sensor and relay state bits (sensors_relays.cpp); an index outside
    // 0 to 15 is ignored (reads false).
    void SetSensorState(int32_t index, bool state);
    bool GetSensorState(int32_t index) const;
    void SetRelayState(int32_t index, bool state);
    bool GetRelayState(int32_t index) const;
    // Sets sensor state i to bit i of map for the board's sensors.
    void ApplySensorStateMap(uint32_t map);

    // Accessors.
    int32_t GetBoardIndex() const { return m_boardIndex; }
    bool IsOpened() const { return m_opened; }
    bool IsConnected() const { return m_connected; }
    bool AreChannelsCreated() const { return m_channelsCreated; }
    uint32_t GetBoardType() const { return m_boardType; }
    int32_t GetNumVideoInputs() const { return m_numVideoInputs; }
    int32_t GetNumSensors() const { return m_numSensors; }
    int32_t GetNumRelays() const { return m_numRelays; }
    // The channel records: the video inputs, as far as they can be addressed.
    int32_t GetNumChannelRecords() const { return static_cast<int32_t>(m_channels.size()); }
    int32_t GetDebugFlag() const { return m_debugFlag; }
    // The record of input i is element i; null when the board has no records.
    BoardChannel* GetChannels() { return m_channels.empty() ? nullptr : m_channels.data(); }
    const BoardChannel* GetChannels() const
    {
        return m_channels.empty() ? nullptr : m_channels.data();
    }

    // Text getters.
    wxString GetFirmwarePath() const { return m_firmwareFile; }
    wxString GetVideoStandardName() const { return m_videoStandardName; }
    wxString GetSerialNumber() const { return m_serialNumber; }
    wxString GetFirmwareVersion() const { return m_firmwareVersion; }
    wxString GetFirmwareBuildDate() const { return m_firmwareBuildDate; }
    wxString GetBootloaderVersion() const { return m_bootloaderVersion; }
    wxString GetBoardName() const { return m_boardName; }
    wxString GetVideoInputsText() const { return DecimalText(m_numVideoInputs); }
    wxString GetAudioInputsText() const { return DecimalText(m_numAudioInputs); }
    wxString GetAudioOutPortsText() const { return DecimalText(m_numAudioOutPorts); }
    wxString GetDecodersText() const { return DecimalText(m_numDecoders); }
    wxString GetEncodersText() const { return DecimalText(m_numEncoders); }
    wxString GetSpotMonitorsText() const { return DecimalText(m_numSpotMonitors); }
    wxString GetPciSlotText() const { return DecimalText(m_pciSlot); }
    wxString GetBoardIndexText() const { return DecimalText(m_boardIndex); }
    wxString GetBoardRevisionText() const { return DecimalText(m_boardRevision); }

private:
    static wxString DecimalText(int32_t value);

    // Bring-up steps (board_bringup.cpp).
    tvlo_err_t ReadPciAttributes();
    void ApplySdkSettings();
    tvlo_err_t LoadFirmware();

    // Connection and its readers (board_connection.cpp).
    tvlo_err_t Connect();
    tvlo_err_t ReadBoardAttributes();
    tvlo_err_t ReadBoardConfig();
    void ApplyBoardConfig(const tvlo_board_config_t& config);
    tvlo_err_t ReadFirmwareVersion();
    tvlo_err_t SendDateTime();
    tvlo_err_t EnableTemperatureSignal(uint8_t first, uint8_t second);

    // Sensor maps (sensors_relays.cpp).
    enum class SensorMap { A, B };
    void SetAllSensorBits(SensorMap which);
    void ReadSensors();
    void ConfigureSensors();

    // The channel array is released by Disconnect, or with the board when a
    // failed bring-up left one behind.
    std::vector<BoardChannel> m_channels;
    int32_t m_boardIndex = -1;
    bool m_opened = false;
    wxString m_modelNameCache;
    tvlo_connect_settings_t m_connectSettings{};
    tvlo_sdk_settings_t m_sdkSettings{};
    bool m_connected = false;
    tvlo_firmware_ver_t m_firmwareVersionInfo{};
    wxString m_firmwareVersion;
    wxString m_firmwareBuildDate;
    wxString m_bootloaderVersion;
    int32_t m_boardRevision = -1;
    int32_t m_pciSlot = -1;
    uint32_t m_boardType = 0;
    wxString m_serialNumber;
    int32_t m_deviceId = -1;
    wxString m_firmwareFile;
    wxString m_d1Text;
    wxString m_defaultVideoStandard;
    uint32_t m_videoStandard = 0;
    uint32_t m_supportedStandards = 0;
    wxString m_videoStandardName;
    uint32_t m_currentVideoStandard = 0;
    int32_t m_numVideoInputs = -1;
    int32_t m_numAudioInputs = -1;
    int32_t m_numAudioOutPorts = -1;
    int32_t m_numDecoders = -1;
    int32_t m_numEncoders = -1;
    int32_t m_numSensors = -1;
    int32_t m_numRelays = -1;
    int32_t m_numSpotMonitors = -1;
    uint32_t m_streamParam = 0xFFFFFFFF;
    wxString m_boardName;
    int32_t m_debugFlag = 0;
    bool m_d1Allowed = false;
    bool m_ntscPreferred = false;
    tvlo_video_params_t m_videoParams{};
    bool m_channelsCreated = false;
    wxString m_successText;
    uint32_t m_sensorMapA = 0;
    uint32_t m_sensorMapB = 0;
    std::bitset<MAX_SENSORS> m_sensorStates;
    std::bitset<MAX_RELAYS> m_relayStates;
};

#endif // TVLO_TALVERO_BOARD_H
