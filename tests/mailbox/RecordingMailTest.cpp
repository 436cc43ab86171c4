#include "mailbox/RecordingMail.h"

#include "runtime/pruntime_error.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace mailbox {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC

std::string skypeAddress(const std::string& handle) {
    return handle + "@skype.invalid";
}

// Reads a stored mail the way a mail client would, with Python's own MIME parser; prints one "name=value"
// line per finding, binary values in hexadecimal.
constexpr const char* readerScript = R"(
import email, email.header, sys
raw = open(sys.argv[1], 'rb').read()
mail = email.message_from_bytes(raw)
def show(name, value):
    print(name + '=' + value)
def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value)))
show('crlf', str(raw.count(b'\n') == raw.count(b'\r\n')))
show('longest line', str(max(len(line) for line in raw.split(b'\r\n'))))
show('from count', str(len(mail.get_all('From', []))))
for name in ('From', 'To', 'Date', 'Message-Id'):
    show(name, mail[name])
show('Subject', decoded(mail['Subject']))
show('sender name', decoded(email.utils.parseaddr(mail['From'])[0]))
show('multipart', mail.get_content_type())
for part in mail.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        show('file name', part.get_filename())
        show('file type', part.get_content_type())
        show('file encoding', part['Content-Transfer-Encoding'])
        show('file bytes', part.get_payload(decode=True).hex())
    else:
        show('text type', part.get_content_type())
        show('text charset', part.get_content_charset())
        show('text bytes', part.get_payload(decode=True).hex())
)";

std::map<std::string, std::string> readBack(const testing_support::temp_dir& dir, const std::string& mime) {
    const std::filesystem::path mailFile = dir / "mail.eml";
    std::ofstream(mailFile, std::ios::binary) << mime;
    const testing_support::process_result result =
        testing_support::runProcess({"/usr/bin/python3", "-c", readerScript, mailFile.string()});
    EXPECT_EQ(result.exitCode, 0);
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    return fields;
}

std::string hex(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes)
        text += runtime::formatText("%02x", c);
    return text;
}

class RecordingMailTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "IST-5:30", 1);
        ::tzset();
        call.callId = 812;
        call.startTime = runtime::time(sampleSeconds, 0);
        call.durationSeconds = 3725;
        call.direction = core::CallDirection::Incoming;
        call.participants.setOwnUser("me.handle", "Me");
        call.participants.add({"anna.k", "Anna", {}});
    }
    void TearDown() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    [[nodiscard]] RecordingMail mail() const {
        return RecordingMail(call, "owner@example.com", skypeAddress);
    }

    testing_support::temp_dir dir;
    core::CallRecord call;
};

TEST_F(RecordingMailTest, AMailClientReadsHeadersTextAndAttachmentBack) {
    std::string audio;
    for (int i = 0; i < 3000; ++i)
        audio += static_cast<char>(i * 7 % 256);
    call.recordingFiles = {writeFile("2024-03-05 18.32.00 with anna.k.mp3", audio)};
    call.notes = L"Budget <draft> " + std::wstring(600, L'\u00e9');
    const RecordingMail composed = mail();
    const std::vector<RecordingFile> files =
        composed.files([](const std::filesystem::path&) { return 3724; });
    ASSERT_EQ(files.size(), 1u);

    const std::map<std::string, std::string> read = readBack(dir, composed.mimeText(files[0]));
    EXPECT_EQ(read.at("crlf"), "True");
    EXPECT_LE(std::stoi(read.at("longest line")), 998);
    EXPECT_EQ(read.at("from count"), "1");
    EXPECT_EQ(read.at("From"), "=?utf-8?B?QW5uYQ==?= <anna.k@skype.invalid>");
    EXPECT_EQ(read.at("sender name"), "Anna");
    EXPECT_EQ(read.at("To"), "owner@example.com");
    EXPECT_EQ(read.at("Subject"), "Skype call (1:02:05)");
    EXPECT_EQ(read.at("Date"), "Tue, 05 Mar 2024 18:32:00 +0500");
    EXPECT_EQ(read.at("Message-Id"), "<1709643720.3724.812@varnolt.example>");
    EXPECT_EQ(read.at("multipart"), "multipart/mixed");
    EXPECT_EQ(read.at("text type"), "text/html");
    EXPECT_EQ(read.at("text charset"), "utf-8");
    EXPECT_EQ(read.at("text bytes"), hex(composed.html(files[0])));
    EXPECT_EQ(read.at("file name"), "2024-03-05 18.32.00 with anna.k.mp3");
    EXPECT_EQ(read.at("file type"), "audio/mpeg");
    EXPECT_EQ(read.at("file encoding"), "base64");
    EXPECT_EQ(read.at("file bytes"), hex(audio));
}

TEST_F(RecordingMailTest, HtmlShowsTheFileLengthTypeNotesAndTheChatOfTheFile) {
    call.notes = L"Budget <draft>\nand more";
    call.chat = core::newChat();
    call.chat->setParticipants(call.participants);
    for (const int64_t offset : {-1, 0, 100, 101}) {
        core::MessagePtr message = core::newMessage(
            {sampleSeconds + offset, 0}, "at " + std::to_string(offset), core::MessageDirection::Sent);
        call.chat->addMessage(message);
    }
    const RecordingFile file{0, "a.mp3", runtime::time(sampleSeconds, 0), 100, 100};
    const std::string html = mail().html(file);
    EXPECT_THAT(html,
                HasSubstr("<b>Duration: 0:01:40</b></font><br><font size=\"-1\"><b>Type: Incoming</b>"));
    EXPECT_THAT(html, HasSubstr("Budget &lt;draft&gt;<br>and more"));
    EXPECT_THAT(html, HasSubstr(">at 0<"));
    EXPECT_THAT(html, HasSubstr(">at 100<"));
    EXPECT_THAT(html, Not(HasSubstr(">at -1<")));
    EXPECT_THAT(html, Not(HasSubstr(">at 101<")));
    EXPECT_THAT(html, HasSubstr("Recorded by&nbsp;"));
    EXPECT_THAT(html, Not(HasSubstr("<html>")));

    call.direction = core::CallDirection::None;
    EXPECT_THAT(mail().html(file), Not(HasSubstr("Type:")));
    call.direction = core::CallDirection::Outgoing;
    EXPECT_THAT(mail().html(file), HasSubstr("<b>Type: Outgoing</b>"));
}

TEST_F(RecordingMailTest, EachFileShowsItsOwnTranscriptEscapedUnderTheCallDetails) {
    call.notes = L"Budget";
    call.chat = core::newChat();
    call.chat->addMessage(core::newMessage({sampleSeconds, 0}, "hello", core::MessageDirection::Sent));
    call.transcripts = {"[00:01] Me: <b>bold</b> & co\n[00:04] Anna: second", ""};
    const RecordingFile first{0, "a.mp3", runtime::time(sampleSeconds, 0), 100, 100};
    const RecordingFile second{1, "b.mp3", runtime::time(sampleSeconds + 100, 0), 100, 100};

    const std::string html = mail().html(first);
    const std::string transcript = "[00:01] Me: &lt;b&gt;bold&lt;/b&gt; &amp; co<br>[00:04] Anna: second";
    EXPECT_THAT(html, HasSubstr(transcript));
    EXPECT_THAT(html, Not(HasSubstr("<b>bold")));
    const size_t at = html.find(transcript);
    EXPECT_LT(html.find("Duration:"), at);
    EXPECT_LT(html.find("Budget"), at);
    EXPECT_GT(html.find(">hello<"), at);
    EXPECT_THAT(mail().html(second), Not(HasSubstr("Transcript:")));
    call.transcripts.clear();
    EXPECT_THAT(mail().html(first), Not(HasSubstr("Transcript:")));
}

TEST_F(RecordingMailTest, SubjectsShowTheCallLengthAndThePart) {
    const struct {
        const char* name;
        int32_t duration;
        size_t others;
        size_t fileCount;
        size_t index;
        std::string expected;
    } rows[] = {
        {"one file", 3725, 1, 1, 0, "Skype call (1:02:05)"},
        {"first of two", 3725, 1, 2, 0, "Skype call (1:02:05)(Part 1 of 2)"},
        {"second of two", 3725, 1, 2, 1, "Skype call (1:02:05)(Part 2 of 2)"},
        {"no duration", 0, 1, 1, 0, "Skype call"},
        {"negative duration", -5, 1, 1, 0, "Skype call"},
        {"a day is not shown", 90000, 1, 1, 0, "Skype call (1:00:00)"},
        {"group", 60, 2, 1, 0, "Skype group call (0:01:00)"},
        {"nobody else", 60, 0, 1, 0, "Skype call (0:01:00)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        call.durationSeconds = row.duration;
        call.participants = core::Participants();
        for (size_t i = 0; i < row.others; ++i)
            call.participants.add({"p" + std::to_string(i), "", {}});
        call.recordingFiles.assign(row.fileCount, "part.mp3");
        EXPECT_EQ(mail().subject({row.index, "part.mp3", call.startTime, 1, 1}), row.expected);
    }
}

TEST_F(RecordingMailTest, FilesFollowEachOtherByTheirMeasuredLength) {
    call.durationSeconds = 160;
    call.recordingFiles = {"one.mp3", "unmeasured.mp3", "", "three.mp3", "broken.mp3"};
    const std::map<std::string, int32_t> lengths = {
        {"one.mp3", 100}, {"unmeasured.mp3", 0}, {"three.mp3", 50}, {"broken.mp3", -1}};
    const RecordingMail composed = mail();
    const std::vector<RecordingFile> files =
        composed.files([&](const std::filesystem::path& path) { return lengths.at(path.string()); });

    const struct {
        size_t index;
        int64_t startOffset;
        int32_t shown;
        std::string messageId;
        std::string subject;
    } expected[] = {
        {0, 0, 100, "<1709643720.100.812@varnolt.example>", "Skype call (0:02:40)(Part 1 of 5)"},
        {1, 100, 160, "<1709643820.0.812@varnolt.example>", "Skype call (0:02:40)(Part 2 of 5)"},
        {3, 260, 50, "<1709643980.50.812@varnolt.example>", "Skype call (0:02:40)(Part 4 of 5)"},
        {4, 310, 160, "<1709644030.4294967295.812@varnolt.example>", "Skype call (0:02:40)(Part 5 of 5)"},
    };
    ASSERT_EQ(files.size(), std::size(expected));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].index, expected[i].index);
        EXPECT_EQ(files[i].start, runtime::time(sampleSeconds + expected[i].startOffset, 0));
        EXPECT_EQ(files[i].shownSeconds, expected[i].shown);
        EXPECT_EQ(composed.messageId(files[i]), expected[i].messageId);
        EXPECT_EQ(composed.subject(files[i]), expected[i].subject);
    }
}

TEST_F(RecordingMailTest, ACallWithNobodyElseComesFromUnknown) {
    call.participants = core::Participants();
    call.recordingFiles = {writeFile("solo.mp3", "ID3")};
    const RecordingMail composed = mail();
    const std::string mime =
        composed.mimeText(composed.files([](const std::filesystem::path&) { return 1; })[0]);
    EXPECT_TRUE(mime.starts_with("From: Unknown\r\n"));
    EXPECT_EQ(readBack(dir, mime).at("from count"), "1");
}

TEST_F(RecordingMailTest, AFileThatCannotBeReadIsAnError) {
    const RecordingFile missing{0, dir / "missing.mp3", call.startTime, 10, 10};
    EXPECT_THROW((void)mail().mimeText(missing), runtime::pruntime_error);
}

} // namespace
} // namespace mailbox
