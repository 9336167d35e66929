// sdk_text.cpp - the byte-exact conversions between the board library's
// strings and wxString, and the library's error texts.
#include "sdk_text.h"

#include <wx/strconv.h>

#include "sdk_call.h"

namespace {

// Decodes UTF-8 and maps every byte that is not valid UTF-8 into the private
// use area, from where the same converter writes it back as the original byte.
const wxMBConv& ByteConverter()
{
    static const wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}

} // namespace

wxString TextFromBytes(const char* bytes)
{
    if (bytes == nullptr)
        return wxString();
    return wxString(bytes, ByteConverter());
}

wxString TextFromBytes(const char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return wxString();
    return wxString(bytes, ByteConverter(), length);
}

std::string BytesFromText(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.mb_str(ByteConverter());
    return std::string(bytes.data(), bytes.length());
}

wxUniChar CharacterOfInvalidByte(unsigned char byte)
{
    // A lone continuation byte is never valid UTF-8; the converter maps the
    // bytes in order.
    static const wxUniChar::value_type first = TextFromBytes("\x80")[0].GetValue() - 0x80;
    return wxUniChar(first + byte);
}

wxString SdkErrorText(tvlo_err_t code)
{
    return TextFromBytes(SdkCall([&] { return tvlo_get_error_text(code); }, SDK_NO_TEXT));
}
