/*
 * Turns a scenario XML file into a MachineSetup. LoadScenario loads the document within the limits
 * LoadXmlFile enforces, then ReadScenario walks the children of the <Scenario> root, passing
 * Board, Fail, Throw, Delay and ErrorText elements to their readers; ReadBoard does the same for a
 * board's profile attributes and nested rules and events. Each reader wraps its element in
 * Attributes, which refuses unknown attribute names and parses every number with a range check.
 * Any problem throws a ScenarioError with the element's row, which LoadScenario catches and turns
 * into one located message.
 */
#include "scenario_loader.h"

#include <tinyxml.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "event_thread.h"
#include "fault_rules.h"
#include "xml_file.h"

namespace tvlo {
namespace {

// A problem in the file, at an XML line (0: unknown).
struct ScenarioError {
    std::string message;
    int row;
};

// The attributes of one element, checked against the names it may carry.
class Attributes {
public:
    Attributes(const TiXmlElement& element, const std::vector<const char*>& allowed)
        : m_element(element)
    {
        // Every attribute is checked before any value is read, so a misspelt attribute is an error
        // instead of being silently ignored.
        for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
            bool known = false;
            for (const char* name : allowed)
                known = known || a->NameTStr() == name;
            if (!known)
                Fail("unknown attribute " + a->NameTStr());
        }
    }

    const char* Raw(const char* name) const { return m_element.Attribute(name); }
    bool Has(const char* name) const
    {
        const char* v = Raw(name);
        // Because an empty value counts as absent, attribute="" leaves a field at its default.
        return v && *v; // an empty value counts as not given
    }

    // Decimal or 0x hexadecimal, within [min, max].
    int64_t Integer(const char* name, int64_t min, int64_t max) const
    {
        // Callers check Has first. max is passed as unsigned, and min may be negative.
        return int64_t(ParseInteger(name, Raw(name), min, uint64_t(max)));
    }
    // The whole range of the field's type.
    template <typename T>
    void Read(const char* name, T& field) const
    {
        // An absent or empty attribute leaves the field unchanged. For a signed T, the two's
        // complement result casts back correctly: "-1" read into an int32_t gives -1.
        if (Has(name))
            field = T(ParseInteger(name, Raw(name), int64_t(std::numeric_limits<T>::min()),
                                   uint64_t(std::numeric_limits<T>::max())));
    }
    // A time from now that the event thread's clock can hold.
    double Seconds(const char* name) const
    {
        const char* text = Raw(name);
        double value = 0;
        const char* end = text + std::char_traits<char>::length(text);
        // std::from_chars takes no leading '+' or whitespace. The checks that follow refuse
        // trailing text such as "1.5s", as well as infinities, NaN and negative values.
        auto result = std::from_chars(text, end, value);
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value) || value < 0)
            Fail(Describe(name, text) + " is not a number of seconds");
        if (value > MAX_SECONDS)
            Fail(Describe(name, text) + " is out of range (0 to " +
                 std::to_string(int64_t(MAX_SECONDS)) + " seconds)");
        return value;
    }
    // Numbers separated by `separator`, each within [0, max of its place].
    std::vector<int64_t> Dotted(const char* name, char separator,
                                const std::vector<int64_t>& maxima) const
    {
        const std::string text = Raw(name);
        std::vector<int64_t> parts;
        size_t start = 0;
        for (int64_t max : maxima) {
            // The last part always runs to the end of the text. With four maxima, "5.2.1.4180"
            // gives 5, 2, 1, 4180; "5.2" stops at the missing separator and fails the size check;
            // "5.2.1.4.9" leaves "4.9" as the last part, which is not a number.
            size_t stop = text.find(separator, start);
            if (parts.size() + 1 == maxima.size())
                stop = text.size();
            if (stop == std::string::npos)
                break;
            parts.push_back(ParseInteger(name, text.substr(start, stop - start).c_str(), 0, max));
            start = stop + 1;
        }
        if (parts.size() != maxima.size())
            Fail(Describe(name, text.c_str()) + " has the wrong form");
        return parts;
    }

    [[noreturn]] void Fail(const std::string& message) const
    {
        // The message names the element, and the row comes from TinyXML.
        throw ScenarioError{"<" + m_element.ValueStr() + ">: " + message, m_element.Row()};
    }

private:
    // Half of what the clock holds: the other half is the clock's own reading
    // (time since boot) that a time from now is added to.
    static constexpr double MAX_SECONDS =
        std::chrono::duration<double>(EventThread::Clock::duration::max()).count() / 2;

    static std::string Describe(const char* name, const char* text)
    {
        return std::string("attribute ") + name + "=\"" + text + "\"";
    }

    // The value's bits as a 64-bit two's complement number.
    uint64_t ParseInteger(const char* name, const char* text, int64_t min, uint64_t max) const
    {
        const std::string s = text;
        const bool negative = !s.empty() && s[0] == '-';
        const size_t sign = negative ? 1 : 0;
        // A sign is stripped first, then an optional 0x or 0X, and the rest is parsed as an
        // unsigned magnitude. A second '-' or a '+' is not a digit, so it fails the parse.
        const bool hex = s.compare(sign, 2, "0x") == 0 || s.compare(sign, 2, "0X") == 0;
        const char* begin = s.c_str() + sign + (hex ? 2 : 0);
        const char* end = s.c_str() + s.size();
        uint64_t magnitude = 0;
        auto result = std::from_chars(begin, end, magnitude, hex ? 16 : 10);
        // begin == end catches "", "-" and "0x". An out-of-range magnitude gets past this test and
        // is reported as out of range below.
        if (begin == end || result.ec == std::errc::invalid_argument || result.ptr != end)
            Fail(Describe(name, text) + " is not a number");
        // Negating as unsigned gives INT64_MIN the magnitude 2^63 without signed overflow.
        const uint64_t lowest = min < 0 ? uint64_t(0) - uint64_t(min) : 0; // magnitude of min
        // A negative value must fit within |min|; a positive value must not exceed max, and must
        // reach min when min is above 0. With min 1, "0" fails; with min -128, "-0x10" yields the
        // bits of -16.
        const bool fits = result.ec == std::errc() &&
                          (negative ? magnitude <= lowest
                                    : magnitude <= max && (min <= 0 || magnitude >= uint64_t(min)));
        if (!fits)
            Fail(Describe(name, text) + " is out of range (" + std::to_string(min) + " to " +
                 std::to_string(max) + ")");
        return negative ? uint64_t(0) - magnitude : magnitude;
    }

    const TiXmlElement& m_element;
};

// The call a rule names: a function of the library.
std::string CallOf(const Attributes& a)
{
    const char* call = a.Raw("call");
    if (!call || !*call)
        a.Fail("the attribute call is missing");
    // Only names that IsLibraryCall accepts may be scripted.
    if (!IsLibraryCall(call))
        a.Fail(std::string("no library function is called ") + call);
    return call;
}

// How many calls a rule applies to: -1 (every call) without `times`.
int64_t TimesOf(const Attributes& a)
{
    // Without times the rule covers every call. times="0" is accepted.
    return a.Has("times") ? a.Integer("times", 0, std::numeric_limits<int64_t>::max()) : -1;
}

FaultRule ReadFault(const TiXmlElement& element, bool throws)
{
    Attributes a(element, throws ? std::vector<const char*>{"call", "times"}
                                 : std::vector<const char*>{"call", "code", "times"});
    FaultRule rule;
    rule.throws = throws;
    rule.call = CallOf(a);
    // A call that returns no error code can be scripted only with <Throw>, which takes no code.
    if (!throws && !ReturnsErrorCode(rule.call))
        a.Fail(rule.call + " returns no error code, so it cannot fail; use <Throw>");
    // The code is limited to 1 and above, since GlobalFault uses 0 to mean no fault.
    if (a.Has("code"))
        rule.code = tvlo_err_t(a.Integer("code", 1, 0xFFFFFFFF));
    rule.remaining = TimesOf(a);
    return rule;
}

// A call may sleep at most an hour: longer would only look like a hang.
constexpr double MAX_DELAY_SECONDS = 3600;

DelayRule ReadDelay(const TiXmlElement& element)
{
    Attributes a(element, {"call", "seconds", "times"});
    DelayRule rule;
    rule.call = CallOf(a);
    if (!a.Has("seconds"))
        a.Fail("the attribute seconds is missing");
    rule.seconds = a.Seconds("seconds");
    // This bound comes on top of the clock bound checked in Seconds.
    if (rule.seconds > MAX_DELAY_SECONDS)
        a.Fail("seconds must be at most " + std::to_string(int(MAX_DELAY_SECONDS)));
    rule.remaining = TimesOf(a);
    return rule;
}

ScenarioEvent ReadEvent(const TiXmlElement& element)
{
    // The kind is read before Attributes is built, because the set of allowed attributes depends
    // on it.
    const char* kindText = element.Attribute("kind");
    const std::string kind = kindText ? kindText : "";
    ScenarioEvent event;
    std::vector<const char*> allowed = {"at", "every", "kind"};
    if (kind == "signal") {
        event.kind = EventKind::Signal;
        allowed.insert(allowed.end(),
                       {"type", "value", "data", "dataStep", "boardTemp", "fanStatus", "record"});
    }
    else if (kind == "videoLost" || kind == "videoDetected") {
        event.kind = kind == "videoLost" ? EventKind::VideoLost : EventKind::VideoDetected;
        allowed.push_back("channel");
    }
    else if (kind == "sensors") {
        event.kind = EventKind::Sensors;
        allowed.insert(allowed.end(), {"map", "toggle"});
    }
    else {
        throw ScenarioError{"<Event>: kind=\"" + kind +
                                "\" is not signal, videoLost, videoDetected or sensors",
                            element.Row()};
    }
    Attributes a(element, allowed);
    switch (event.kind) {
    case EventKind::Signal:
        // Without a type attribute, a signal event is a temperature signal.
        event.signal.signal_type = TVLO_SIGNAL_TEMPERATURE;
        a.Read("type", event.signal.signal_type);
        a.Read("value", event.signal.signal_value);
        a.Read("data", event.signal.signal_data);
        a.Read("dataStep", event.dataStep);
        a.Read("boardTemp", event.signal.board_temp);
        a.Read("fanStatus", event.signal.fan_status);
        if (a.Has("record"))
            event.withRecord = a.Integer("record", 0, 1) != 0;
        break;
    case EventKind::VideoLost:
    case EventKind::VideoDetected:
        if (!a.Has("channel"))
            a.Fail("the attribute channel is missing");
        // The range matches the 64-bit video mask that SetVideo updates.
        event.channel = uint32_t(a.Integer("channel", 0, 63));
        break;
    case EventKind::Sensors:
        // Exactly one of map and toggle must be given; an empty value counts as not given.
        if (a.Has("map") == a.Has("toggle"))
            a.Fail("give either the attribute map or the attribute toggle");
        a.Read("map", event.sensorMap);
        a.Read("toggle", event.sensorToggle);
        // A toggle of 0 is refused because RunScenarioEvent reads 0 as "use map".
        if (a.Has("toggle") && event.sensorToggle == 0)
            a.Fail("toggle must not be 0");
        break;
    }
    if (a.Has("at"))
        event.at = a.Seconds("at");
    if (a.Has("every")) {
        event.every = a.Seconds("every");
        // Without every, it stays 0.
        if (event.every < 0.001)
            a.Fail("every must be at least 0.001 seconds");
    }
    return event;
}

// Each attribute overrides the BoardProfile default only when given.
void ReadProfile(const Attributes& a, BoardProfile& p)
{
    a.Read("slot", p.slot);
    a.Read("vendorId", p.vendorId);
    a.Read("deviceId", p.deviceId);
    a.Read("subVendorId", p.subVendorId);
    a.Read("subId", p.subId);
    a.Read("type", p.boardType);
    // serial is read with Raw rather than Has, so serial="" sets an empty serial.
    if (const char* serial = a.Raw("serial")) {
        p.serial = serial;
        if (p.serial.size() > 16)
            a.Fail("serial is longer than 16 characters");
    }
    a.Read("revision", p.revision);
    a.Read("videoInputs", p.videoInputs);
    a.Read("audioInputs", p.audioInputs);
    a.Read("audioOutPorts", p.audioOutPorts);
    a.Read("sensors", p.sensors);
    a.Read("relays", p.relays);
    a.Read("decoders", p.decoders);
    a.Read("encoders", p.encoders);
    a.Read("spotMonitors", p.spotMonitors);
    a.Read("standards", p.standards);
    if (a.Has("reportedStandard"))
        p.reportedStandard = uint32_t(a.Integer("reportedStandard", 0, 0xFFFFFFFF));
    if (a.Has("firmware")) {
        // The form is major.minor.revision.build, for example "5.2.1.4180"; the first three parts
        // must fit a byte.
        auto v = a.Dotted("firmware", '.', {255, 255, 255, 0xFFFFFFFF});
        p.firmware.fw_major = uint8_t(v[0]);
        p.firmware.fw_minor = uint8_t(v[1]);
        p.firmware.fw_revision = uint8_t(v[2]);
        p.firmware.fw_build = uint32_t(v[3]);
    }
    if (a.Has("firmwareDate")) {
        // The form is year-month-day with numeric bounds only; the date is not checked against a
        // calendar.
        auto v = a.Dotted("firmwareDate", '-', {0xFFFF, 255, 255});
        p.firmware.build_year = uint16_t(v[0]);
        p.firmware.build_month = uint8_t(v[1]);
        p.firmware.build_day = uint8_t(v[2]);
    }
    if (a.Has("bootloader")) {
        auto v = a.Dotted("bootloader", '.', {255, 255});
        p.firmware.boot_major = uint8_t(v[0]);
        p.firmware.boot_minor = uint8_t(v[1]);
    }
    a.Read("videoPresent", p.videoPresent);
    a.Read("sensorMapA", p.sensorMapA);
    a.Read("sensorMapB", p.sensorMapB);
    a.Read("sensorStates", p.sensorStates);
    // Scenario boards send a temperature signal only when given a core
    // temperature ("63" or "63.5").
    p.coreTemp.reset();
    if (a.Has("coreTemp")) {
        const std::string text = a.Raw("coreTemp");
        const size_t point = text.find('.');
        // The number of parts follows whether a point is present: "63" gives 63 with 0 decimals,
        // and "63.5" gives 63 and 5.
        const std::vector<int64_t> maxima(point == std::string::npos ? 1 : 2, 0xFFFFFFFF);
        auto v = a.Dotted("coreTemp", '.', maxima);
        p.coreTemp = uint32_t(v[0]);
        p.coreTempDecimals = v.size() > 1 ? uint32_t(v[1]) : 0;
    }
    a.Read("boardTemp", p.boardTemp);
    a.Read("fanStatus", p.fanStatus);
}

BoardSetup ReadBoard(const TiXmlElement& element)
{
    BoardSetup board;
    // This list must match the names ReadProfile reads, or a valid attribute is refused as
    // unknown.
    Attributes a(
        element,
        {"slot",          "vendorId",     "deviceId",         "subVendorId", "subId",
         "type",          "serial",       "revision",         "videoInputs", "audioInputs",
         "audioOutPorts", "sensors",      "relays",           "decoders",    "encoders",
         "spotMonitors",  "standards",    "reportedStandard", "firmware",    "firmwareDate",
         "bootloader",    "videoPresent", "sensorMapA",       "sensorMapB",  "sensorStates",
         "coreTemp",      "boardTemp",    "fanStatus"});
    ReadProfile(a, board.profile);
    // Rules and events are kept in document order.
    for (const TiXmlElement* child = element.FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        if (name == "Fail" || name == "Throw")
            board.faults.push_back(ReadFault(*child, name == "Throw"));
        else if (name == "Delay")
            board.delays.push_back(ReadDelay(*child));
        else if (name == "Event")
            board.events.push_back(ReadEvent(*child));
        else
            throw ScenarioError{"<" + name + "> does not belong inside <Board>", child->Row()};
    }
    return board;
}

// The longest text an <ErrorText> may make: far beyond any real library's,
// yet small enough to hold.
constexpr int64_t MAX_ERROR_TEXT_BYTES = 16 * 1024 * 1024;

// <ErrorText code="8" text="..." repeat="N"/>: the library's text for the
// code becomes text, N times over (once without repeat).
void ReadErrorText(const TiXmlElement& element, std::map<tvlo_err_t, std::string>& texts)
{
    Attributes a(element, {"code", "text", "repeat"});
    if (!a.Has("code"))
        a.Fail("the attribute code is missing");
    const char* text = a.Raw("text");
    if (!text)
        a.Fail("the attribute text is missing");
    const int64_t length = int64_t(std::char_traits<char>::length(text));
    // repeat="0" makes the text empty.
    const int64_t repeat = a.Has("repeat") ? a.Integer("repeat", 0, MAX_ERROR_TEXT_BYTES) : 1;
    // For example, a 1024-byte text may repeat 16384 times (exactly 16 MiB), but not 16385 times.
    if (length * repeat > MAX_ERROR_TEXT_BYTES)
        a.Fail("the text would be longer than " + std::to_string(MAX_ERROR_TEXT_BYTES) +
               " bytes");
    // clear() makes a later <ErrorText> for the same code replace the earlier one instead of
    // appending to it.
    std::string& whole = texts[tvlo_err_t(a.Integer("code", 0, 0xFFFFFFFF))];
    whole.clear();
    for (int64_t i = 0; i < repeat; ++i)
        whole += text;
}

MachineSetup ReadScenario(const TiXmlElement& root)
{
    if (root.ValueStr() != "Scenario")
        throw ScenarioError{"the root element is <" + root.ValueStr() + ">, not <Scenario>",
                            root.Row()};
    MachineSetup setup;
    Attributes a(root, {"initError", "boardCount"});
    // initError may be any value of tvlo_err_t, and boardCount any int32_t, including negative
    // values.
    a.Read("initError", setup.initError);
    if (a.Has("boardCount"))
        setup.boardCount = int32_t(a.Integer("boardCount", INT32_MIN, INT32_MAX));
    for (const TiXmlElement* child = root.FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        if (name == "Board")
            setup.boards.push_back(ReadBoard(*child));
        else if (name == "Fail" || name == "Throw")
            setup.globalFaults.push_back(ReadFault(*child, name == "Throw"));
        else if (name == "Delay")
            setup.globalDelays.push_back(ReadDelay(*child));
        else if (name == "ErrorText")
            ReadErrorText(*child, setup.errorTexts);
        else if (name == "Event")
            throw ScenarioError{"<Event> belongs inside a <Board>", child->Row()};
        else
            throw ScenarioError{"<" + name + "> does not belong inside <Scenario>", child->Row()};
    }
    return setup;
}

std::string Located(const std::string& path, int row, const std::string& message)
{
    std::string line = "tvlo_sdk: scenario file " + path;
    // Row 0 means unknown and is left out of the message.
    if (row > 0)
        line += " line " + std::to_string(row);
    return line + ": " + message;
}

} // namespace

bool LoadScenario(const std::string& path, MachineSetup& setup, std::string& error)
{
    // Replaces setup only after the whole file has been read without error; on any failure, setup
    // is left as it was and error holds one line naming the path, and the XML line when it is
    // known.
    TiXmlDocument document;
    switch (LoadXmlFile(path, document, TIXML_ENCODING_UTF8)) {
    case XmlFileResult::LOADED:
        break;
    case XmlFileResult::CANNOT_OPEN:
        error = Located(path, 0, "cannot be opened");
        return false;
    case XmlFileResult::NOT_REGULAR_FILE:
        error = Located(path, 0, "is not a regular file");
        return false;
    case XmlFileResult::TOO_LARGE:
        error = Located(path, 0,
                        "is larger than " + std::to_string(MAX_XML_FILE_BYTES) +
                            " bytes, too large to be a scenario");
        return false;
    case XmlFileResult::TOO_MANY_TAGS:
        error = Located(path, 0,
                        "has more than " + std::to_string(MAX_XML_START_TAGS) +
                            " tags, too many to parse safely");
        return false;
    case XmlFileResult::NOT_XML:
        // Only parse errors have a row, taken from TinyXML.
        error = Located(path, document.ErrorRow(),
                        std::string("not valid XML: ") + document.ErrorDesc());
        return false;
    }
    // A root is still checked for, since LoadXmlFile's LOADED result is not relied on to guarantee
    // one.
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        error = Located(path, 0, "has no root element");
        return false;
    }
    try {
        setup = ReadScenario(*root);
        return true;
    }
    catch (const ScenarioError& e) {
        error = Located(path, e.row, e.message);
        return false;
    }
}

} // namespace tvlo
