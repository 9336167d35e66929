// The text of every result code.
#ifndef TVLO_SDK_ERROR_TEXTS_H
#define TVLO_SDK_ERROR_TEXTS_H

#include "tvlo_sdk.h"

namespace tvlo {

// Never NULL: unknown codes get a generic text.
const char* ErrorText(tvlo_err_t code);

} // namespace tvlo

#endif
