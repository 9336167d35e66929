// sdk_text.cpp - the byte-exact conversions between the board library's
// strings and wxString, and the library's error texts.
#include "sdk_text.h"

#include <cstring>

#include <wx/strconv.h>

#include "sdk_call.h"

namespace {

// Maps every character in the private use area that stands for a byte that
// was not valid UTF-8 back to that byte.
const wxMBConv& ByteConverter()
{
    static const wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}

// A character read from UTF-8 and the number of bytes it took; none (0)
// where no character begins.
struct Utf8Character {
    wxUniChar::value_type code;
    size_t length;
};

// The character whose UTF-8 begins at bytes[at]. None begins at a byte that
// leads no sequence, nor where the sequence is cut short, takes more bytes
// than it needs, or stands for a surrogate, for a code point beyond U+10FFFF
// or for one of the characters that stand for bytes (the converter would
// write it back as a byte). wxWidgets' own decoder takes surrogates and code
// points beyond U+10FFFF for characters, which GTK then refuses to show.
Utf8Character CharacterAt(const char* bytes, size_t length, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return {lead, 1};
    const size_t size = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
    if (size == 0 || at + size > length)
        return {0, 0};
    wxUniChar::value_type code = lead & (0x7F >> size);
    for (size_t k = 1; k < size; ++k) {
        const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    const wxUniChar::value_type smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool standsForByte = code >= CharacterOfInvalidByte(0).GetValue() &&
                               code <= CharacterOfInvalidByte(0xFF).GetValue();
    if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        standsForByte)
        return {0, 0};
    return {code, size};
}

} // namespace

wxString TextFromBytes(const char* bytes)
{
    if (bytes == nullptr)
        return wxString();
    return TextFromBytes(bytes, std::strlen(bytes));
}

wxString TextFromBytes(const char* bytes, size_t length)
{
    wxString text;
    if (bytes == nullptr)
        return text;
    text.reserve(length);
    for (size_t at = 0; at < length;) {
        const Utf8Character character = CharacterAt(bytes, length, at);
        if (character.length == 0) {
            text += CharacterOfInvalidByte(static_cast<unsigned char>(bytes[at]));
            ++at;
        }
        else {
            text += wxUniChar(character.code);
            at += character.length;
        }
    }
    return text;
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
    static const wxUniChar::value_type first =
        wxString("\x80", ByteConverter())[0].GetValue() - 0x80;
    return wxUniChar(first + byte);
}

wxString SdkErrorText(tvlo_err_t code)
{
    return TextFromBytes(SdkCall([&] { return tvlo_get_error_text(code); }, SDK_NO_TEXT));
}
