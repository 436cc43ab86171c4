#include "core/FileServer.h"

#include "runtime/charset.h"
#include "runtime/log.h"

namespace core {

namespace {

const std::string chatSeparatorLine(53, '-');

} // namespace

FileServer::FileServer(std::filesystem::path path)
    : path_(std::move(path)), file_(path_, std::ios::binary | std::ios::trunc) {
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
