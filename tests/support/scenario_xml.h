// scenario_xml.h - the scenario that describes the simulated machine to the
// board library: <Board> elements, each with its attributes and children
// (<Fail>, <Throw>, <Delay>, <Event>), inside <Scenario>.
#ifndef TVLO_TESTS_SCENARIO_XML_H
#define TVLO_TESTS_SCENARIO_XML_H

#include <cstddef>
#include <map>
#include <string>

// A board's attributes by name: {"videoInputs", "32"}.
using SimAttributes = std::map<std::string, std::string>;

// A <Board> element: the attributes, written as in XML
// (`videoInputs="32" type="0x58511974"`), laid over the defaults, then the
// children. Attribute text that is not of that form fails the running test.
std::string SimBoard(const std::string& attributes, const std::string& children = "",
                     const SimAttributes& defaults = {});

// An <ErrorText> element: the library's text for code is text, repeat times
// over. The text is written as XML keeps it, line breaks and all.
std::string SimErrorText(int code, const std::string& text, size_t repeat);

// The text repeat times over, as SimErrorText makes the library's text.
std::string Repeated(const std::string& text, size_t repeat);

// The text of a scenario file: the elements inside <Scenario>.
std::string ScenarioText(const std::string& elements);

#endif // TVLO_TESTS_SCENARIO_XML_H
