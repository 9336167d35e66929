// Helpers shared by the board library's tests: a scratch folder, the
// library's environment, and a library that closes itself.
#ifndef TVLO_SDK_TEST_SUPPORT_H
#define TVLO_SDK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "test_files.h"
#include "tvlo_sdk.h"
#include "tvlo_sim.h"

namespace sdktest {

// A fresh folder, removed with everything in it at the end of the test;
// files in it are named by text, as the library takes them.
class TempDir {
public:
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = Path(name);
        WriteFile(path, content);
        return path;
    }
    std::string Path(const std::string& name) const { return (m_folder.Path() / name).string(); }

private:
    TempFolder m_folder{"tvlo_sdk_test_"};
};

// Every test starts without scenario or journal and closes the library at
// its end, whatever happened in between.
class SdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("TVLO_SIM_SCENARIO");
        unsetenv("TVLO_SIM_JOURNAL");
    }
    void TearDown() override
    {
        tvlo_sdk_close();
        tvlo_set_signals_callback(nullptr);
        tvlo_set_video_alarm_callback(nullptr);
        tvlo_set_sensor_callback(nullptr);
    }

    // Starts the library on a scenario file with this content.
    tvlo_err_t InitWithScenario(const std::string& xml)
    {
        setenv("TVLO_SIM_SCENARIO", m_dir.Write("scenario.xml", xml).c_str(), 1);
        return tvlo_sdk_init();
    }

    static tvlo_err_t Connect(uint32_t board, uint32_t standard)
    {
        tvlo_connect_settings_t settings{};
        settings.video_std = standard;
        settings.option_a = 1;
        return tvlo_board_connect_ex(board, &settings);
    }

    static tvlo_chan_handle_t CreateChannel(uint32_t board, uint32_t input)
    {
        tvlo_chan_def_t def{};
        def.board_index = uint8_t(board);
        def.chan_num = uint8_t(input);
        def.option_17 = 1;
        tvlo_video_params_t params{};
        tvlo_chan_handle_t handle = 0;
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_create_chan_ex(&def, &params, &handle));
        return handle;
    }

    TempDir m_dir;
};

// Polls `done` until it holds or a generous deadline passes.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 5.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace sdktest

#endif
