#include "core/FileServer.h"

#include "tests/core/LogCapture.h"
#include "tests/core/RecordingServerHandler.h"
#include "tests/core/UtcZone.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace core {
namespace {

using core_testing::RecordingServerHandler;
using testing::ElementsAre;
using testing::IsEmpty;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream content;
    content << input.rdbuf();
    return content.str();
}

const std::string separatorLine = "-----------------------------------------------------\n";

class FileServerTest : public testing::Test {
protected:
    void SetUp() override { core_testing::useUtc(); }

    static MessagePtr message(int64_t offset, uint32_t milliseconds, std::string text,
                              MessageDirection direction) {
        MessagePtr result =
            newMessage({core_testing::sampleSeconds + offset, milliseconds}, std::move(text), direction);
        result->networkKey = 5;
        result->author =
            direction == MessageDirection::Sent ? Contact("me", "", 5) : Contact("bob", "Bob", 5);
        return result;
    }

    static ChatPtr twoMessageChat() {
        ChatPtr chat = newChat();
        chat->setNetworkKey(5);
        Participants participants;
        participants.add({"bob", "Bob", {}});
        participants.add({"carol", "", {}});
        chat->setParticipants(participants);
        chat->addMessage(message(0, 45, "hi there", MessageDirection::Sent));
        chat->addMessage(message(7, 0, "hello back", MessageDirection::Received));
        return chat;
    }

    testing_support::temp_dir folder;
    std::filesystem::path path = folder / "history.txt";
    RecordingServerHandler handler{5};
};

TEST_F(FileServerTest, AChatIsWrittenAsABlockAndAcknowledged) {
    FileServer server(path);
    server.addHandler(5, &handler);
    const ChatPtr chat = twoMessageChat();
    server.saveChat(chat, false);
    EXPECT_EQ(readFile(path), separatorLine + "Participants: bob, carol\n"
                                              "2024-03-05 13:02:00.045 < hi there\n"
                                              "2024-03-05 13:02:07.000 > hello back\n");
    EXPECT_THAT(handler.chats, ElementsAre(chat));
}

TEST_F(FileServerTest, ChatsFollowEachOtherInListOrder) {
    FileServer server(path);
    server.addHandler(5, &handler);
    const ChatPtr first = twoMessageChat();
    const ChatPtr empty = newChat();
    empty->setNetworkKey(5);
    server.saveChats({first, empty});
    EXPECT_EQ(readFile(path), separatorLine +
                                  "Participants: bob, carol\n"
                                  "2024-03-05 13:02:00.045 < hi there\n"
                                  "2024-03-05 13:02:07.000 > hello back\n" +
                                  separatorLine + "Participants: \n");
    EXPECT_THAT(handler.chats, ElementsAre(first, empty));
}

TEST_F(FileServerTest, AMessageIsWrittenAsItsRecordTextOnALine) {
    FileServer server(path);
    server.addHandler(5, &handler);
    const MessagePtr received = message(7, 0, "hello back", MessageDirection::Received);
    server.saveMessage(received, true);
    EXPECT_EQ(readFile(path), "2024-03-05 13:02:07.000\x1F"
                              "bob;Bob;5\x1F"
                              "1\x1Fhello back\x1F"
                              "5\x1E\n");
    EXPECT_THAT(handler.messages, ElementsAre(received));
}

// The handler looks at the file whenever an acknowledgement arrives, which shows when data was flushed.
class FileWatchingHandler : public RecordingServerHandler {
public:
    explicit FileWatchingHandler(std::filesystem::path path) : path_(std::move(path)) {}
    void onSaveMessageAck(const MessagePtr&) override { linesOnDisk.push_back(lineCount()); }
    [[nodiscard]] long lineCount() const {
        const std::string content = readFile(path_);
        return std::count(content.begin(), content.end(), '\n');
    }
    std::vector<long> linesOnDisk;

private:
    std::filesystem::path path_;
};

TEST_F(FileServerTest, SavingMessagesFlushesOnlyAfterTheLastWhenAsked) {
    const struct {
        const char* name;
        bool flush;
        std::vector<long> linesOnDiskAtAcks;
        long linesAfterward;
    } rows[] = {
        {"with flush", true, {0, 0, 3}, 3},
        {"without flush", false, {0, 0, 0}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FileServer server(path);
        FileWatchingHandler watcher(path);
        server.addHandler(5, &watcher);
        server.saveMessages({message(1, 0, "one", MessageDirection::Received),
                             message(2, 0, "two", MessageDirection::Sent),
                             message(3, 0, "three", MessageDirection::Received)},
                            row.flush);
        EXPECT_EQ(watcher.linesOnDisk, row.linesOnDiskAtAcks);
        EXPECT_EQ(watcher.lineCount(), row.linesAfterward);
        server.flush();
        EXPECT_EQ(watcher.lineCount(), 3);
    }
}

TEST_F(FileServerTest, ConstructingTruncatesAnExistingFile) {
    std::ofstream(path) << "old content\n";
    FileServer server(path);
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(server.getStatus().code, StatusCode::LoggedOut);
}

TEST_F(FileServerTest, TheFileIsReadableByItsOwnerOnly) {
    const struct {
        const char* name;
        bool existing;
    } rows[] = {{"a new file", false}, {"an existing file readable by all", true}};
    const mode_t oldMask = ::umask(022);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path);
        if (row.existing) {
            std::ofstream(path) << "old content\n";
            ::chmod(path.c_str(), 0644);
        }
        FileServer server(path);
        server.addHandler(5, &handler);
        server.saveChat(twoMessageChat(), true);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_THAT(readFile(path), testing::StartsWith(separatorLine));
    }
    ::umask(oldMask);
}

TEST_F(FileServerTest, LoginSucceedsAndLogoutReportsLoggedOut) {
    core_testing::LogCapture log;
    FileServer server(path);
    server.addHandler(5, &handler);
    server.login({}, false);
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoggedIn, "Idle"}));
    EXPECT_THAT(handler.calls, ElementsAre("5 login ack"));
    EXPECT_EQ(log.text(), "[N] saving history to file: " + path.string() + "\n");
    server.logout();
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoggedOut, "Logged out"}));
    EXPECT_THAT(handler.calls, ElementsAre("5 login ack"));
}

TEST_F(FileServerTest, AnUnopenableFileStoresAndAcknowledgesNothing) {
    core_testing::LogCapture log;
    const std::filesystem::path unopenable = folder / "missing folder" / "history.txt";
    FileServer server(unopenable);
    server.addHandler(5, &handler);
    EXPECT_EQ(server.getStatus(),
              (ComponentStatus{StatusCode::CommunicationError, "couldn't open output file"}));
    EXPECT_EQ(log.text(), "[E] couldn't open output file: '" + unopenable.string() + "'\n");

    server.saveMessage(message(1, 0, "one", MessageDirection::Received), true);
    server.saveMessages({message(2, 0, "two", MessageDirection::Received)}, true);
    server.saveChat(twoMessageChat(), true);
    server.saveChats({twoMessageChat()});
    server.flush();
    EXPECT_THAT(handler.calls, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(unopenable));

    server.login({}, false); // still reported as a login, as the core expects from this server
    EXPECT_EQ(server.getStatus().code, StatusCode::LoggedIn);
    EXPECT_THAT(handler.calls, ElementsAre("5 login ack"));
}

TEST_F(FileServerTest, RecordingsAndBackSyncStoreNothing) {
    FileServer server(path);
    server.addHandler(5, &handler);
    const CallRecordPtr call = newCallRecord(1);
    call->networkKey = 5;
    server.saveRecording(call);
    server.backSync(5, {core_testing::sampleSeconds, 0}, Contact());
    server.flush();
    EXPECT_THAT(handler.calls, IsEmpty());
    EXPECT_EQ(readFile(path), "");
    EXPECT_THAT(server.getLabels(), IsEmpty());
}

} // namespace
} // namespace core
