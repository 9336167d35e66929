/*
 * tvlo_sdk.h - the board library's public C interface.
 *
 * This is the only file of sdk/ that the program includes. On this machine the
 * library behind it is a simulated machine (see sdk/src); the interface is the
 * one the board library offers: plain C, little-endian records of fixed layout,
 * results as tvlo_err_t (0 = success), boards addressed by their 0-based index
 * and channels by a tvlo_chan_handle_t.
 *
 * Conventions
 * - Integers and flags (0, 1) are unsigned 32-bit unless marked; "byte" means
 *   unsigned 8-bit.
 * - Strings are NUL-terminated 8-bit text, valid only during the call; the
 *   library copies what it keeps. tvlo_get_error_text gives any code's text.
 * - Callback setters return the callback installed before. The library calls
 *   the callbacks on threads of its own; no callback runs after tvlo_sdk_close
 *   has returned.
 *
 * The original library is bound by ordinal; ELF binds by name, so the ordinals
 * are kept as a table only:
 *
 *   ord  function                          ord  function
 *     1  tvlo_get_error_text                62  tvlo_stream_raw_video
 *     2  tvlo_sdk_init                      76  tvlo_trigger_relay
 *     3  tvlo_sdk_close                     78  tvlo_config_sensors
 *     4  tvlo_get_board_count               81  tvlo_get_pci_attrib
 *     5  tvlo_get_board_attributes          92  tvlo_get_supported_vstd
 *     8  tvlo_board_disconnect            111  tvlo_get_sensors
 *     9  tvlo_upgrade_firmware            119  tvlo_read_register
 *    10  tvlo_get_sdk_settings            128  tvlo_board_connect_ex
 *    11  tvlo_set_sdk_settings            129  tvlo_create_chan_ex
 *    16  tvlo_set_sensor_callback         142  tvlo_get_yuv_planes
 *    17  tvlo_set_video_alarm_callback    170  tvlo_enable_temperature_signal
 *    20  tvlo_set_signals_callback        190  tvlo_get_sensor_states
 *    21  tvlo_get_board_config            197  tvlo_get_frame
 *    25  tvlo_set_date_time               242  tvlo_get_firmware_version
 *    28  tvlo_get_chan_board_index        711  tvlo_get_video_width
 *    29  tvlo_get_chan_num                712  tvlo_get_video_height
 *    33  tvlo_stop_chan                   716  tvlo_get_vstd_stream_param
 *    56  tvlo_release_frame
 */
#ifndef TVLO_SDK_H
#define TVLO_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TVLO_API __attribute__((visibility("default")))
#else
#define TVLO_API
#endif

/* ---- Results --------------------------------------------------------- */

typedef uint32_t tvlo_err_t;

#define TVLO_ERR_NONE 0u            /* success */
#define TVLO_ERR_FAILED 1u          /* the operation failed */
#define TVLO_ERR_WRONG_VSTD 2u      /* the board refuses this video standard */
#define TVLO_ERR_NOT_INITIALIZED 3u /* tvlo_sdk_init has not succeeded */
#define TVLO_ERR_INVALID_BOARD 4u   /* no board has this index */
#define TVLO_ERR_INVALID_HANDLE 5u  /* no channel has this handle */
#define TVLO_ERR_NULL_POINTER 6u    /* a required pointer is NULL */
#define TVLO_ERR_NOT_CONNECTED 7u   /* the board is not connected */
#define TVLO_ERR_FILE_OPEN 8u       /* a file cannot be opened */
#define TVLO_ERR_NO_FRAME 9u        /* no new frame is ready */
#define TVLO_ERR_NO_VIDEO 10u       /* the input has no video */
#define TVLO_ERR_INVALID_FRAME 11u  /* unknown or already released frame */
#define TVLO_ERR_INVALID_PARAM 12u  /* an argument is out of range */
#define TVLO_ERR_NOT_STREAMING 13u  /* the channel is not streaming */
#define TVLO_ERR_SCENARIO 14u       /* the simulated machine could not be built */

/* ---- Video standards: one bit each ----------------------------------- */

#define TVLO_VSTD_D1_PAL 0x0001u
#define TVLO_VSTD_D1_NTSC 0x0002u
#define TVLO_VSTD_CIF_PAL 0x0004u
#define TVLO_VSTD_CIF_NTSC 0x0008u
#define TVLO_VSTD_2CIF_PAL 0x0010u
#define TVLO_VSTD_2CIF_NTSC 0x0020u
#define TVLO_VSTD_4CIF_PAL 0x0040u
#define TVLO_VSTD_4CIF_NTSC 0x0080u
#define TVLO_VSTD_1080P30 0x0100u
#define TVLO_VSTD_1080P25 0x0200u
#define TVLO_VSTD_720P60 0x0400u
#define TVLO_VSTD_720P50 0x0800u
#define TVLO_VSTD_1080I60 0x1000u
#define TVLO_VSTD_1080I50 0x2000u
#define TVLO_VSTD_1080P60 0x4000u
#define TVLO_VSTD_1080P50 0x8000u

/* ---- Frames, signals, video alarms ----------------------------------- */

#define TVLO_FRAME_RAW_VIDEO 0x13u /* frame kind of tvlo_get_frame */

#define TVLO_SIGNAL_RUNTIME_ERROR 1u
#define TVLO_SIGNAL_FATAL_ERROR 2u
#define TVLO_SIGNAL_PCI_CONGESTION 4u
#define TVLO_SIGNAL_TEMPERATURE 5u

#define TVLO_VALARM_VIDEO_LOST 5u
#define TVLO_VALARM_VIDEO_DETECTED 6u

typedef uint32_t tvlo_chan_handle_t;
typedef struct tvlo_frame tvlo_frame_t; /* opaque */

/* ---- Records (little-endian wire formats; layout pinned below) -------- */

/* PCI identity of a board, filled by tvlo_get_pci_attrib. 36 bytes. */
typedef struct tvlo_pci_attrib {
    uint32_t slot_num;   /*  0 */
    uint32_t board_type; /*  4 */
    uint16_t vendor_id;  /*  8 */
    uint16_t device_id;  /* 10 */
    uint16_t sub_vendor; /* 12 */
    uint16_t sub_id;     /* 14 */
    char serial_num[16]; /* 16: NUL-terminated when shorter than 16 */
    uint8_t reserved[4]; /* 32 */
} tvlo_pci_attrib_t;

/* Library settings, read and written back whole. 32 bytes. */
typedef struct tvlo_sdk_settings {
    uint8_t other[20];           /*  0: the library's other settings */
    uint32_t debug_flag;         /* 20 */
    const char* debug_file_name; /* 24: copied by tvlo_set_sdk_settings */
} tvlo_sdk_settings_t;

/* Connect request of tvlo_board_connect_ex. 60 bytes. */
typedef struct tvlo_connect_settings {
    uint32_t video_std;   /*  0: one TVLO_VSTD_ bit */
    uint32_t option_a;    /*  4: the program passes 1 */
    uint32_t option_b;    /*  8: the program passes 0 */
    uint8_t reserved[48]; /* 12 */
} tvlo_connect_settings_t;

/* Board attributes of a connected board. 36 bytes. */
typedef struct tvlo_board_attrib {
    uint32_t slot_num;       /*  0 */
    uint32_t board_type;     /*  4 */
    uint32_t reserved_8;     /*  8 */
    uint32_t reserved_12;    /* 12 */
    uint32_t board_revision; /* 16 */
    uint8_t reserved[16];    /* 20 */
} tvlo_board_attrib_t;

/* Board configuration: counts and the current standard. 56 bytes. */
typedef struct tvlo_board_config {
    int32_t num_video_inputs;    /*  0 */
    int32_t num_audio_inputs;    /*  4 */
    uint8_t reserved_8[4];       /*  8 */
    int32_t num_sensors;         /* 12 */
    int32_t num_relays;          /* 16 */
    uint32_t video_std;          /* 20 */
    int32_t num_decoders;        /* 24 */
    int32_t num_spot_monitors;   /* 28 */
    int32_t num_encoders;        /* 32 */
    int32_t num_audio_out_ports; /* 36 */
    uint8_t reserved[16];        /* 40 */
} tvlo_board_config_t;

/* Firmware and bootloader versions. 16 bytes. */
typedef struct tvlo_firmware_ver {
    uint8_t fw_major;    /*  0 */
    uint8_t fw_minor;    /*  1 */
    uint8_t fw_revision; /*  2 */
    uint8_t reserved_3;  /*  3 */
    uint32_t fw_build;   /*  4 */
    uint16_t build_year; /*  8 */
    uint8_t build_month; /* 10 */
    uint8_t build_day;   /* 11 */
    uint8_t boot_major;  /* 12 */
    uint8_t boot_minor;  /* 13 */
    uint8_t reserved[2]; /* 14 */
} tvlo_firmware_ver_t;

/* Channel definition of tvlo_create_chan_ex. 56 bytes. */
typedef struct tvlo_chan_def {
    uint8_t board_index;  /*  0: low byte of the board index */
    uint8_t chan_num;     /*  1: 0-based video input */
    uint8_t option_2;     /*  2: the program passes 0 */
    uint8_t reserved_3;   /*  3 */
    uint32_t option_4;    /*  4: the program passes 0 */
    uint8_t option_8[8];  /*  8: the program passes 0 */
    uint8_t option_16;    /* 16: the program passes 0 */
    uint8_t option_17;    /* 17: the program passes 1 */
    uint8_t reserved[38]; /* 18 */
} tvlo_chan_def_t;

/* Video parameters of tvlo_create_chan_ex. 44 bytes. */
typedef struct tvlo_video_params {
    uint8_t param_0;        /*  0: the program passes 5 */
    uint8_t reserved_1[19]; /*  1 */
    uint32_t param_20;      /* 20: the program passes 0 */
    uint8_t param_24;       /* 24: 10 */
    uint8_t param_25;       /* 25: 10 */
    uint8_t param_26;       /* 26: 2 */
    uint8_t param_27;       /* 27: 2 */
    uint8_t param_28;       /* 28: 5 */
    uint8_t param_29;       /* 29: 7 */
    uint8_t reserved[14];   /* 30 */
} tvlo_video_params_t;

/* Signal record handed to the signals callback (read only). 16 bytes. */
typedef struct tvlo_signal_info {
    uint8_t signal_type;   /*  0: TVLO_SIGNAL_* */
    uint8_t reserved_1[2]; /*  1 */
    uint8_t board_temp;    /*  3: board temperature, whole degrees C */
    uint32_t signal_value; /*  4: error number, or core temperature */
    uint32_t signal_data;  /*  8: error data, or core temperature decimals */
    uint32_t fan_status;   /* 12: fan 1 = bits 16-31, fan 2 = bits 0-7 */
} tvlo_signal_info_t;

/* ---- Callbacks ------------------------------------------------------- */

typedef void (*tvlo_signals_callback_t)(uint32_t board_index, const tvlo_signal_info_t* info);
typedef void (*tvlo_video_alarm_callback_t)(tvlo_chan_handle_t handle, uint32_t alarm_kind,
                                            uint32_t alarm_data);
typedef void (*tvlo_sensor_callback_t)(uint32_t board_index, uint32_t sensor_state_map);

/* ---- Functions ------------------------------------------------------- */

/* Library */
TVLO_API const char* tvlo_get_error_text(tvlo_err_t code);
TVLO_API tvlo_err_t tvlo_sdk_init(void);
TVLO_API tvlo_err_t tvlo_sdk_close(void);
TVLO_API int32_t tvlo_get_board_count(void);
TVLO_API tvlo_err_t tvlo_get_sdk_settings(tvlo_sdk_settings_t* settings);
TVLO_API tvlo_err_t tvlo_set_sdk_settings(const tvlo_sdk_settings_t* settings);

/* Board bring-up and identity */
TVLO_API tvlo_err_t tvlo_get_pci_attrib(uint32_t board, tvlo_pci_attrib_t* attrib);
TVLO_API tvlo_err_t tvlo_upgrade_firmware(uint32_t board, const char* file_path);
TVLO_API tvlo_err_t tvlo_get_supported_vstd(uint32_t board, uint32_t* mask);
TVLO_API tvlo_err_t tvlo_board_connect_ex(uint32_t board, tvlo_connect_settings_t* settings);
TVLO_API tvlo_err_t tvlo_get_board_attributes(uint32_t board, tvlo_board_attrib_t* attrib);
TVLO_API tvlo_err_t tvlo_get_board_config(uint32_t board, tvlo_board_config_t* config);
TVLO_API tvlo_err_t tvlo_get_firmware_version(uint32_t board, tvlo_firmware_ver_t* version);
TVLO_API tvlo_err_t tvlo_set_date_time(uint32_t board, int64_t seconds_since_1970);
TVLO_API tvlo_err_t tvlo_enable_temperature_signal(uint8_t board, uint8_t first, uint8_t second);
TVLO_API tvlo_err_t tvlo_board_disconnect(uint32_t board);

/* Video standards and frame sizes (no error: an unknown pair gives 0) */
TVLO_API uint32_t tvlo_get_video_width(uint32_t video_std, uint32_t decimation);
TVLO_API uint32_t tvlo_get_video_height(uint32_t video_std, uint32_t decimation, uint32_t one);
TVLO_API uint32_t tvlo_get_vstd_stream_param(uint32_t video_std);

/* Channels */
TVLO_API tvlo_err_t tvlo_create_chan_ex(const tvlo_chan_def_t* def,
                                        const tvlo_video_params_t* params,
                                        tvlo_chan_handle_t* handle);
TVLO_API tvlo_err_t tvlo_read_register(tvlo_chan_handle_t handle, uint8_t unit, uint8_t address,
                                       uint16_t* value);
TVLO_API tvlo_err_t tvlo_stream_raw_video(tvlo_chan_handle_t handle, uint32_t decimation,
                                          uint8_t stream_param, uint32_t on);
TVLO_API tvlo_err_t tvlo_stop_chan(tvlo_chan_handle_t handle);
TVLO_API uint8_t tvlo_get_chan_board_index(tvlo_chan_handle_t handle);
TVLO_API uint8_t tvlo_get_chan_num(tvlo_chan_handle_t handle);

/* Raw frames: every frame obtained with result 0 must be released once.
 * tvlo_get_yuv_planes gives the Y, U and V plane addresses and, in its three
 * further outputs, the frame's width, height and luma row stride. */
TVLO_API tvlo_err_t tvlo_get_frame(tvlo_chan_handle_t handle, uint8_t frame_kind,
                                   uint32_t stream_id, tvlo_frame_t** frame);
TVLO_API tvlo_err_t tvlo_get_yuv_planes(tvlo_frame_t* frame, uint8_t** y, uint8_t** u, uint8_t** v,
                                        uint64_t* width, uint64_t* height, uint64_t* stride);
TVLO_API tvlo_err_t tvlo_release_frame(tvlo_frame_t* frame);

/* Sensors and relays */
TVLO_API tvlo_err_t tvlo_get_sensors(uint32_t board, uint32_t* sensor_map_a,
                                     uint32_t* sensor_map_b);
TVLO_API tvlo_err_t tvlo_config_sensors(uint32_t board, uint32_t sensor_map_a,
                                        uint32_t sensor_map_b);
TVLO_API tvlo_err_t tvlo_get_sensor_states(uint32_t board, uint32_t* sensor_state_map);
TVLO_API tvlo_err_t tvlo_trigger_relay(uint32_t board, uint32_t relay, uint32_t on);

/* Callbacks: each setter installs the new callback (NULL: none) and returns
 * the one installed before. */
TVLO_API tvlo_sensor_callback_t tvlo_set_sensor_callback(tvlo_sensor_callback_t callback);
TVLO_API tvlo_video_alarm_callback_t
tvlo_set_video_alarm_callback(tvlo_video_alarm_callback_t callback);
TVLO_API tvlo_signals_callback_t tvlo_set_signals_callback(tvlo_signals_callback_t callback);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout checks --------------------------------------------------- */

#ifdef __cplusplus
#define TVLO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TVLO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#define TVLO_AT(type, field, offset)                                                               \
    TVLO_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field)
#define TVLO_SIZE(type, size) TVLO_STATIC_ASSERT(sizeof(type) == (size), "sizeof " #type)

TVLO_SIZE(tvlo_pci_attrib_t, 36);
TVLO_AT(tvlo_pci_attrib_t, slot_num, 0);
TVLO_AT(tvlo_pci_attrib_t, board_type, 4);
TVLO_AT(tvlo_pci_attrib_t, vendor_id, 8);
TVLO_AT(tvlo_pci_attrib_t, device_id, 10);
TVLO_AT(tvlo_pci_attrib_t, sub_vendor, 12);
TVLO_AT(tvlo_pci_attrib_t, sub_id, 14);
TVLO_AT(tvlo_pci_attrib_t, serial_num, 16);

TVLO_SIZE(tvlo_sdk_settings_t, 32);
TVLO_AT(tvlo_sdk_settings_t, debug_flag, 20);
TVLO_AT(tvlo_sdk_settings_t, debug_file_name, 24);

TVLO_SIZE(tvlo_connect_settings_t, 60);
TVLO_AT(tvlo_connect_settings_t, video_std, 0);
TVLO_AT(tvlo_connect_settings_t, option_a, 4);
TVLO_AT(tvlo_connect_settings_t, option_b, 8);

TVLO_SIZE(tvlo_board_attrib_t, 36);
TVLO_AT(tvlo_board_attrib_t, slot_num, 0);
TVLO_AT(tvlo_board_attrib_t, board_type, 4);
TVLO_AT(tvlo_board_attrib_t, board_revision, 16);

TVLO_SIZE(tvlo_board_config_t, 56);
TVLO_AT(tvlo_board_config_t, num_video_inputs, 0);
TVLO_AT(tvlo_board_config_t, num_audio_inputs, 4);
TVLO_AT(tvlo_board_config_t, num_sensors, 12);
TVLO_AT(tvlo_board_config_t, num_relays, 16);
TVLO_AT(tvlo_board_config_t, video_std, 20);
TVLO_AT(tvlo_board_config_t, num_decoders, 24);
TVLO_AT(tvlo_board_config_t, num_spot_monitors, 28);
TVLO_AT(tvlo_board_config_t, num_encoders, 32);
TVLO_AT(tvlo_board_config_t, num_audio_out_ports, 36);

TVLO_SIZE(tvlo_firmware_ver_t, 16);
TVLO_AT(tvlo_firmware_ver_t, fw_major, 0);
TVLO_AT(tvlo_firmware_ver_t, fw_minor, 1);
TVLO_AT(tvlo_firmware_ver_t, fw_revision, 2);
TVLO_AT(tvlo_firmware_ver_t, fw_build, 4);
TVLO_AT(tvlo_firmware_ver_t, build_year, 8);
TVLO_AT(tvlo_firmware_ver_t, build_month, 10);
TVLO_AT(tvlo_firmware_ver_t, build_day, 11);
TVLO_AT(tvlo_firmware_ver_t, boot_major, 12);
TVLO_AT(tvlo_firmware_ver_t, boot_minor, 13);

TVLO_SIZE(tvlo_chan_def_t, 56);
TVLO_AT(tvlo_chan_def_t, board_index, 0);
TVLO_AT(tvlo_chan_def_t, chan_num, 1);
TVLO_AT(tvlo_chan_def_t, option_2, 2);
TVLO_AT(tvlo_chan_def_t, option_4, 4);
TVLO_AT(tvlo_chan_def_t, option_8, 8);
TVLO_AT(tvlo_chan_def_t, option_16, 16);
TVLO_AT(tvlo_chan_def_t, option_17, 17);
TVLO_AT(tvlo_chan_def_t, reserved, 18);

TVLO_SIZE(tvlo_video_params_t, 44);
TVLO_AT(tvlo_video_params_t, param_0, 0);
TVLO_AT(tvlo_video_params_t, param_20, 20);
TVLO_AT(tvlo_video_params_t, param_24, 24);
TVLO_AT(tvlo_video_params_t, param_29, 29);
TVLO_AT(tvlo_video_params_t, reserved, 30);

TVLO_SIZE(tvlo_signal_info_t, 16);
TVLO_AT(tvlo_signal_info_t, signal_type, 0);
TVLO_AT(tvlo_signal_info_t, board_temp, 3);
TVLO_AT(tvlo_signal_info_t, signal_value, 4);
TVLO_AT(tvlo_signal_info_t, signal_data, 8);
TVLO_AT(tvlo_signal_info_t, fan_status, 12);

#undef TVLO_AT
#undef TVLO_SIZE
#undef TVLO_STATIC_ASSERT

#endif /* TVLO_SDK_H */
