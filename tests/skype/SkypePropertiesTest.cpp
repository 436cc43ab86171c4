#include "skype/SkypeProperties.h"

#include "core/NetworkKey.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skype {
namespace {

class SkypePropertiesTest : public testing::Test {
protected:
    void writeFile(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
    [[nodiscard]] std::optional<std::string> onDisk(const std::string& section,
                                                    const std::string& key) const {
        return testing_support::iniValueOnDisk(path, section, key);
    }

    testing_support::temp_dir folder;
    std::filesystem::path path = folder / "varnolt.ini";
};

TEST_F(SkypePropertiesTest, AFreshFileGivesTheSkypeDefaults) {
    SkypeProperties settings(path.string());
    EXPECT_EQ(settings.networkKey(), core::skypeNetworkKey);
    EXPECT_TRUE(settings.isRecordNotif());
    EXPECT_TRUE(settings.isRecordLocally());
    EXPECT_TRUE(settings.isShowTrayIcon());
    EXPECT_EQ(settings.getQuality(), 1);
    EXPECT_FALSE(settings.isTranscribeCalls());
    EXPECT_EQ(settings.getTranscribeLimitSeconds(), 2 * 60 * 60);
    EXPECT_EQ(settings.getTranscribeModel(), "/usr/share/pocketsphinx/model/en-us");
}

TEST_F(SkypePropertiesTest, ReadingTheDefaultsWritesNothing) {
    SkypeProperties settings(path.string());
    (void)settings.isRecordNotif();
    (void)settings.isShowTrayIcon();
    (void)settings.getQuality();
    settings.setRecordTargets(false, settings.isRecordLocally());
    std::ifstream input(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"[CALL_HISTORY]", "record_locally=true",
                                               "record_to_server=false", ""}));
}

TEST_F(SkypePropertiesTest, StoredValuesAreRead) {
    const struct {
        const char* name;
        std::string file;
        std::function<bool(SkypeProperties&)> holds;
    } rows[] = {
        {"record notice off", "[OTHER]\nrecord_notif=false\n",
         [](SkypeProperties& s) { return !s.isRecordNotif(); }},
        {"recordings not kept on disk", "[CALL_HISTORY]\nrecord_locally=false\n",
         [](SkypeProperties& s) { return !s.isRecordLocally(); }},
        {"tray icon hidden", "[OTHER]\nshow_tray_icon=false\n",
         [](SkypeProperties& s) { return !s.isShowTrayIcon(); }},
        {"high quality", "[CALL_HISTORY]\nquality=2\n",
         [](SkypeProperties& s) { return s.getQuality() == 2; }},
        {"empty quality is the default", "[CALL_HISTORY]\nquality=\n",
         [](SkypeProperties& s) { return s.getQuality() == 1; }},
        {"damaged quality is the default", "[CALL_HISTORY]\nquality=best\n",
         [](SkypeProperties& s) { return s.getQuality() == 1; }},
        {"transcripts on, limited to an hour, with a model of the user's",
         "[ADVANCED]\ntranscribe_calls=true\ntranscribe_limit_seconds=3600\ntranscribe_model=/opt/model\n",
         [](SkypeProperties& s) {
             return s.isTranscribeCalls() && s.getTranscribeLimitSeconds() == 3600 &&
                    s.getTranscribeModel() == "/opt/model";
         }},
        {"an empty model is the default", "[ADVANCED]\ntranscribe_model=\n",
         [](SkypeProperties& s) { return s.getTranscribeModel() == "/usr/share/pocketsphinx/model/en-us"; }},
        {"keys of another section do not count", "[OTHER]\nquality=0\nrecord_locally=false\n",
         [](SkypeProperties& s) { return s.getQuality() == 1 && s.isRecordLocally(); }},
    };
    testing_support::CapturedLog log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.file);
        SkypeProperties settings(path.string());
        EXPECT_TRUE(row.holds(settings));
    }
    EXPECT_TRUE(
        log.contains("W IniProperties: invalid value 'best' of [CALL_HISTORY] quality, the default is used"));
}

TEST_F(SkypePropertiesTest, SettersReachTheFileWithinTheSaveTimer) {
    SkypeProperties settings(path.string());
    settings.setRecordNotif(false);
    settings.setQuality(0);
    EXPECT_TRUE(testing_support::waitFor([&] {
        return onDisk("OTHER", "record_notif") == "false" && onDisk("CALL_HISTORY", "quality") == "0";
    }));
    SkypeProperties reopened(path.string());
    EXPECT_FALSE(reopened.isRecordNotif());
    EXPECT_EQ(reopened.getQuality(), 0);
}

// record_to_server is saved at once, and the save takes record_locally along.
TEST_F(SkypePropertiesTest, RecordTargetsAreOnDiskWhenTheSetterReturns) {
    const struct {
        bool toMailbox;
        bool onDisk;
    } rows[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.toMailbox) + " " + std::to_string(row.onDisk));
        std::filesystem::remove(path);
        SkypeProperties settings(path.string());
        settings.setRecordTargets(row.toMailbox, row.onDisk);
        EXPECT_EQ(onDisk("CALL_HISTORY", "record_to_server"), row.toMailbox ? "true" : "false");
        EXPECT_EQ(onDisk("CALL_HISTORY", "record_locally"), row.onDisk ? "true" : "false");
        EXPECT_EQ(settings.isRecordToServer(), row.toMailbox);
        EXPECT_EQ(settings.isRecordLocally(), row.onDisk);
    }
}

} // namespace
} // namespace skype
