#include "runtime/inifile.h"

#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace runtime {
namespace {

class IniFileTest : public testing::Test {
protected:
    void writeFile(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
    [[nodiscard]] std::string readFile() const {
        std::ifstream input(path, std::ios::binary);
        std::stringstream content;
        content << input.rdbuf();
        return content.str();
    }
    // Loads the text, saves it and returns what reached the disk.
    std::string roundTrip(const std::string& content) {
        writeFile(content);
        EXPECT_TRUE(ini.load(path));
        ini.save(path);
        return readFile();
    }

    testing_support::temp_dir folder;
    std::filesystem::path path = folder / "varnolt.ini";
    inifile ini;
};

TEST_F(IniFileTest, WritesBackSortedWithCommentsAndRawValues) {
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } rows[] = {
        {"sections and keys in byte order", "[b]\nx=1\n[a]\ny=2\n[B]\nz=3\n",
         "[B]\nz=3\n\n[a]\ny=2\n\n[b]\nx=1\n\n"},
        {"only the line's outer blanks are trimmed", "  [s]  \r\n\t key = value \t\r\n",
         "[s]\nkey = value\n\n"},
        {"comments stay before their item", "# top\n[s]\n; about k\nk=v\n# about a\na=1\n",
         "# top\n[s]\n# about a\na=1\n; about k\nk=v\n\n"},
        {"the first equals sign splits", "[s]\nk=a=b\n", "[s]\nk=a=b\n\n"},
        {"a key before any section is dropped", "lost=1\n[s]\nkept=2\n", "[s]\nkept=2\n\n"},
        {"a line without equals is dropped", "[s]\nnonsense\nk=v\n", "[s]\nk=v\n\n"},
        {"repeated sections merge, the later value wins", "[s]\nk=1\nj=0\n[t]\n[s]\nk=2\n",
         "[s]\nj=0\nk=2\n\n[t]\n\n"},
        {"a pending comment survives a dropped line", "[s]\n#c\njunk\nk=v\n", "[s]\n#c\nk=v\n\n"},
        {"empty value and empty section name", "[]\nk=\n", "[]\nk=\n\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(roundTrip(row.input), row.output);
    }
}

TEST_F(IniFileTest, LookupsCreateOrRaise) {
    writeFile("[s]\nk=v\nnum=0x10\noct=010\nbad=abc\npartial=12abc\nempty=\nhuge=99999999999\n");
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.value("s", "k", false), "v");
    ini_section& section = ini.section("s", false);
    EXPECT_EQ(section.intValueOr("num", -1), 16);
    EXPECT_EQ(section.intValueOr("oct", -1), 8);
    EXPECT_EQ(section.intValueOr("bad", -1), -1);
    EXPECT_EQ(section.intValueOr("partial", -1), 12);
    EXPECT_EQ(section.intValueOr("empty", -1), -1);
    EXPECT_EQ(section.intValueOr("huge", -1), INT32_MAX);
    EXPECT_EQ(section.valueOr("empty", "fallback"), "fallback");
    EXPECT_EQ(section.valueOr("k", "fallback"), "v");

    EXPECT_THAT([&] { (void)ini.section("missing", false); },
                testing::ThrowsMessage<ini_section_exception>("ini section: missing; does not exist"));
    EXPECT_THAT([&] { (void)ini.value("s", "nokey", false); },
                testing::ThrowsMessage<ini_section_exception>(
                    "ini section: s; specified key 'nokey' does not exist"));

    EXPECT_FALSE(section.hasKey("created"));
    EXPECT_EQ(section.valueOr("created", "x"), "x");
    EXPECT_TRUE(section.hasKey("created"));
    ini.setValue("new", "key", "value");
    ini.save(path);
    EXPECT_THAT(readFile(), testing::HasSubstr("[new]\nkey=value\n"));
    EXPECT_THAT(readFile(), testing::HasSubstr("\ncreated=\n"));
}

TEST_F(IniFileTest, SetValueKeepsTheEntryComment) {
    writeFile("[s]\n# keep me\nk=old\n");
    ASSERT_TRUE(ini.load(path));
    ini.setValue("s", "k", "new");
    ini.save(path);
    EXPECT_EQ(readFile(), "[s]\n# keep me\nk=new\n\n");
}

TEST_F(IniFileTest, RemoveSectionExactlyOrByPrefix) {
    writeFile("[contact]\n[contact.a]\n[contact.b]\n[contacts]\n[other]\n");
    ASSERT_TRUE(ini.load(path));
    ini.removeSection("contact.a", false);
    EXPECT_THAT(ini.sections(), testing::Not(testing::Contains(testing::Key("contact.a"))));
    ini.removeSection("contact", true);
    ASSERT_EQ(ini.sections().size(), 1u);
    EXPECT_EQ(ini.sections().begin()->first, "other");
}

TEST_F(IniFileTest, AnUnreadableFileChangesNothing) {
    ini.setValue("s", "k", "v");
    EXPECT_FALSE(ini.load(folder / "absent.ini"));
    EXPECT_EQ(ini.value("s", "k", false), "v");
    EXPECT_TRUE(ini.path().empty());
}

TEST_F(IniFileTest, SaveIsPrivateAndLeavesNoTemporaryFiles) {
    writeFile("[s]\nk=v\n");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(ini.load(path));
    ini.save(path);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(IniFileTest, AFailedSaveLeavesTheOldFileIntact) {
    writeFile("[s]\nk=original\n");
    ASSERT_TRUE(ini.load(path));
    ini.setValue("s", "k", std::string(64 * 1024, 'x'));

    // A full disk, seen as a file size limit: the write fails part-way through.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THAT([&] { ini.save(path); },
                testing::ThrowsMessage<pruntime_error>("cannot write ini file: '" + path.string() + "'"));
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readFile(), "[s]\nk=original\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A folder standing where the file should go is not replaced either.
    const std::filesystem::path blocked = folder / "blocked.ini";
    std::filesystem::create_directory(blocked);
    std::ofstream(blocked / "inside") << "keep";
    EXPECT_THROW(ini.save(blocked), pruntime_error);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_TRUE(std::filesystem::exists(blocked / "inside"));
    EXPECT_THROW(ini.save(folder / "no/such/folder/x.ini"), pruntime_error);
}

} // namespace
} // namespace runtime
