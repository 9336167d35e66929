// sdk_text.cpp - the byte-exact conversions between the board library's
// strings and wxString, and the library's error texts.
#include "sdk_text.h"

#include <cstring>

#include <glib.h>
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
// leads no sequence, nor where the sequence is cut short or is no Unicode
// character (an overlong form, a surrogate, a code point beyond U+10FFFF),
// as GLib checks it, nor where it stands for one of the characters that stand
// for bytes (the converter would write it back as a byte). wxWidgets' own
// decoder takes surrogates and code points beyond U+10FFFF for characters,
// which GTK then refuses to show.
Utf8Character CharacterAt(const char* bytes, size_t length, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    // ASCII, NUL too, which GLib would take for the end of the text.
    if (lead < 0x80)
        return {lead, 1};
    const gunichar code = g_utf8_get_char_validated(bytes + at, static_cast<gssize>(length - at));
    const bool valid = code != static_cast<gunichar>(-1) && code != static_cast<gunichar>(-2);
    const bool standsForByte = code >= CharacterOfInvalidByte(0).GetValue() &&
                               code <= CharacterOfInvalidByte(0xFF).GetValue();
    if (!valid || standsForByte)
        return {0, 0};
    return {code, static_cast<size_t>(g_utf8_skip[lead])};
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
