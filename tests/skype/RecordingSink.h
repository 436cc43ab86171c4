#pragma once

#include "skype/ICommand.h"
#include "skype/IPluginMenuItem.h"
#include "skype/ISkype.h"
#include "skype/ISkype4COMEvents.h"
#include "skype/ISkypeEventsImpl.h"
#include "skype/IUser.h"
#include "skype/SkypeEventSinkFactory.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skype_testing {

// What one sink was told, readable after the sink is gone.
struct SinkRecord {
    std::string window;
    std::atomic<bool> uninitialized = false;

    mutable std::mutex lock;
    std::vector<int> statuses;
    std::vector<std::string> lines;  // "<line> | <command line>"
    std::vector<std::string> clicks; // "<item> <user>[,<user>...] <context> <context id>"
    std::vector<std::shared_ptr<skype::IUser>> clickedUsers;
    std::vector<std::string> errors;

    template <class Field> [[nodiscard]] Field copy(const Field& field) const {
        std::lock_guard guard(lock);
        return field;
    }
};

// The smallest real notification sink: it writes down what it is told and, like the program's sink, reads
// the Skype ID on a successful attach (a request from the feedback thread) and reports the connection.
class RecordingSink : public skype::ISkype4COMEvents {
public:
    RecordingSink(const skype::SkypeEventSinkContext& context, std::shared_ptr<SinkRecord> record,
                  bool readsSkypeId)
        : engine_(context.engine), skype_(context.skype), record_(std::move(record)),
          readsSkypeId_(readsSkypeId) {
        record_->window = context.window;
    }

    void onAttachmentStatus(skype::AttachStatus status) override {
        {
            std::lock_guard guard(record_->lock);
            record_->statuses.push_back(static_cast<int>(status));
        }
        if (status != skype::AttachStatus::Success || !readsSkypeId_)
            return;
        try {
            engine_.onConnected(record_->window, skype_->currentUserHandle());
        } catch (const std::exception& error) {
            std::lock_guard guard(record_->lock);
            record_->errors.emplace_back(error.what());
        }
    }
    void onReply(const std::shared_ptr<skype::ICommand>& command) override {
        std::lock_guard guard(record_->lock);
        record_->lines.push_back(command->line() + " | " + command->commandLine());
    }
    void onMenuItemClicked(const std::shared_ptr<skype::IPluginMenuItem>& item,
                           const skype::CCollection<skype::IUser>& users, skype::MenuContext context,
                           const std::string& contextId) override {
        std::lock_guard guard(record_->lock);
        std::string user = users.count() > 0 ? "" : "-";
        for (const auto& clicked : users)
            user += (user.empty() ? "" : ",") + clicked->handle();
        record_->clicks.push_back(item->id() + " " + user + " " + std::to_string(static_cast<int>(context)) +
                                  " " + contextId);
        for (const auto& clicked : users)
            record_->clickedUsers.push_back(clicked);
    }
    void onUninitialize() override { record_->uninitialized = true; }

    [[nodiscard]] const SinkRecord& record() const { return *record_; }

private:
    skype::ISkypeEventsImpl& engine_;
    std::shared_ptr<skype::ISkype> skype_;
    std::shared_ptr<SinkRecord> record_;
    bool readsSkypeId_;
};

// The sink factory handed to the engine; keeps the record of every sink it made, in order.
class RecordingSinks {
public:
    explicit RecordingSinks(bool readSkypeId = true) : readSkypeId_(readSkypeId) {}

    [[nodiscard]] skype::SkypeEventSinkFactory factory() {
        return [this](const skype::SkypeEventSinkContext& context) {
            auto record = std::make_shared<SinkRecord>();
            {
                std::lock_guard guard(lock_);
                records_.push_back(record);
            }
            return std::make_unique<RecordingSink>(context, std::move(record), readSkypeId_);
        };
    }

    [[nodiscard]] std::vector<std::shared_ptr<SinkRecord>> records() const {
        std::lock_guard guard(lock_);
        return records_;
    }
    [[nodiscard]] std::size_t count() const { return records().size(); }
    [[nodiscard]] std::shared_ptr<SinkRecord> first() const { return records().at(0); }

private:
    const bool readSkypeId_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<SinkRecord>> records_;
};

} // namespace skype_testing
