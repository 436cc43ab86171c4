#include "sim/SimConnection.h"

#include "runtime/pruntime_error.h"

#include "tests/support/DBusSession.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {
namespace {

using testing::ElementsAre;

// Two clients talk to each other here: both ends export CopyData, so no program is needed.
class Peer : public SimConnection::Listener {
public:
    void onDiscover(const std::string&) override {}
    uint32_t onText(const std::string& program, const std::string& text) override {
        {
            std::lock_guard lock(lock_);
            texts_.push_back(program + " " + text);
        }
        return answer ? answer(text) : 1;
    }

    [[nodiscard]] std::vector<std::string> texts() const {
        std::lock_guard lock(lock_);
        return texts_;
    }

    // Decides the verdict on the connection's thread; 1 when unset.
    std::function<uint32_t(const std::string&)> answer;

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;

public:
    // Last: it calls into the members above as soon as it exists.
    SimConnection connection{*this};
};

class SimConnectionTest : public testing::Test {
protected:
    testing_support::DBusSession bus;
    Peer caller;
    Peer callee;
};

TEST_F(SimConnectionTest, TextArrivesUpToTheFirstZeroWithTheSenderAndTheVerdictReturns) {
    const struct {
        std::string sent;
        uint32_t verdict;
        std::string received;
    } rows[] = {
        {"CHATMESSAGE 5 STATUS RECEIVED", 1, "CHATMESSAGE 5 STATUS RECEIVED"},
        {"ignored line", 0, "ignored line"},
        {std::string("cut\0here", 8), 1, "cut"},
        {"", 1, ""},
        {"caf\xc3\xa9 \xe2\x82\xac", 1, "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.received);
        callee.answer = [&](const std::string&) { return row.verdict; };

        EXPECT_EQ(caller.connection.sendText(callee.connection.windowHandle(), row.sent), row.verdict);

        EXPECT_EQ(callee.texts().back(), caller.connection.windowHandle() + " " + row.received);
    }
    EXPECT_NE(caller.connection.windowHandle(), callee.connection.windowHandle());
}

TEST_F(SimConnectionTest, ListenerMayCallBackFromTheConnectionThread) {
    callee.answer = [&](const std::string& text) {
        return callee.connection.sendText(caller.connection.windowHandle(), "echo " + text);
    };

    EXPECT_EQ(caller.connection.sendText(callee.connection.windowHandle(), "ping"), 1u);

    EXPECT_THAT(caller.texts(), ElementsAre(callee.connection.windowHandle() + " echo ping"));
}

TEST_F(SimConnectionTest, ListenerFailureAnswersZeroAndTheConnectionGoesOn) {
    callee.answer = [](const std::string& text) -> uint32_t {
        if (text == "boom")
            throw runtime::pruntime_error("listener failed");
        return 1;
    };

    EXPECT_EQ(caller.connection.sendText(callee.connection.windowHandle(), "boom"), 0u);
    EXPECT_EQ(caller.connection.sendText(callee.connection.windowHandle(), "next"), 1u);
}

TEST_F(SimConnectionTest, CallsThatReachNoProgramReturnZero) {
    auto gone = std::make_unique<Peer>();
    const std::string goneWindow = gone->connection.windowHandle();
    gone.reset();

    EXPECT_EQ(caller.connection.sendText(goneWindow, "hello"), 0u);
    EXPECT_EQ(caller.connection.attach(goneWindow, 0), 0u);
    // Another client exports no attach method.
    EXPECT_EQ(caller.connection.attach(callee.connection.windowHandle(), 0), 0u);
    EXPECT_EQ(caller.connection.sendText("not a bus name", "hello"), 0u);
}

} // namespace
} // namespace sim
