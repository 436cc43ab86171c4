#include "plugin/SkypeEventSink.h"
#include "runtime/pruntime_error.h"
#include "skype/ICommand.h"
#include "skype/ISkype.h"
#include "skype/ISkypeEventsImpl.h"
#include "skype/ISkypeLineSender.h"
#include "skype/SkypeApiHandler.h"
#include "skype/SkypeProperties.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// The input is the client's side of a session, one line each:
//   CHATMESSAGE 42 STATUS READ     a line the client sends on its own (a notification or a menu click)
//   > CHATMESSAGE 42 TYPE SAID     the reply to the next request the sink makes, sent behind its id
// Requests beyond the replies fail as a client that cannot be reached does.

namespace {

class silent_engine final : public skype::ISkypeEventsImpl {
public:
    bool onConnected(const std::string&, const std::string&) override { return true; }
    void onApiPending(const std::string&) override {}
    void onDisconnected(const std::string&) override {}
    void onChatActivity(const std::string&, const core::MessagePtr&) override {}
    void onChatUpdate(const std::string&, const core::ChatPtr&, bool) override {}
    void onMenuItemClicked(const std::string&, const std::string&, const std::string&,
                           const core::ChatPtr&) override {}
    void onChatOpened(const std::string&, const std::string&) override {}
    void onCallRecorded(const std::string&, const core::CallRecordPtr&) override {}
    void onAttachPendingTimeout(const std::string&) override {}
};

// Answers each request at once from the scripted replies, as the client's delegate thread would.
class scripted_client final : public skype::ISkypeLineSender {
public:
    explicit scripted_client(std::deque<std::string> replies) : replies_(std::move(replies)) {}

    void attach(skype::SkypeApiHandler& handler) { handler_ = &handler; }

    void sendRawLine(const std::string&, const std::string& line) override {
        if (replies_.empty() || handler_ == nullptr)
            throw runtime::pruntime_error("error executing command '" + line + "'");
        const std::string reply = line.substr(0, line.find(' ')) + ' ' + replies_.front();
        replies_.pop_front();
        handler_->onSkypeMessage(reply);
    }

private:
    std::deque<std::string> replies_;
    skype::SkypeApiHandler* handler_ = nullptr;
};

skype::SkypeProperties& settings() {
    static skype::SkypeProperties properties((fuzzing::scratchFolder() / "varnolt.ini").string());
    // Calls would start the recorder with its audio threads: only the lines' reading is fuzzed here.
    static const bool withoutRecording = (properties.setRecordTargets(false, false), true);
    (void)withoutRecording;
    return properties;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzing::silenceLog(), true);
    (void)quiet;
    std::deque<std::string> notifications;
    std::deque<std::string> replies;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.starts_with("> "))
            replies.emplace_back(line.substr(2));
        else
            notifications.emplace_back(line);
    }

    silent_engine engine;
    scripted_client client(std::move(replies));
    const auto handler = std::make_shared<skype::SkypeApiHandler>("fuzz", client, 1000);
    client.attach(*handler);
    skype::SkypeEventSink sink({"fuzz", engine, std::make_shared<skype::ISkype>(handler)}, settings());
    handler->setEventTarget(&sink);

    sink.onAttachmentStatus(skype::AttachStatus::Success);
    for (const auto& line : notifications) {
        handler->onSkypeMessage(line);
        sink.onReply(std::make_shared<skype::ICommand>(line, std::string()));
    }
    sink.onUninitialize();
    handler->close();
    return 0;
}
