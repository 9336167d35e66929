// Looking a board up in talvero.conf by its PCI device id.
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "child_process.h"
#include "table_test.h"
#include "talvero_board.h"
#include "xml_file.h"

namespace {

const int32_t DEVICE_ID = 514;

struct Lookup {
    int result;
    wxString file = "untouched";
    wxString d1 = "untouched";
    wxString defaultStandard = "untouched";
    wxString name = "untouched";
    int32_t debugFlag;
};

class ConfigFileTest : public BoardTest {
protected:
    Lookup Read(int32_t deviceId = DEVICE_ID)
    {
        TalveroBoard board;
        Lookup lookup;
        lookup.result = board.ReadConfigFile(deviceId, lookup.file, lookup.d1,
                                             lookup.defaultStandard, lookup.name);
        lookup.debugFlag = board.GetDebugFlag();
        return lookup;
    }
};

} // namespace

TEST_F(ConfigFileTest, FoundEntryFillsEveryText)
{
    WriteConfig(
        ConfigWithEntry("Value=\"514\" File=\"/opt/fw/kva150.bin\" D1=\"1\" Name=\"Front door\"",
                        "DefaultVideoStandard=\"ntsc\" DebugFlag=\"3\""));
    const Lookup lookup = Read();
    EXPECT_EQ(lookup.result, CONFIG_BOARD_FOUND);
    EXPECT_EQ(lookup.file, "/opt/fw/kva150.bin");
    EXPECT_EQ(lookup.d1, "1");
    EXPECT_EQ(lookup.name, "Front door");
    EXPECT_EQ(lookup.defaultStandard, "ntsc");
    EXPECT_EQ(lookup.debugFlag, 3);
}

TEST_F(ConfigFileTest, MissingAttributesReadAsEmptyTexts)
{
    WriteConfig(ConfigWithEntry("Value=\"514\"", ""));
    const Lookup lookup = Read();
    EXPECT_EQ(lookup.result, CONFIG_BOARD_FOUND);
    EXPECT_TRUE(lookup.file.empty());
    EXPECT_TRUE(lookup.d1.empty());
    EXPECT_TRUE(lookup.name.empty()); // replaces whatever the caller held
    EXPECT_TRUE(lookup.defaultStandard.empty());
    EXPECT_EQ(lookup.debugFlag, 0);
}

TEST_F(ConfigFileTest, ResultsOfBrokenOrUnmatchedFiles)
{
    struct Case {
        const char* what;
        const char* content; // null: no file at all
        int expected;
    };
    const Case cases[] = {
        {"no file", nullptr, CONFIG_LOAD_FAILED},
        {"empty file", "", CONFIG_LOAD_FAILED},
        {"not well-formed", "<Talvero><Boards></Talvero>", CONFIG_LOAD_FAILED},
        {"declaration only", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", CONFIG_NO_ENTRIES},
        {"root without children", "<Talvero DefaultVideoStandard=\"NTSC\"/>", CONFIG_NO_ENTRIES},
        {"root with a comment only", "<Talvero><!-- boards --></Talvero>", CONFIG_BOARD_NOT_LISTED},
        {"root with text only", "<Talvero>boards</Talvero>", CONFIG_BOARD_NOT_LISTED},
        {"entry right under the root", "<Talvero><Board Value=\"514\" File=\"x\"/></Talvero>",
         CONFIG_BOARD_NOT_LISTED},
        {"entry too deep", "<Talvero><G><H><Board Value=\"514\"/></H></G></Talvero>",
         CONFIG_BOARD_NOT_LISTED},
        {"leading zero", "<Talvero><G><Board Value=\"0514\"/></G></Talvero>",
         CONFIG_BOARD_NOT_LISTED},
        {"blank", "<Talvero><G><Board Value=\" 514\"/></G></Talvero>", CONFIG_BOARD_NOT_LISTED},
        {"sign", "<Talvero><G><Board Value=\"+514\"/></G></Talvero>", CONFIG_BOARD_NOT_LISTED},
        {"hexadecimal", "<Talvero><G><Board Value=\"0x202\"/></G></Talvero>",
         CONFIG_BOARD_NOT_LISTED},
        {"other board", "<Talvero><G><Board Value=\"515\"/></G></Talvero>",
         CONFIG_BOARD_NOT_LISTED},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ConfigPath());
        if (c.content != nullptr)
            WriteConfig(c.content);
        const Lookup lookup = Read();
        EXPECT_EQ(lookup.result, c.expected) << c.what;
        EXPECT_EQ(lookup.file, "untouched") << c.what;
    }
}

TEST_F(ConfigFileTest, AnythingButARegularFileFailsToLoadAtOnce)
{
    struct Case {
        const char* what;
        int (*make)(const char* path);
    };
    const Case cases[] = {
        {"folder", [](const char* path) { return mkdir(path, 0700); }},
        // Nobody writes to it: opening must not wait for a writer.
        {"FIFO", [](const char* path) { return mkfifo(path, 0600); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ConfigPath());
        ASSERT_EQ(c.make(ConfigPath().c_str()), 0) << c.what;
        const Lookup lookup = Read();
        EXPECT_EQ(lookup.result, CONFIG_LOAD_FAILED) << c.what;
        EXPECT_EQ(lookup.defaultStandard, "untouched") << c.what;
    }
}

// TinyXML parses nesting recursively; a file that could nest past the stack
// is refused before parsing, however it spends its tags.
TEST_F(ConfigFileTest, FilesWithMoreTagsThanTheLimitFailToLoad)
{
    const std::string entry = "<G><Board Value=\"514\" File=\"fw\"/></G>";
    const auto withFillers = [&](size_t fillers, const std::string& filler) {
        std::string xml = "<Talvero>" + entry;
        for (size_t i = 0; i < fillers; ++i)
            xml += filler;
        return xml + "</Talvero>";
    };
    std::string nested = "<Talvero>";
    for (int level = 0; level < 100000; ++level)
        nested += "<G>";

    struct Case {
        const char* what;
        std::string xml;
        int expected;
    };
    // The root, the group and the entry are three tags.
    const Case cases[] = {
        {"as many tags as allowed", withFillers(MAX_XML_START_TAGS - 3, "<G/>"),
         CONFIG_BOARD_FOUND},
        {"one tag more", withFillers(MAX_XML_START_TAGS - 2, "<G/>"), CONFIG_LOAD_FAILED},
        {"comments count too", withFillers(MAX_XML_START_TAGS - 2, "<!---->"), CONFIG_LOAD_FAILED},
        {"100000 levels deep", nested, CONFIG_LOAD_FAILED},
    };
    for (const Case& c : cases) {
        WriteConfig(c.xml);
        const Lookup lookup = Read();
        EXPECT_EQ(lookup.result, c.expected) << c.what;
        EXPECT_EQ(lookup.file, c.expected == CONFIG_BOARD_FOUND ? "fw" : "untouched") << c.what;
    }
}

// The configuration is parsed on the GUI thread, the process's main thread,
// whose stack is the stack limit: 8 MiB on a desktop. A file nested as deep
// as the tag limit allows is parsed there, in a child process given that
// stack, with whatever the test already holds on it.
TEST_F(ConfigFileTest, FileNestedAsDeepAsTheTagLimitAllowsIsParsedOnAnEightMiBStack)
{
    std::string xml = "<Talvero><G><Board Value=\"514\" File=\"fw\"/>";
    const size_t levels = MAX_XML_START_TAGS - 3; // the root, the group and the entry
    for (size_t level = 0; level < levels; ++level)
        xml += "<N>";
    for (size_t level = 0; level < levels; ++level)
        xml += "</N>";
    WriteConfig(xml + "</G></Talvero>");
    const ChildOutcome child = RunInChild([&](int report) {
        const rlimit stack{rlim_t(8) << 20, rlim_t(8) << 20};
        setrlimit(RLIMIT_STACK, &stack);
        WriteReport(report, std::to_string(Read().result));
        return 0;
    });
    ASSERT_TRUE(child.ExitedWith(0)) << child.Ending();
    EXPECT_EQ(child.report, std::to_string(CONFIG_BOARD_FOUND));
}

TEST_F(ConfigFileTest, RootAttributesAreReadEvenWithoutAMatch)
{
    WriteConfig("<Talvero DefaultVideoStandard=\"NTSC\" DebugFlag=\"7\"><G/></Talvero>");
    const Lookup lookup = Read();
    EXPECT_EQ(lookup.result, CONFIG_BOARD_NOT_LISTED);
    EXPECT_EQ(lookup.defaultStandard, "NTSC");
    EXPECT_EQ(lookup.debugFlag, 7);
}

TEST_F(ConfigFileTest, TheFirstEntryInDocumentOrderWins)
{
    WriteConfig(
        "<Talvero>"
        "<Old><Board Value=\"514\" File=\"first\"/></Old>"
        "<New><Board Value=\"514\" File=\"second\"/><Board Value=\"514\" File=\"third\"/></New>"
        "</Talvero>");
    EXPECT_EQ(Read().file, "first");
}

TEST_F(ConfigFileTest, DebugFlagReadsTheLeadingNumber)
{
    struct Case {
        const char* attribute;
        int32_t expected;
    };
    const Case cases[] = {
        {"DebugFlag=\"12abc\"", 12},
        {"DebugFlag=\"abc\"", 0},
        {"DebugFlag=\"  -5\"", -5},
        {"DebugFlag=\"\"", 0},
        {"", 0},
        {"DebugFlag=\"99999999999\"", 2147483647},
    };
    for (const Case& c : cases) {
        WriteConfig(ConfigWithEntry("Value=\"514\"", c.attribute));
        EXPECT_EQ(Read().debugFlag, c.expected) << c.attribute;
    }
}

TEST_F(ConfigFileTest, TextsKeepTheirUtf8Bytes)
{
    WriteConfig(
        ConfigWithEntry("Value=\"514\" File=\"/opt/f\xC3\xBCrmware/x.bin\" Name=\"Caf\xC3\xA9\""));
    const Lookup lookup = Read();
    EXPECT_EQ(lookup.file.utf8_string(), "/opt/f\xC3\xBCrmware/x.bin");
    EXPECT_EQ(lookup.name.utf8_string(), "Caf\xC3\xA9");
}

namespace {

struct PaddedConfiguration {
    const char* name;
    off_t size; // a valid configuration, then NULs up to this size
    int expected;

    friend void PrintTo(const PaddedConfiguration& row, std::ostream* out) { *out << row.name; }
};

// The process's address space now, in bytes.
rlim_t AddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(sysconf(_SC_PAGESIZE));
}

using PaddedConfigurationTest = TableTest<ConfigFileTest, PaddedConfiguration>;

// A file over the size limit is refused from its size, before a byte of it
// is read: the lookup runs in a child that may not grow by more than 256 MiB,
// which a file of 1 GiB read whole would need four times over.
TEST_P(PaddedConfigurationTest, IsReadUpToTheSizeLimit)
{
    const PaddedConfiguration& row = GetParam();
    WriteConfig(ConfigWithEntry("Value=\"514\" File=\"fw\""));
    ASSERT_EQ(truncate(ConfigPath().c_str(), row.size), 0); // sparse: no disk space taken
    const ChildOutcome child = RunInChild([&](int report) {
        const rlim_t room = AddressSpace() + (rlim_t(256) << 20);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_AS, &limit);
        WriteReport(report, std::to_string(Read().result));
        return 0;
    });
    ASSERT_TRUE(child.ExitedWith(0)) << child.Ending();
    EXPECT_EQ(child.report, std::to_string(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PaddedConfigurationTest,
    testing::Values(PaddedConfiguration{"OneMebibyte", off_t(1) << 20, CONFIG_BOARD_FOUND},
                    PaddedConfiguration{"AtTheLimit", off_t(MAX_XML_FILE_BYTES),
                                        CONFIG_BOARD_FOUND},
                    PaddedConfiguration{"OneByteOverTheLimit", off_t(MAX_XML_FILE_BYTES) + 1,
                                        CONFIG_LOAD_FAILED},
                    PaddedConfiguration{"OneGibibyte", off_t(1) << 30, CONFIG_LOAD_FAILED}),
    CaseName());

} // namespace
