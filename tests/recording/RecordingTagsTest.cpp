#include "recording/RecordingTags.h"

#include "recording/Encoder.h"
#include "recording/RecordingName.h"
#include "recording/mp3_duration.h"
#include "runtime/product.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/id3_frames.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs_mount.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace recording {
namespace {

using testing::ElementsAre;
using testing_support::id3Frames;

constexpr size_t samplesPerSecond = 16000;
const std::string encoderName = std::string(runtime::product::name) + " " + runtime::product::version;

// Samples that mpg123, an independent decoder, gets out of the file.
size_t decodedSamples(const std::filesystem::path& file) {
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
    EXPECT_EQ(decoded.exitCode, 0) << file;
    return decoded.output.size() / 2;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), {}};
}

std::vector<int16_t> tone(double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * samplesPerSecond));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 16000));
    return samples;
}

std::vector<std::filesystem::path> record(const std::filesystem::path& file, double seconds,
                                          int32_t sizeLimit = 0) {
    Encoder encoder(file, 1, sizeLimit);
    const auto samples = tone(seconds);
    for (size_t at = 0; at < samples.size(); at += 800)
        encoder.encode(std::span(samples).subspan(at, std::min<size_t>(800, samples.size() - at)));
    encoder.close();
    return encoder.files();
}

core::CallRecordPtr callWith(std::vector<core::Participant> partners,
                             std::vector<std::filesystem::path> files) {
    auto call = core::newCallRecord(recordedCallId);
    call->participants.setOwnUser("me.myself", "Me");
    for (auto& partner : partners)
        call->participants.add(std::move(partner));
    call->startTime = runtime::time::parse("2026-12-31 23:58:07.250");
    call->recordingFiles = std::move(files);
    call->durationSeconds = 25;
    return call;
}

// What the tag of every recording holds apart from the title, partners, track and comment.
void expectCommonFrames(const std::map<std::string, std::string>& frames, const std::filesystem::path& file) {
    EXPECT_EQ(frames.at("TALB"), "Skype calls");
    EXPECT_EQ(frames.at("TDRC"), "2026-12-31 23:58:07");
    EXPECT_EQ(frames.at("TLEN"), std::to_string(mp3_duration_ms(file)));
    EXPECT_EQ(frames.at("TSSE"), encoderName);
    for (const char* text : {"TIT2", "TPE1", "TALB"})
        EXPECT_EQ(frames.at(std::string(text) + ".encoding"), "1") << text << " is UTF-16";
}

TEST(RecordingTagsTest, ASimpleCallNamesItsPartnerAndKeepsItsAudio) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "2026-12-31 23.58.07 with zoe.mp3", 5.0);
    const auto call = callWith({{"zoe.u", "Zoë Ünal-Łukasz", {}}}, files);
    const int32_t seconds = mp3_duration(files[0]);
    const size_t samples = decodedSamples(files[0]);

    tagRecording(*call);

    const auto frames = id3Frames(files[0]);
    EXPECT_EQ(frames.at("TIT2"), "Skype call with Zoë Ünal-Łukasz");
    EXPECT_EQ(frames.at("TPE1"), "Zoë Ünal-Łukasz");
    expectCommonFrames(frames, files[0]);
    EXPECT_FALSE(frames.contains("TRCK"));
    EXPECT_FALSE(frames.contains("COMM")) << "no notes, no comment";
    EXPECT_EQ(mp3_duration(files[0]), seconds);
    EXPECT_NEAR(std::stoll(frames.at("TLEN")), 5000, 100);
    EXPECT_EQ(decodedSamples(files[0]), samples);
}

TEST(RecordingTagsTest, EveryPartOfASplitGroupCallCarriesItsNumber) {
    testing_support::temp_dir folder;
    // 32 kbit/s is 4000 bytes a second: a part ends once 40000 bytes are written.
    const auto files =
        record(folder / "call with ann.mp3", 25.0, static_cast<int32_t>(Encoder::splitMargin + 40000));
    ASSERT_EQ(files.size(), 3u);
    const auto call = callWith({{"ann", "Ann", {}}, {"bo.handle", "", {}}}, files);
    std::vector<size_t> samples;
    for (const auto& file : files)
        samples.push_back(decodedSamples(file));

    tagRecording(*call);

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const auto frames = id3Frames(files[i]);
        const std::string part = std::to_string(i + 1);
        EXPECT_EQ(frames.at("TIT2"), "Skype group call with Ann, bo.handle, part " + part);
        EXPECT_EQ(frames.at("TPE1"), "Ann, bo.handle");
        EXPECT_EQ(frames.at("TRCK"), part + "/3");
        expectCommonFrames(frames, files[i]);
        EXPECT_EQ(decodedSamples(files[i]), samples[i]);
    }
}

TEST(RecordingTagsTest, TheUsersNotesBecomeTheComment) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "call with li.mp3", 2.0);
    const auto call = callWith({{"li", "李小龍", {}}}, files);
    call->notes = L"Preis: 20 € — nächste Woche\nemoji 🎧 & \"quotes\"";

    tagRecording(*call);

    const auto frames = id3Frames(files[0]);
    EXPECT_EQ(frames.at("TIT2"), "Skype call with 李小龍");
    EXPECT_EQ(frames.at("COMM"), "Preis: 20 € — nächste Woche\\nemoji 🎧 & \"quotes\"");
    EXPECT_EQ(frames.at("COMM.encoding"), "1");
}

TEST(RecordingTagsTest, ACallWithoutPartnersIsAPlainSkypeCall) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "call.mp3", 1.0);
    tagRecording(*callWith({}, files));
    const auto frames = id3Frames(files[0]);
    EXPECT_EQ(frames.at("TIT2"), "Skype call");
    EXPECT_FALSE(frames.contains("TPE1"));
}

// The notes are written after the call, so the tag written when it is stored takes the place of any other.
TEST(RecordingTagsTest, TaggingAgainReplacesTheEarlierTagAndLeavesTheAudioAlone) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "call with ann.mp3", 3.0);
    const std::string audio = contentOf(files[0]);
    const auto call = callWith({{"ann", "Ann", {}}}, files);
    call->notes = L"a first, long note that makes the first tag the larger one";
    tagRecording(*call);
    call->notes = L"short";
    tagRecording(*call);

    const std::string tagged = contentOf(files[0]);
    const auto tag = recordingTag(*call, 0).bytes();
    EXPECT_EQ(tagged, std::string(tag.begin(), tag.end()) + audio);
    EXPECT_EQ(id3Frames(files[0]).at("COMM"), "short");
}

TEST(RecordingTagsTest, TheSameTagIsNotWrittenTwiceAndATagKeptStays) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "call with ann.mp3", 1.0);
    const auto call = callWith({{"ann", "Ann", {}}}, files);
    tagRecording(*call);
    struct stat before {};
    ASSERT_EQ(::stat(files[0].c_str(), &before), 0);

    tagRecording(*call);
    call->notes = L"later";
    tagRecording(*call, EarlierTag::Keep);

    struct stat after {};
    ASSERT_EQ(::stat(files[0].c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_FALSE(id3Frames(files[0]).contains("COMM"));
}

TEST(RecordingTagsTest, AnUntaggedFileIsTaggedAlsoWhenEarlierTagsAreKept) {
    testing_support::temp_dir folder;
    const auto files = record(folder / "call with ann.mp3", 1.0);
    tagRecording(*callWith({{"ann", "Ann", {}}}, files), EarlierTag::Keep);
    EXPECT_EQ(id3Frames(files[0]).at("TIT2"), "Skype call with Ann");
}

TEST(RecordingTagsTest, TheFileKeepsItsModeAndNothingIsLeftBeside) {
    const testing_support::scoped_umask mask(022);
    testing_support::temp_dir folder;
    const auto files = record(folder / "call with ann.mp3", 1.0);
    ASSERT_EQ(testing_support::modeOnDisk(files[0]), 0600u);
    tagRecording(*callWith({{"ann", "Ann", {}}}, files));
    EXPECT_EQ(testing_support::modeOnDisk(files[0]), 0600u);
    EXPECT_THAT(std::vector(std::filesystem::directory_iterator(folder.path()), {}),
                ElementsAre(std::filesystem::directory_entry(files[0])));
}

// Stereo recordings are tagged the same way: the tag does not look into the audio.
TEST(RecordingTagsTest, AStereoFileOfAnotherEncoderIsTaggedToo) {
    testing_support::temp_dir folder;
    const auto raw = folder / "stereo.raw";
    {
        const auto samples = tone(2.0);
        std::ofstream output(raw, std::ios::binary);
        for (const int16_t sample : samples)
            for (const int16_t channel : {sample, static_cast<int16_t>(sample / 2)})
                output.write(reinterpret_cast<const char*>(&channel), sizeof channel);
    }
    const auto file = folder / "call with ann.mp3";
    ASSERT_EQ(testing_support::runProcess({"lame", "--quiet", "-r", "-s", "16", "--bitwidth", "16", "-m", "s",
                                           "-b", "32", raw.string(), file.string()})
                  .exitCode,
              0);
    const size_t samples = decodedSamples(file);
    tagRecording(*callWith({{"ann", "Ann", {}}}, {file}));
    EXPECT_EQ(id3Frames(file).at("TIT2"), "Skype call with Ann");
    EXPECT_EQ(decodedSamples(file), samples);
}

TEST(RecordingTagsTest, AFileWhoseTagClaimsMoreThanItHoldsIsKeptAsItWas) {
    testing_support::temp_dir folder;
    const auto file = folder / "call with ann.mp3";
    const std::string broken =
        std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + contentOf(record(file, 1.0)[0]);
    std::ofstream(file, std::ios::binary) << broken;
    testing_support::CapturedLog log;

    tagRecording(*callWith({{"ann", "Ann", {}}}, {file}));

    EXPECT_EQ(contentOf(file), broken);
    EXPECT_EQ(log.countMentioning("recording kept without its tag"), 1);
}

// Remounts the mount read-only for the scope.
class read_only_remount {
public:
    explicit read_only_remount(const std::filesystem::path& path) : path_(path) {
        remounted_ = ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~read_only_remount() {
        if (remounted_)
            ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT, nullptr);
    }
    read_only_remount(const read_only_remount&) = delete;
    read_only_remount& operator=(const read_only_remount&) = delete;
    [[nodiscard]] bool remounted() const { return remounted_; }

private:
    std::filesystem::path path_;
    bool remounted_ = false;
};

TEST(RecordingTagsTest, AFileThatCannotBeTaggedIsKeptAsItWas) {
    const struct {
        const char* name;
        bool readOnly;
    } rows[] = {{"a full disk", false}, {"a read-only file system", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 40 KiB hold the 10-second recording (40000 bytes at 32 kbit/s) once, not a tagged copy beside it.
        testing_support::tmpfs_mount disk(44 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "needs a tmpfs mounted by the test (root with mount permission): "
                         << disk.error();
        const auto files = record(disk.path() / "call with ann.mp3", row.readOnly ? 2.0 : 10.0);
        const std::string audio = contentOf(files[0]);
        std::optional<read_only_remount> readOnly;
        if (row.readOnly && !readOnly.emplace(disk.path()).remounted())
            GTEST_SKIP() << "cannot remount the tmpfs read-only";
        testing_support::CapturedLog log;

        tagRecording(*callWith({{"ann", "Ann", {}}}, files));

        EXPECT_EQ(contentOf(files[0]), audio);
        EXPECT_EQ(log.countMentioning("recording kept without its tag"), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 1);
    }
}

} // namespace
} // namespace recording
