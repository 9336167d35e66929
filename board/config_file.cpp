// config_file.cpp - finding a board's entry in "talvero.conf" in the Windows
// directory by its PCI device id: firmware file, D1 permission and name.
#include "talvero_board.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <tinyxml.h>
#include <wx/intl.h>

#include "platform.h"
#include "sdk_text.h"
#include "xml_file.h"

namespace {

// The DebugFlag attribute as a signed decimal number: leading blanks and an
// optional sign, up to the first character that is not a digit; 0 when it is
// missing or does not start with a number, clamped to the int range.
int32_t ReadDebugFlag(const char* text)
{
    if (text == nullptr)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// An attribute's text, empty when the attribute is missing.
wxString AttributeText(const TiXmlElement& element, const wxString& name)
{
    return TextFromBytes(element.Attribute(BytesFromText(name).c_str()));
}

} // namespace

int TalveroBoard::ReadConfigFile(int32_t deviceId, wxString& file, wxString& d1,
                                 wxString& defaultStandard, wxString& name)
{
    const std::string path = PlatformWindowsDirectory() + "/talvero.conf";
    const std::string key = std::to_string(deviceId);

    // Anything but a regular file that TinyXML accepts fails alike: a folder,
    // a FIFO, a file nested too deep to parse.
    TiXmlDocument document;
    if (LoadXmlFile(path, document) != XmlFileResult::LOADED)
        return CONFIG_LOAD_FAILED;

    // A document with nothing but a declaration or comments has no entries.
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return CONFIG_NO_ENTRIES;

    defaultStandard = AttributeText(*root, "DefaultVideoStandard");
    m_debugFlag = ReadDebugFlag(root->Attribute("DebugFlag"));
    if (root->FirstChild() == nullptr)
        return CONFIG_NO_ENTRIES;

    const std::string valueName = BytesFromText(_("Value"));
    // Entries are the root's grandchildren: groups, then boards within them.
    for (const TiXmlElement* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement()) {
        for (const TiXmlElement* entry = group->FirstChildElement(); entry != nullptr;
             entry = entry->NextSiblingElement()) {
            const char* value = entry->Attribute(valueName.c_str());
            if (value == nullptr || key != value)
                continue;
            file = AttributeText(*entry, _("File"));
            d1 = AttributeText(*entry, _("D1"));
            name = AttributeText(*entry, _("Name"));
            return CONFIG_BOARD_FOUND;
        }
    }
    return CONFIG_BOARD_NOT_LISTED;
}
