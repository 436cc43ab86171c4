#pragma once

#include "core/Server.h"
#include "runtime/time.h"
#include "tests/core/Journal.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace core_testing {

// How the test server answers a login.
enum class LoginAnswer { Ack, Nac, Silent };

// A storage server that answers from its own worker thread, as the mailbox worker does. It notes every
// request in the journal and each acknowledgement as it sends it. With holding on, acknowledgements wait
// until the test releases them, so a test can see what the core does while they are outstanding.
class AckingServer : public core::Server {
    using Job = std::function<void()>;

public:
    AckingServer(Journal& journal, bool holding, LoginAnswer answer, std::string nacText = {})
        : journal_(journal), holding_(holding), answer_(answer), nacText_(std::move(nacText)),
          worker_([this] { work(); }) {}

    ~AckingServer() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void login(const core::LoginData&, bool) override {
        journal_.add("login");
        if (answer_ == LoginAnswer::Ack)
            schedule([this] { notifyLoginAck(); });
        else if (answer_ == LoginAnswer::Nac)
            schedule([this] { notifyLoginNac(nacText_); });
    }
    void logout() override { journal_.add("logout"); }
    void saveMessage(const core::MessagePtr& message, bool) override {
        request("save message " + text(message->time) + " '" + message->text + "'",
                {acknowledgement(message)});
    }
    void saveMessages(const core::MessageList& messages, bool) override {
        std::vector<Job> acks;
        for (const core::MessagePtr& message : messages)
            acks.push_back(acknowledgement(message));
        request("save messages " + std::to_string(messages.size()), std::move(acks));
    }
    void saveChat(const core::ChatPtr& chat, bool force) override {
        request("save chat " + text(chat->timestamp()) + (force ? " force" : ""), {acknowledgement(chat)});
    }
    void saveChats(const core::ChatList& chats) override {
        std::vector<Job> acks;
        for (const core::ChatPtr& chat : chats)
            acks.push_back(acknowledgement(chat));
        request("save chats " + std::to_string(chats.size()), std::move(acks));
    }
    void saveRecording(const core::CallRecordPtr& call) override {
        request("save recording " + text(call->startTime), {acknowledgement(call)});
    }
    void flush() override {}
    void backSync(int32_t networkKey, const runtime::time& time, const core::Contact&) override {
        journal_.add("back sync " + std::to_string(networkKey) + " " + text(time));
    }
    std::vector<std::string> getLabels() override { return {}; }

    // Sends the first `count` held acknowledgements.
    void release(size_t count) {
        {
            std::lock_guard lock(mutex_);
            for (; count > 0 && !held_.empty(); --count) {
                ready_.push_back(std::move(held_.front()));
                held_.pop_front();
            }
        }
        wake_.notify_all();
    }
    void releaseAll() { release(static_cast<size_t>(-1)); }
    void setHolding(bool holding) {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    // The connection breaks: held acknowledgements are lost.
    void disconnect(const std::string& reason) {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        schedule([this, reason] { notifyDisconnect(reason); });
    }
    void acknowledgeLogin() {
        schedule([this] { notifyLoginAck(); });
    }

    [[nodiscard]] static std::string text(const runtime::time& time) {
        return time.format(runtime::time::standardForm);
    }

private:
    Job acknowledgement(const core::MessagePtr& message) {
        return [this, message] {
            journal_.add("ack message " + text(message->time));
            notifySaveMessageAck(message);
        };
    }
    Job acknowledgement(const core::ChatPtr& chat) {
        return [this, chat] {
            journal_.add("ack chat " + text(chat->timestamp()));
            notifySaveChatAck(chat);
        };
    }
    Job acknowledgement(const core::CallRecordPtr& call) {
        return [this, call] {
            journal_.add("ack call " + text(call->startTime));
            notifySaveCallAck(call);
        };
    }

    // Notes the request and queues its acknowledgements in one step, so that a test that sees the request
    // finds all of them held.
    void request(std::string entry, std::vector<Job> acks) {
        {
            std::lock_guard lock(mutex_);
            journal_.add(std::move(entry));
            for (Job& ack : acks)
                (holding_ ? held_ : ready_).push_back(std::move(ack));
        }
        wake_.notify_all();
    }

    void schedule(Job job) {
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
            if (stopping_)
                return;
            auto job = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    Journal& journal_;
    bool holding_;
    LoginAnswer answer_;
    std::string nacText_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> ready_;
    std::deque<Job> held_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace core_testing
