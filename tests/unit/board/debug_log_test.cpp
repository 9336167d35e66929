// The debug log's line for a library call that failed.
#include <string>

#include "board_fixture.h"
#include "debug_log.h"

using DebugLogTest = BoardTest;

TEST_F(DebugLogTest, SdkErrorIsCallNameColonAndTheLibraryText)
{
    WriteLog("Board 0: Loading Firmware...", false, DEBUG_LOG_FILE_NAME);
    LogSdkError(TVLO_ERR_FILE_OPEN, true, DEBUG_LOG_FILE_NAME, "tvlo_upgrade_firmware");
    EXPECT_EQ(DebugLog(), "\r\n[TS]: Board 0: Loading Firmware... tvlo_upgrade_firmware: " +
                              std::string(tvlo_get_error_text(TVLO_ERR_FILE_OPEN)));
}
