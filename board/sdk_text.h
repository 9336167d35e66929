// sdk_text.h - conversions between the board library's 8-bit strings and
// wxString. The library's strings are UTF-8 (the system code page); bytes that
// are not valid UTF-8, as a raw serial number may hold, survive the round trip
// unchanged instead of being dropped. A text made here holds Unicode
// characters only (no surrogate, nothing beyond U+10FFFF), as GTK takes them.
#ifndef TVLO_SDK_TEXT_H
#define TVLO_SDK_TEXT_H

#include <cstddef>
#include <string>

#include <wx/string.h>

#include "tvlo_sdk.h"

// The text of a NUL-terminated string; null gives an empty text.
wxString TextFromBytes(const char* bytes);
// The text of the first length bytes.
wxString TextFromBytes(const char* bytes, size_t length);
// The bytes of a text, as the library and the log files take them.
std::string BytesFromText(const wxString& text);
// The character that stands in a text for a byte that was not valid UTF-8
// there; BytesFromText writes it back as that byte.
wxUniChar CharacterOfInvalidByte(unsigned char byte);

// The library's text for an error code; a null text gives an empty text.
wxString SdkErrorText(tvlo_err_t code);

#endif // TVLO_SDK_TEXT_H
