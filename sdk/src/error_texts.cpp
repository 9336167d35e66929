#include "error_texts.h"

namespace tvlo {

const char* ErrorText(tvlo_err_t code)
{
    switch (code) {
    case TVLO_ERR_NONE:
        return "No error";
    case TVLO_ERR_FAILED:
        return "The operation failed";
    case TVLO_ERR_WRONG_VSTD:
        return "The board does not support this video standard";
    case TVLO_ERR_NOT_INITIALIZED:
        return "The library is not initialized";
    case TVLO_ERR_INVALID_BOARD:
        return "No board has this index";
    case TVLO_ERR_INVALID_HANDLE:
        return "No channel has this handle";
    case TVLO_ERR_NULL_POINTER:
        return "A required pointer is NULL";
    case TVLO_ERR_NOT_CONNECTED:
        return "The board is not connected";
    case TVLO_ERR_FILE_OPEN:
        return "The file cannot be opened";
    case TVLO_ERR_NO_FRAME:
        return "No new frame is ready";
    case TVLO_ERR_NO_VIDEO:
        return "The input has no video";
    case TVLO_ERR_INVALID_FRAME:
        return "Unknown or already released frame";
    case TVLO_ERR_INVALID_PARAM:
        return "An argument is out of range";
    case TVLO_ERR_NOT_STREAMING:
        return "The channel is not streaming";
    case TVLO_ERR_SCENARIO:
        return "The simulated machine could not be built";
    default:
        return "Unknown error code";
    }
}

} // namespace tvlo
