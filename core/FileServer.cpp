#include "core/FileServer.h"

#include "runtime/charset.h"
#include "runtime/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

const std::string chatSeparatorLine(53, '-');

// The conversations are private: the file is created with mode 0600, and an existing one is narrowed to it
// before its old content is replaced. Unopened when the file cannot be created.
std::ofstream privateOutput(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return {};
    const bool narrowed = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    if (!narrowed)
        return {};
    return std::ofstream(path, std::ios::binary | std::ios::trunc);
}

} // namespace

FileServer::FileServer(std::filesystem::path path) : path_(std::move(path)), file_(privateOutput(path_)) {
    if (!file_.is_open()) {
        runtime::logError("couldn't open output file: '%s'", path_.c_str());
        setStatus({StatusCode::CommunicationError, "couldn't open output file"});
    }
}

void FileServer::login(const LoginData&, bool) {
    runtime::logNotice("saving history to file: %s", path_.c_str());
    setStatus({StatusCode::LoggedIn, "Idle"});
    notifyLoginAck();
}

void FileServer::logout() {
    setStatus({StatusCode::LoggedOut, "Logged out"});
}

void FileServer::saveMessage(const MessagePtr& message, bool flush) {
    {
        std::scoped_lock lock(lock_);
        if (!file_.is_open())
            return;
        file_ << message->recordText() << '\n';
        if (flush)
            file_.flush();
    }
    notifySaveMessageAck(message);
}

void FileServer::saveMessages(const MessageList& messages, bool flush) {
    for (size_t index = 0; index < messages.size(); ++index)
        saveMessage(messages[index], flush && index + 1 == messages.size());
}

void FileServer::saveChat(const ChatPtr& chat, bool) {
    {
        std::scoped_lock lock(lock_);
        if (!file_.is_open())
            return;
        writeChat(*chat);
        file_.flush();
    }
    notifySaveChatAck(chat);
}

void FileServer::saveChats(const ChatList& chats) {
    for (const ChatPtr& chat : chats)
        saveChat(chat, false);
}

void FileServer::writeChat(const Chat& chat) {
    file_ << chatSeparatorLine << '\n';
    file_ << "Participants: " << chat.copyParticipants().identifierList() << '\n';
    for (const MessagePtr& message : chat.copyMessages()) {
        const char* direction = message->direction == MessageDirection::Received ? ">" : "<";
        file_ << message->time.format(runtime::time::standardForm) << ' ' << direction << ' '
              << runtime::utf8ToAnsi(message->text) << '\n';
    }
}

void FileServer::flush() {
    std::scoped_lock lock(lock_);
    file_.flush();
}

void FileServer::backSync(int32_t, const runtime::time&, const Contact&) {}

std::vector<std::string> FileServer::getLabels() {
    return {};
}

} // namespace core
