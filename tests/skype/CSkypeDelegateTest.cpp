#include "skype/CSkypeDelegate.h"

#include "runtime/file_tracer.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "sim/SimConnection.h"
#include "tests/skype/RecordingOwner.h"

#include "tests/support/DBusSession.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace skype {
namespace {

using skype_testing::RecordingOwner;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;
using testing_support::waitFor;

constexpr uint32_t apiAvailable = 0x8001;

// Every log line written while it lives, as text.
class LogCapture {
public:
    LogCapture() {
        runtime::log_facade::instance().bind(
            [this](runtime::log_level, const char* format, va_list args) {
                char line[1024];
                std::vsnprintf(line, sizeof line, format, args);
                std::lock_guard lock(lock_);
                lines_.emplace_back(line);
            },
            [](const std::string&) {}, [] {});
    }
    ~LogCapture() { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::lock_guard lock(lock_);
        return lines_;
    }
    [[nodiscard]] bool contains(const std::string& line) const {
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Points the session-bus address elsewhere for the length of a scope.
class ScopedBusAddress {
public:
    explicit ScopedBusAddress(const std::string& address) {
        if (const char* previous = std::getenv(variable))
            previous_ = previous;
        ::setenv(variable, address.c_str(), 1);
    }
    ~ScopedBusAddress() {
        if (previous_)
            ::setenv(variable, previous_->c_str(), 1);
        else
            ::unsetenv(variable);
    }
    ScopedBusAddress(const ScopedBusAddress&) = delete;
    ScopedBusAddress& operator=(const ScopedBusAddress&) = delete;

private:
    static constexpr const char* variable = "DBUS_SESSION_BUS_ADDRESS";
    std::optional<std::string> previous_;
};

// A simulated client whose listener writes down discovers and lines and answers every line with 1.
class Client : public sim::SimConnection::Listener {
public:
    void onDiscover(const std::string& program) override {
        std::lock_guard lock(lock_);
        discoveredBy_.push_back(program);
    }
    uint32_t onText(const std::string& program, const std::string& text) override {
        if (beforeAnswer)
            beforeAnswer();
        std::lock_guard lock(lock_);
        texts_.push_back(program + " " + text);
        return 1;
    }

    [[nodiscard]] std::vector<std::string> discoveredBy() const {
        std::lock_guard lock(lock_);
        return discoveredBy_;
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::lock_guard lock(lock_);
        return texts_;
    }
    [[nodiscard]] std::string window() const { return connection.windowHandle(); }

    // Runs on the client's thread before each line is answered.
    std::function<void()> beforeAnswer;

private:
    mutable std::mutex lock_;
    std::vector<std::string> discoveredBy_;
    std::vector<std::string> texts_;

public:
    // Last: it calls into the members above as soon as it exists.
    sim::SimConnection connection{*this};
};

class CSkypeDelegateTest : public testing::Test {
protected:
    [[nodiscard]] std::unique_ptr<Client> attachedClient() {
        auto client = std::make_unique<Client>();
        EXPECT_EQ(client->connection.attach(program, 0), 1u);
        return client;
    }
    [[nodiscard]] std::string statusOf(const Client& client, AttachStatus status) const {
        return client.window() + " status " + std::to_string(static_cast<int>(status));
    }
    [[nodiscard]] std::string textOf(const Client& client, const std::string& text) const {
        return client.window() + " text " + text;
    }

    testing_support::DBusSession bus;
    LogCapture log;
    RecordingOwner owner;
    CSkypeDelegate delegate{owner};
    const std::string program = delegate.ownWindow();
};

TEST_F(CSkypeDelegateTest, TwoClientsAnsweringOneDiscoverBothAttachWithTheirOwnHandles) {
    Client first;
    Client second;
    delegate.Connect();
    ASSERT_TRUE(waitFor([&] { return !first.discoveredBy().empty() && !second.discoveredBy().empty(); }));
    EXPECT_THAT(first.discoveredBy(), ElementsAre(program));
    EXPECT_THAT(second.discoveredBy(), ElementsAre(program));

    EXPECT_EQ(first.connection.attach(program, 1), 1u);
    EXPECT_EQ(second.connection.attach(program, 0), 1u);
    EXPECT_EQ(first.connection.attach(program, 0), 1u);
    EXPECT_EQ(first.connection.sendText(program, "USER alice"), 1u);
    EXPECT_EQ(second.connection.sendText(program, "USER bob"), 1u);

    EXPECT_NE(first.window(), second.window());
    EXPECT_THAT(owner.arrivals(),
                ElementsAre(statusOf(first, AttachStatus::PendingAuthorization),
                            statusOf(second, AttachStatus::Success), statusOf(first, AttachStatus::Success),
                            textOf(first, "USER alice"), textOf(second, "USER bob")));
}

TEST_F(CSkypeDelegateTest, LinesFlowInBothDirectionsInOrder) {
    auto client = attachedClient();
    std::vector<std::string> sent;
    std::vector<std::string> received;
    for (int n = 0; n < 50; ++n) {
        const std::string command = "#" + std::to_string(n) + " GET CHAT x TOPIC";
        EXPECT_TRUE(delegate.SendCommand(client->window(), command));
        sent.push_back(program + " " + command);
        const std::string notification = "CHATMESSAGE " + std::to_string(n) + " STATUS RECEIVED";
        EXPECT_EQ(client->connection.sendText(program, notification), 1u);
        received.push_back(textOf(*client, notification));
    }

    EXPECT_EQ(client->texts(), sent);
    auto arrivals = owner.arrivals();
    arrivals.erase(arrivals.begin()); // the attach
    EXPECT_EQ(arrivals, received);
}

TEST_F(CSkypeDelegateTest, TextFromAWindowThatNeverAttachedReturnsZeroAndReachesNobody) {
    const struct {
        const char* name;
        std::vector<uint32_t> attachValues;
    } rows[] = {
        {"never spoke", {}},         {"pending authorisation only", {1}},
        {"refused", {1, 2}},         {"announced itself only", {apiAvailable}},
        {"unknown value", {0x8002}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Client stranger;
        for (const uint32_t value : row.attachValues)
            EXPECT_EQ(stranger.connection.attach(program, value), 1u);
        const size_t before = owner.count();

        EXPECT_EQ(stranger.connection.sendText(program, "CHATMESSAGE 1 STATUS RECEIVED"), 0u);
        EXPECT_EQ(owner.count(), before);
    }
}

TEST_F(CSkypeDelegateTest, LoggedOutFromAnAttachedWindowIsStatusThreeOtherLinesAreText) {
    const struct {
        std::string line;
        std::string arrival; // "" for the logged-out status
    } rows[] = {
        {"CONNSTATUS LOGGEDOUT", ""},
        {std::string("CONNSTATUS LOGGEDOUT\0trailing bytes after the zero", 50), ""},
        {"CONNSTATUS ONLINE", "CONNSTATUS ONLINE"},
        {"CONNSTATUS LOGGEDOUT ", "CONNSTATUS LOGGEDOUT "},
        {"connstatus loggedout", "connstatus loggedout"},
        {"#3 CONNSTATUS LOGGEDOUT", "#3 CONNSTATUS LOGGEDOUT"},
    };
    auto client = attachedClient();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const size_t before = owner.count();

        EXPECT_EQ(client->connection.sendText(program, row.line), 1u);

        const auto arrivals = owner.arrivals();
        ASSERT_EQ(arrivals.size(), before + 1);
        EXPECT_EQ(arrivals.back(), row.arrival.empty() ? statusOf(*client, AttachStatus::NotAvailable)
                                                       : textOf(*client, row.arrival));
    }
}

TEST_F(CSkypeDelegateTest, AttachValuesMapToStatusesAndUnknownOnesAreSwallowed) {
    const struct {
        uint32_t value;
        std::optional<AttachStatus> reported;
        bool attaches;
    } rows[] = {
        {0, AttachStatus::Success, true},
        {1, AttachStatus::PendingAuthorization, false},
        {2, AttachStatus::Refused, false},
        {3, AttachStatus::NotAvailable, false},
        {apiAvailable, AttachStatus::ApiAvailable, false},
        {4, std::nullopt, false},
        {0x8002, std::nullopt, false},
        {0xffffffff, std::nullopt, false},
    };
    // Only the row's own client counts: an attached client of an earlier row is reported gone when it
    // leaves the bus, at a moment of the bus's choosing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        Client client;

        EXPECT_EQ(client.connection.attach(program, row.value), 1u);

        std::vector<std::string> fromClient;
        for (auto& arrival : owner.arrivals())
            if (arrival.starts_with(client.window() + " "))
                fromClient.push_back(std::move(arrival));
        if (row.reported)
            EXPECT_THAT(fromClient, ElementsAre(statusOf(client, *row.reported)));
        else
            EXPECT_THAT(fromClient, testing::IsEmpty());
        EXPECT_EQ(client.connection.sendText(program, "PING"), row.attaches ? 1u : 0u);
    }
}

TEST_F(CSkypeDelegateTest, OnlyTheApiAvailableBroadcastCountsAndReachesTheOwnerAsStatusFour) {
    Client client;
    for (const uint32_t value : {0u, 1u, 2u, 3u, 0x8002u})
        client.connection.broadcastAttach(value);
    client.connection.broadcastAttach(apiAvailable);

    // Signals from one sender arrive in order, so the last one reported means the others were seen.
    ASSERT_TRUE(waitFor([&] { return owner.count() == 1; }));
    EXPECT_THAT(owner.arrivals(), ElementsAre(statusOf(client, AttachStatus::ApiAvailable)));
    EXPECT_EQ(client.connection.sendText(program, "CHATMESSAGE 1 STATUS RECEIVED"), 0u)
        << "a broadcast success attaches nobody";
}

TEST_F(CSkypeDelegateTest, EmptyTextIsNotSent) {
    auto client = attachedClient();

    EXPECT_FALSE(delegate.SendCommand(client->window(), ""));
    EXPECT_TRUE(delegate.SendCommand(client->window(), "PING"));

    EXPECT_THAT(client->texts(), ElementsAre(program + " PING"));
}

TEST_F(CSkypeDelegateTest, OwnerMaySendFromTheDelegateThreadWhileHandlingAnAttach) {
    Client client;
    std::atomic<bool> sent = false;
    owner.onStatus = [&](const std::string& window, AttachStatus status) {
        if (status == AttachStatus::Success)
            sent = delegate.SendCommand(window, "PROTOCOL 7");
    };

    EXPECT_EQ(client.connection.attach(program, 0), 1u);

    EXPECT_TRUE(sent);
    EXPECT_THAT(client.texts(), ElementsAre(program + " PROTOCOL 7"));
}

TEST_F(CSkypeDelegateTest, AfterDisconnectNothingIsPumpedAndNothingSent) {
    auto client = attachedClient();
    const size_t before = owner.count();

    delegate.Disconnect();

    ASSERT_TRUE(waitFor([&] { return delegate.ownWindow().empty(); }));
    EXPECT_EQ(client->connection.sendText(program, "CHATMESSAGE 9 STATUS RECEIVED"), 0u);
    EXPECT_EQ(client->connection.attach(program, 0), 0u);
    EXPECT_FALSE(delegate.SendCommand(client->window(), "PING"));
    EXPECT_EQ(owner.count(), before);
    EXPECT_TRUE(client->texts().empty());
}

TEST_F(CSkypeDelegateTest, DisconnectEndsASendStillWaitingForItsAnswer) {
    auto client = attachedClient();
    std::latch arrived(1);
    std::latch release(1);
    client->beforeAnswer = [&] {
        arrived.count_down();
        release.wait();
    };
    auto sent =
        std::async(std::launch::async, [&] { return delegate.SendCommand(client->window(), "GET CALL 1"); });
    arrived.wait();

    delegate.Disconnect();

    EXPECT_FALSE(sent.get());
    release.count_down();
}

TEST_F(CSkypeDelegateTest, AClientCallingInBeforeItAnswersIsServedAndHeardFirst) {
    // While the sender waits for its answer, the client's own line must still be taken in and answered,
    // or neither side ever answers.
    auto client = attachedClient();
    std::vector<uint32_t> calledIn;
    client->beforeAnswer = [&] {
        if (calledIn.empty())
            calledIn.push_back(client->connection.sendText(program, "CHATMESSAGE 7 STATUS RECEIVED"));
    };

    EXPECT_TRUE(delegate.SendCommand(client->window(), "#1 GET CHATMESSAGE 7 BODY"));

    EXPECT_THAT(calledIn, ElementsAre(1u));
    EXPECT_EQ(owner.arrivals().back(), textOf(*client, "CHATMESSAGE 7 STATUS RECEIVED"));
    EXPECT_THAT(client->texts(), ElementsAre(program + " #1 GET CHATMESSAGE 7 BODY"));
}

// The engine's handlers may wait for another thread that uses the bus: cancelling the re-attach timer
// waits for a callback already broadcasting the discover message. A line reaches its handler outside the
// bus library's dispatch, which holds the bus.
TEST_F(CSkypeDelegateTest, AnOwnerHearingALineMayWaitForAnotherThreadThatUsesTheBus) {
    auto client = attachedClient();
    std::atomic<int> broadcast = -1;
    owner.onText = [&](const std::string&, const std::string& text) {
        if (text != "CHAT 1 OPENED")
            return;
        auto other = std::async(std::launch::async, [&] { delegate.Connect(); });
        broadcast = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };

    EXPECT_EQ(client->connection.sendText(program, "CHAT 1 OPENED"), 1u);
    EXPECT_EQ(broadcast, 1);
}

TEST_F(CSkypeDelegateTest, SendingToAClientThatDisappearedFails) {
    auto client = attachedClient();
    const std::string window = client->window();

    client.reset();

    EXPECT_FALSE(delegate.SendCommand(window, "PING"));
    EXPECT_FALSE(delegate.SendCommand("not a bus name", "PING"));
}

// The bus daemon's own count of the match rules a connection holds.
uint32_t matchRulesOf(const std::string& connectionName) {
    auto bus = sdbus::createSessionBusConnection();
    auto daemon = sdbus::createProxy(*bus, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::map<std::string, sdbus::Variant> stats;
    daemon->callMethod("GetConnectionStats")
        .onInterface("org.freedesktop.DBus.Debug.Stats")
        .withArguments(connectionName)
        .storeResultsTo(stats);
    return stats.at("MatchRules").get<uint32_t>();
}

TEST_F(CSkypeDelegateTest, ClientsThatComeAndGoLeaveNoWatchBehind) {
    const uint32_t before = matchRulesOf(program);
    for (int round = 0; round < 5; ++round) {
        auto client = attachedClient();
        const std::string gone = statusOf(*client, AttachStatus::NotAvailable);
        EXPECT_EQ(matchRulesOf(program), before + 1) << "watched while attached";
        client.reset();
        ASSERT_TRUE(waitFor([&] {
            const auto arrivals = owner.arrivals();
            return std::find(arrivals.begin(), arrivals.end(), gone) != arrivals.end();
        }));
    }
    EXPECT_EQ(matchRulesOf(program), before);
}

TEST_F(CSkypeDelegateTest, OwnerFailureIsLoggedAnsweredWithAnErrorAndTheNextLineStillArrives) {
    auto client = attachedClient();

    EXPECT_EQ(client->connection.sendText(program, owner.failingText), 0u);
    EXPECT_EQ(client->connection.sendText(program, "PING"), 1u);

    EXPECT_TRUE(log.contains("CSkypeDelegate::onCopyData() exception: owner failed"));
    EXPECT_EQ(owner.arrivals().back(), textOf(*client, "PING"));
}

TEST_F(CSkypeDelegateTest, SendersOnSeveralThreadsAndAFloodingClientNeitherDeadlockNorLoseOrReorderLines) {
    constexpr int senders = 4;
    constexpr int linesPerSender = 200;
    constexpr int notifications = 800;
    auto client = attachedClient();
    const size_t before = owner.count();
    std::atomic<int> failures = 0;
    std::atomic<int> finished = 0;
    std::latch start(senders + 1);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int n = 0; n < notifications; ++n)
            if (client->connection.sendText(program,
                                            "CHATMESSAGE " + std::to_string(n) + " STATUS RECEIVED") != 1)
                ++failures;
        ++finished;
    });
    for (int sender = 0; sender < senders; ++sender)
        threads.emplace_back([&, sender] {
            start.arrive_and_wait();
            for (int n = 0; n < linesPerSender; ++n)
                if (!delegate.SendCommand(client->window(),
                                          runtime::formatText("#%d-%d GET CALL 1", sender, n)))
                    ++failures;
            ++finished;
        });

    // A deadlock ends the test process here: joinable threads cannot be left behind.
    ASSERT_TRUE(waitFor([&] { return finished == senders + 1; }, std::chrono::seconds(120)));
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(failures.load(), 0);
    const auto received = client->texts();
    ASSERT_EQ(received.size(), size_t{senders * linesPerSender});
    for (int sender = 0; sender < senders; ++sender) {
        const std::string prefix = runtime::formatText("%s #%d-", program.c_str(), sender);
        std::vector<std::string> ofSender;
        for (const auto& line : received)
            if (line.starts_with(prefix))
                ofSender.push_back(line);
        std::vector<std::string> expected;
        for (int n = 0; n < linesPerSender; ++n)
            expected.push_back(prefix + std::to_string(n) + " GET CALL 1");
        EXPECT_EQ(ofSender, expected) << "sender " << sender;
    }
    auto arrivals = owner.arrivals();
    arrivals.erase(arrivals.begin(), arrivals.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(arrivals.size(), size_t{notifications});
    for (int n = 0; n < notifications; ++n)
        EXPECT_EQ(arrivals[n], textOf(*client, "CHATMESSAGE " + std::to_string(n) + " STATUS RECEIVED"));
}

TEST_F(CSkypeDelegateTest, LogsItsLifeCycle) {
    delegate.Connect();
    delegate.Disconnect();

    ASSERT_TRUE(waitFor([&] { return log.contains("CSkypeDelegate::run() exit"); }));
    // The loop may start before or after the calls came in; it ends only after Disconnect.
    const auto lines = log.lines();
    EXPECT_THAT(lines, UnorderedElementsAre("CSkypeDelegate::run() enter", "CSkypeDelegate::Connect()",
                                            "CSkypeDelegate::Disconnect()", "CSkypeDelegate::run() exit"));
    EXPECT_EQ(lines.back(), "CSkypeDelegate::run() exit");
}

TEST(CSkypeDelegateWithoutBus, FailedStartIsLoggedAndLeavesADelegateThatSendsNothing) {
    testing_support::temp_dir folder;
    const ScopedBusAddress nowhere("unix:path=" + (folder / "no-bus").string());
    LogCapture log;
    RecordingOwner owner;
    {
        CSkypeDelegate delegate(owner);

        EXPECT_TRUE(delegate.ownWindow().empty());
        EXPECT_FALSE(delegate.SendCommand(":1.1", "PING"));
        delegate.Connect();
    }

    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.front(), HasSubstr("CSkypeDelegate::onInitialize() exception: "));
    EXPECT_FALSE(log.contains("CSkypeDelegate::run() enter"));
    EXPECT_EQ(owner.count(), 0u);
}

} // namespace
} // namespace skype
