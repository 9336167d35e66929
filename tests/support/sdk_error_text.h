// sdk_error_text.h - the board library's text for an error code, for tests
// that link the library (tvlo_sdk).
#ifndef TVLO_TESTS_SDK_ERROR_TEXT_H
#define TVLO_TESTS_SDK_ERROR_TEXT_H

#include <string>

#include "tvlo_sdk.h"

inline std::string ErrorText(tvlo_err_t code)
{
    const char* text = tvlo_get_error_text(code);
    return text != nullptr ? text : "";
}

#endif // TVLO_TESTS_SDK_ERROR_TEXT_H
