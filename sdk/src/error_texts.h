// The text of every result code.
#ifndef TVLO_SDK_ERROR_TEXTS_H
#define TVLO_SDK_ERROR_TEXTS_H

#include <map>
#include <string>

#include "tvlo_sdk.h"

namespace tvlo {

// Never NULL: unknown codes get a generic text. The text stays valid for the
// life of the process.
const char* ErrorText(tvlo_err_t code);

// Replaces the texts of these codes (a scenario's <ErrorText>); every other
// code gets its usual text again.
void SetErrorTexts(const std::map<tvlo_err_t, std::string>& texts);

} // namespace tvlo

#endif
