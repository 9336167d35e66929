/*
 * Builds the XML text of a simulated machine as strings. Board attribute text is parsed into a map
 * laid over the defaults, error texts are escaped for a double-quoted attribute, and ScenarioText
 * wraps whatever elements the caller joins.
 */
#include "scenario_xml.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include <gtest/gtest.h>

namespace {

// Lays `name="value"` pairs over the attributes; anything else between them
// but blanks is a mistake in the test.
void Overlay(SimAttributes& attributes, const std::string& text)
{
    // With match_continuous each pair must start where the last one ended, so the loop stops at
    // the first text that is not a pair. A name given twice keeps its last value.
    static const std::regex PAIR(R"re(\s*(\w+)="([^"]*)"\s*)re");
    auto rest = text.cbegin();
    std::smatch match;
    while (
        std::regex_search(rest, text.cend(), match, PAIR, std::regex_constants::match_continuous)) {
        attributes[match[1]] = match[2];
        rest = match[0].second;
    }
    // Whatever the loop left must be blanks; an empty rest passes.
    const bool blanksLeft = std::all_of(
        rest, text.cend(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (!blanksLeft)
        ADD_FAILURE() << "not board attributes: " << std::string(rest, text.cend());
}

} // namespace

std::string SimBoard(const std::string& attributes, const std::string& children,
                     const SimAttributes& defaults)
{
    SimAttributes all = defaults;
    Overlay(all, attributes);
    std::string board = "<Board";
    // Attributes are written in the map's name order, whatever order the text and the defaults
    // had.
    for (const auto& [name, value] : all)
        board += " " + name + "=\"" + value + "\"";
    return board + ">" + children + "</Board>\n";
}

std::string SimErrorText(int code, const std::string& text, size_t repeat)
{
    // A parser makes a line break in an attribute a blank; a character
    // reference keeps it.
    std::string escaped;
    // Only CR, LF, the ampersand, the less-than sign and the double quote are escaped; each other
    // byte is copied as it is.
    for (const char c : text) {
        switch (c) {
        case '\r':
            escaped += "&#13;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return "<ErrorText code=\"" + std::to_string(code) + "\" text=\"" + escaped + "\" repeat=\"" +
           std::to_string(repeat) + "\"/>";
}

std::string Repeated(const std::string& text, size_t repeat)
{
    std::string repeated;
    repeated.reserve(text.size() * repeat);
    for (size_t i = 0; i < repeat; ++i)
        repeated += text;
    return repeated;
}

std::string ScenarioText(const std::string& elements)
{
    return "<Scenario>\n" + elements + "</Scenario>\n";
}
