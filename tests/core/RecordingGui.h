#pragma once

#include "core/Gui.h"
#include "runtime/time.h"
#include "tests/core/Journal.h"

#include <string>

namespace core_testing {

// A Gui that notes what it is shown.
class RecordingGui : public core::Gui {
public:
    explicit RecordingGui(Journal& journal) : journal_(journal) {}

    void showProgress(int32_t percent) override { journal_.add("progress " + std::to_string(percent)); }
    void onMessageSaved(const core::MessagePtr& message) override {
        journal_.add("message saved " + message->time.format(runtime::time::standardForm));
    }
    void loginFailed(const std::string& error) override { journal_.add("login failed: " + error); }
    void loginSucceed() override { journal_.add("login succeeded"); }
    void refresh() override { journal_.add("refresh"); }

private:
    Journal& journal_;
};

} // namespace core_testing
