#include "runtime/inifile.h"

#include "tests/support/ini_value_on_disk.h"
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
        {"only the line's outer blanks are trimmed, a leading blank of the value is kept in quotes",
         "  [s]  \r\n\t key = value \t\r\n", "[s]\nkey =\" value\"\n\n"},
        {"quotes around a value are not part of it", "[s]\nk=\"v\"\nq=\"\"\"\n", "[s]\nk=v\nq=\"\n\n"},
        {"comments stay before their item", "# top\n[s]\n; about k\nk=v\n# about a\na=1\n",
         "# top\n[s]\n# about a\na=1\n; about k\nk=v\n\n"},
        {"the first equals sign splits", "[s]\nk=a=b\n", "[s]\nk=a=b\n\n"},
        {"a key before any section is dropped", "lost=1\n[s]\nkept=2\n", "[s]\nkept=2\n\n"},
        {"a line without equals is dropped", "[s]\nnonsense\nk=v\n", "[s]\nk=v\n\n"},
        {"repeated sections merge, the later value wins", "[s]\nk=1\nj=0\n[t]\n[s]\nk=2\n",
         "[s]\nj=0\nk=2\n\n[t]\n\n"},
        {"a pending comment survives a dropped line", "[s]\n#c\njunk\nk=v\n", "[s]\n#c\nk=v\n\n"},
        {"empty value and empty section name", "[]\nk=\n", "[]\nk=\n\n"},
        {"a key that opens like a section keeps the quotes that stop its line closing like one",
         "[s]\n[k=\"v]\"\n[=\"]\"\n", "[s]\n[=\"]\"\n[k=\"v]\"\n\n"},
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

TEST_F(IniFileTest, ValuesReadBackAsWritten) {
    const struct {
        const char* name;
        std::string value;
    } rows[] = {
        {"leading blank", " value"},
        {"trailing blank", "value "},
        {"tabs around", "\tvalue\t"},
        {"blanks only", "   "},
        {"in quotes", "\"value\""},
        {"a lone quote", "\""},
        {"quotes inside", "a \"b\" c"},
        {"starts with a quote only", "\"Bob\" <bob@example.com>"},
        {"empty", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ini.setValue("s", "k", row.value);
        ini.save(path);
        EXPECT_EQ(testing_support::iniValueOnDisk(path, "s", "k"), row.value);
        inifile reread;
        ASSERT_TRUE(reread.load(path));
        EXPECT_EQ(reread.value("s", "k", false), row.value);
    }
}

TEST_F(IniFileTest, LineBreaksCannotSplitAValue) {
    const struct {
        const char* name;
        std::string value;
        std::string stored;
    } rows[] = {
        {"a section and a key", "a\n[injected]\nkey=b", "a[injected]key=b"},
        {"carriage returns", "a\r\nkey=b\r", "akey=b"},
        {"a lone carriage return", "\r", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ini.setValue("s", "k", row.value);
        EXPECT_EQ(ini.value("s", "k", false), row.stored);
        ini.save(path);
        EXPECT_EQ(testing_support::iniValueOnDisk(path, "s", "k"), row.stored);
        EXPECT_EQ(testing_support::iniValueOnDisk(path, "injected", "key"), std::nullopt);
        EXPECT_EQ(testing_support::iniValueOnDisk(path, "s", "key"), std::nullopt);
        EXPECT_THAT(readFile(), testing::Not(testing::HasSubstr("\r")));
    }
}

TEST_F(IniFileTest, SetValueKeepsTheEntryComment) {
    writeFile("[s]\n# keep me\nk=old\n");
    ASSERT_TRUE(ini.load(path));
    ini.setValue("s", "k", "new");
    ini.save(path);
    EXPECT_EQ(readFile(), "[s]\n# keep me\nk=new\n\n");
}

TEST_F(IniFileTest, FindCreatesNothing) {
    writeFile("[s]\nk=v\nempty=\n");
    ASSERT_TRUE(ini.load(path));
    ASSERT_NE(ini.find("s", "k"), nullptr);
    EXPECT_EQ(*ini.find("s", "k"), "v");
    ASSERT_NE(ini.find("s", "empty"), nullptr);
    EXPECT_EQ(*ini.find("s", "empty"), "");
    EXPECT_EQ(ini.find("s", "missing"), nullptr);
    EXPECT_EQ(ini.find("missing", "k"), nullptr);
    ini.save(path);
    EXPECT_EQ(readFile(), "[s]\nempty=\nk=v\n\n");
}

TEST_F(IniFileTest, RemovingEmptyValuesKeepsValuesAndComments) {
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } rows[] = {
        {"empty keys go, values stay", "[s]\na=\nb=1\nc=\n", "[s]\nb=1\n\n"},
        {"a section left without keys goes", "[s]\na=\n[t]\nb=1\n[u]\n", "[t]\nb=1\n\n"},
        {"a commented empty key stays", "[s]\n# why\na=\n", "[s]\n# why\na=\n\n"},
        {"a commented section stays", "# note\n[s]\na=\n", "# note\n[s]\n\n"},
        {"a blank value in quotes is a value", "[s]\na=\" \"\n", "[s]\na=\" \"\n\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.input);
        ASSERT_TRUE(ini.load(path));
        ini.removeEmptyValues();
        ini.save(path);
        EXPECT_EQ(readFile(), row.output);
    }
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

TEST_F(IniFileTest, AFolderIsNoSettingsFile) {
    ini.setValue("s", "k", "v");
    std::filesystem::create_directory(path);
    EXPECT_FALSE(ini.load(path));
    EXPECT_EQ(ini.value("s", "k", false), "v");
    EXPECT_TRUE(ini.path().empty());
}

TEST_F(IniFileTest, LoadingRemovesTheTemporaryFilesOfAnInterruptedSave) {
    const struct {
        const char* name;
        const char* file;
        bool removed;
    } rows[] = {
        {"a save's temporary file", ".varnolt.ini.Ab12Z9", true},
        {"another one", ".varnolt.ini.XXXXXX", true},
        {"a shorter suffix", ".varnolt.ini.bak", false},
        {"a longer suffix", ".varnolt.ini.Ab12Z9x", false},
        {"another file's temporary file", ".other.ini.Ab12Z9", false},
        {"a backup", "varnolt.ini.Ab12Z9", false},
    };
    for (const bool settingsFileExists : {true, false}) {
        SCOPED_TRACE(settingsFileExists ? "with a settings file" : "without a settings file");
        if (settingsFileExists)
            writeFile("[s]\nk=v\n");
        else
            std::filesystem::remove(path);
        for (const auto& row : rows)
            std::ofstream(folder / row.file) << "[s]\nk=half";
        EXPECT_EQ(ini.load(path), settingsFileExists);
        for (const auto& row : rows)
            EXPECT_EQ(std::filesystem::exists(folder / row.file), !row.removed) << row.name;
    }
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
