#include "skype/CSkypeApiDelegate.h"

#include "sim/SkypeApiConnection.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/skype/RecordingOwner.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace skype {
namespace {

using namespace std::chrono_literals;
using skype_testing::RecordingOwner;
using testing::ElementsAre;
using testing_support::waitFor;

// A Skype on its own transport whose answers the test scripts: NAME takes the next of its name answers
// (the last one repeating), every other line the answer of `onLine` (default: no reply line at all).
class ScriptedSkype : public sim::SkypeApiConnection::Listener {
public:
    explicit ScriptedSkype(std::vector<std::string> nameAnswers = {"OK"})
        : nameAnswers_(std::move(nameAnswers)) {}

    sim::SkypeApiConnection::Answer onInvoke(const std::string& program, const std::string& line) override {
        std::lock_guard lock(lock_);
        lines_.push_back(line);
        program_ = program;
        if (line.starts_with("NAME ")) {
            if (silentNames)
                return {{}, {}, true};
            return {nameAnswers_[std::min(names_++, nameAnswers_.size() - 1)], {}};
        }
        return onLine ? onLine(line) : sim::SkypeApiConnection::Answer{};
    }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::lock_guard lock(lock_);
        return lines_;
    }
    [[nodiscard]] long names() const {
        const auto all = lines();
        return std::count_if(all.begin(), all.end(),
                             [](const auto& line) { return line.starts_with("NAME "); });
    }
    [[nodiscard]] std::string window() const { return connection->windowHandle(); }
    // Calls the program's Notify, as Skype does for notifications and late replies.
    uint32_t notify(const std::string& line) { return connection->notify(program(), line); }
    [[nodiscard]] std::string program() const {
        std::lock_guard lock(lock_);
        return program_;
    }

    std::function<sim::SkypeApiConnection::Answer(const std::string&)> onLine;
    bool silentNames = false;

private:
    mutable std::mutex lock_;
    std::vector<std::string> nameAnswers_;
    std::size_t names_ = 0;
    std::vector<std::string> lines_;
    std::string program_;

public:
    // Last: it calls into the members above as soon as it exists.
    std::unique_ptr<sim::SkypeApiConnection> connection = std::make_unique<sim::SkypeApiConnection>(*this);
};

ApiTransportTimings quickTimings() {
    ApiTransportTimings timings;
    timings.invokeTimeout = 300ms;
    timings.nameTimeout = 300ms;
    timings.retryMs = 50;
    return timings;
}

class CSkypeApiDelegateTest : public testing::Test {
protected:
    [[nodiscard]] std::string statusOf(const std::string& window, AttachStatus status) const {
        return window + " status " + std::to_string(static_cast<int>(status));
    }
    [[nodiscard]] std::string textOf(const std::string& window, const std::string& text) const {
        return window + " text " + text;
    }
    [[nodiscard]] bool arrived(const std::string& arrival) const {
        return waitFor([&] { return owner.count(arrival) > 0; });
    }
    // Connects and waits until the Skype accepted the program.
    void attach(const ScriptedSkype& skype) {
        const std::string accepted = statusOf(skype.window(), AttachStatus::Success);
        const long before = owner.count(accepted);
        delegate.Connect();
        ASSERT_TRUE(waitFor([&] { return owner.count(accepted) > before; }));
    }

    testing_support::DBusSession bus;
    testing_support::CapturedLog log;
    RecordingOwner owner;
    CSkypeApiDelegate delegate{owner, quickTimings()};
    const std::string program = delegate.ownWindow();
};

TEST_F(CSkypeApiDelegateTest, ReachesOnlyTheSkypeItTalksTo) {
    EXPECT_FALSE(delegate.reaches(""));
    auto skype = std::make_unique<ScriptedSkype>();
    const std::string window = skype->window();
    EXPECT_FALSE(delegate.reaches(window)) << "not before it is asked";

    attach(*skype);
    EXPECT_TRUE(delegate.reaches(window));
    EXPECT_FALSE(delegate.reaches(program));
    skype.reset();

    ASSERT_TRUE(arrived(statusOf(window, AttachStatus::NotAvailable)));
    EXPECT_FALSE(delegate.reaches(window));
}

TEST_F(CSkypeApiDelegateTest, TheAnswerToNameDecidesTheAttachStatus) {
    const struct {
        const char* name;
        std::vector<std::string> answers;
        std::vector<AttachStatus> statuses;
        long names;
    } rows[] = {
        {"accepted", {"OK"}, {AttachStatus::PendingAuthorization, AttachStatus::Success}, 1},
        {"refused",
         {"ERROR 68 Access denied"},
         {AttachStatus::PendingAuthorization, AttachStatus::Refused},
         1},
        {"not ready, then accepted",
         {"CONNSTATUS OFFLINE", "CONNSTATUS OFFLINE", "OK"},
         {AttachStatus::PendingAuthorization, AttachStatus::PendingAuthorization,
          AttachStatus::PendingAuthorization, AttachStatus::Success},
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingOwner rowOwner;
        std::vector<std::string> expected;
        {
            ScriptedSkype skype(row.answers);
            CSkypeApiDelegate rowDelegate(rowOwner, quickTimings());
            for (const auto status : row.statuses)
                expected.push_back(statusOf(skype.window(), status));

            rowDelegate.Connect();

            ASSERT_TRUE(waitFor([&] { return rowOwner.arrivals().size() >= expected.size(); }));
            EXPECT_EQ(rowOwner.arrivals(), expected);
            EXPECT_EQ(skype.names(), row.names);
        }
    }
}

TEST_F(CSkypeApiDelegateTest, ARefusalIsLoggedWithSkypesAnswer) {
    ScriptedSkype skype({"ERROR 68 Access denied"});

    delegate.Connect();

    ASSERT_TRUE(arrived(statusOf(skype.window(), AttachStatus::Refused)));
    EXPECT_TRUE(
        log.contains("W CSkypeApiDelegate::onName() Skype refused the program: ERROR 68 Access denied"));
}

TEST_F(CSkypeApiDelegateTest, ASkypeThatKeepsSayingOfflineIsAskedAtTheRetryPeriodNotInATightLoop) {
    RecordingOwner slowOwner;
    ScriptedSkype skype({"CONNSTATUS OFFLINE"});
    auto timings = quickTimings();
    timings.retryMs = 400;
    CSkypeApiDelegate slow(slowOwner, timings);
    const auto start = std::chrono::steady_clock::now();

    slow.Connect();

    ASSERT_TRUE(waitFor([&] { return skype.names() >= 3; }));
    // Two retries, each about a period later (the timer pool ticks every 10 ms).
    EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);
    EXPECT_LE(skype.names(), 4);
    EXPECT_EQ(slowOwner.count(statusOf(skype.window(), AttachStatus::Success)), 0);
}

TEST_F(CSkypeApiDelegateTest, ASkypeThatNeverAnswersNameRunsIntoTheTimeOutAndIsAskedAgain) {
    ScriptedSkype skype;
    skype.silentNames = true;

    delegate.Connect();

    ASSERT_TRUE(waitFor([&] { return skype.names() >= 2; }));
    EXPECT_EQ(owner.count(statusOf(skype.window(), AttachStatus::Success)), 0);
}

TEST_F(CSkypeApiDelegateTest, ASilentSkypeFailsTheSendAtTheTimeOut) {
    ScriptedSkype skype;
    attach(skype);
    skype.onLine = [](const std::string&) { return sim::SkypeApiConnection::Answer{{}, {}, true}; };

    auto sent =
        std::async(std::launch::async, [&] { return delegate.SendCommand(skype.window(), "#1 GET CALL 1"); });

    ASSERT_EQ(sent.wait_for(10s), std::future_status::ready) << "the send must end at its time-out";
    EXPECT_FALSE(sent.get());
    bool posted = true;
    std::promise<void> verdict;
    delegate.PostCommand(skype.window(), "PROTOCOL 7", [&](bool handled) {
        posted = handled;
        verdict.set_value();
    });
    ASSERT_EQ(verdict.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(posted);
}

TEST_F(CSkypeApiDelegateTest, RepliesAreTakenOnceWhicheverRoadTheyTake) {
    ScriptedSkype skype;
    attach(skype);
    // Each command's answer: what Invoke returns, and what Notify brings afterwards.
    const struct {
        const char* name;
        std::string command;
        std::string returned;
        std::vector<std::string> notified;
        std::vector<std::string> taken;
    } rows[] = {
        {"returned", "#1 GET CALL 1 STATUS", "#1 CALL 1 STATUS RINGING", {}, {"#1 CALL 1 STATUS RINGING"}},
        {"notified later",
         "#2 GET CALL 2 STATUS",
         "",
         {"#2 CALL 2 STATUS RINGING"},
         {"#2 CALL 2 STATUS RINGING"}},
        {"both roads",
         "#3 GET CALL 3 STATUS",
         "#3 CALL 3 STATUS RINGING",
         {"#3 CALL 3 STATUS RINGING"},
         {"#3 CALL 3 STATUS RINGING"}},
        {"notified twice, then another line behind the id",
         "#4 GET CALL 4 STATUS",
         "",
         {"#4 CALL 4 STATUS A", "#4 CALL 4 STATUS A", "#4 CALL 4 STATUS B"},
         {"#4 CALL 4 STATUS A", "#4 CALL 4 STATUS B"}},
        {"returned value of another request", "#5 GET CALL 5 STATUS", "#55 CALL 5 STATUS RINGING", {}, {}},
        {"returned value without id", "PROTOCOL 7", "PROTOCOL 7", {}, {}},
        {"a notification behind an id nobody sent",
         "#6 GET CALL 6 STATUS",
         "",
         {"#99 CALL 6 STATUS ONHOLD", "#99 CALL 6 STATUS ONHOLD"},
         {"#99 CALL 6 STATUS ONHOLD", "#99 CALL 6 STATUS ONHOLD"}},
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        skype.onLine = [&](const std::string&) { return sim::SkypeApiConnection::Answer{row.returned, {}}; };
        const std::size_t before = owner.arrivals().size();
        const std::string marker = "MARKER " + std::to_string(++round);

        EXPECT_TRUE(delegate.SendCommand(skype.window(), row.command));
        for (const auto& line : row.notified)
            EXPECT_EQ(skype.notify(line), 1u);
        // The marker follows everything else on the same road, so once it arrived all of it was seen.
        EXPECT_EQ(skype.notify(marker), 1u);

        ASSERT_TRUE(arrived(textOf(skype.window(), marker)));
        auto arrivals = owner.arrivals();
        arrivals.erase(arrivals.begin(), arrivals.begin() + static_cast<std::ptrdiff_t>(before));
        std::vector<std::string> expected;
        for (const auto& line : row.taken)
            expected.push_back(textOf(skype.window(), line));
        expected.push_back(textOf(skype.window(), marker));
        EXPECT_EQ(arrivals, expected);
    }
}

TEST_F(CSkypeApiDelegateTest, ANotificationSkypeSendsBeforeItReturnsTheReplyIsServedAndHandedOverFirst) {
    ScriptedSkype skype;
    attach(skype);
    std::vector<uint32_t> notified;
    skype.onLine = [&](const std::string&) {
        // Called on Skype's thread while it holds its own lock: by the program's name, not skype.notify.
        notified.push_back(skype.connection->notify(program, "CALL 1 STATUS INPROGRESS"));
        return sim::SkypeApiConnection::Answer{"#1 CALL 1 STATUS INPROGRESS", {}};
    };
    const std::size_t before = owner.count();

    EXPECT_TRUE(delegate.SendCommand(skype.window(), "#1 GET CALL 1 STATUS"));

    EXPECT_THAT(notified, ElementsAre(1u));
    auto arrivals = owner.arrivals();
    arrivals.erase(arrivals.begin(), arrivals.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_THAT(arrivals, ElementsAre(textOf(skype.window(), "CALL 1 STATUS INPROGRESS"),
                                      textOf(skype.window(), "#1 CALL 1 STATUS INPROGRESS")))
        << "the reply is handed over before the send returns, after what came before it";
}

TEST_F(CSkypeApiDelegateTest, SkypeLeavingIsNotAvailableAndANewSkypeIsAvailable) {
    auto skype = std::make_unique<ScriptedSkype>();
    attach(*skype);
    const std::string first = skype->window();

    skype.reset();
    ASSERT_TRUE(arrived(statusOf(first, AttachStatus::NotAvailable)));
    ScriptedSkype second;

    ASSERT_TRUE(arrived(statusOf(second.window(), AttachStatus::ApiAvailable)));
    attach(second);
    EXPECT_EQ(second.notify("CHAT x OPENED"), 1u);
    EXPECT_TRUE(arrived(textOf(second.window(), "CHAT x OPENED")));
    EXPECT_EQ(owner.count(statusOf(first, AttachStatus::NotAvailable)), 1);
}

TEST_F(CSkypeApiDelegateTest, OnlyTheAttachedSkypeIsHeard) {
    ScriptedSkype skype;
    // Before NAME was answered the owner of the name is not heard either.
    EXPECT_EQ(skype.connection->notify(program, "CHAT early OPENED"), 1u);
    attach(skype);
    auto stranger = sdbus::createSessionBusConnection();
    auto toDelegate = sdbus::createProxy(*stranger, program, "/com/Skype/Client");

    toDelegate->callMethod("Notify")
        .onInterface("com.Skype.API.Client")
        .withArguments(std::string("CHAT forged OPENED"));
    EXPECT_EQ(skype.notify("CHAT real OPENED"), 1u);

    ASSERT_TRUE(arrived(textOf(skype.window(), "CHAT real OPENED")));
    EXPECT_THAT(owner.arrivals(), ElementsAre(statusOf(skype.window(), AttachStatus::ApiAvailable),
                                              statusOf(skype.window(), AttachStatus::PendingAuthorization),
                                              statusOf(skype.window(), AttachStatus::Success),
                                              textOf(skype.window(), "CHAT real OPENED")));
}

// Logged out, the Skype is not heard, and it is asked again until its user logged in and it accepts.
TEST_F(CSkypeApiDelegateTest, LoggedOutIsNotAvailableUntilSkypeAcceptsTheProgramAgain) {
    ScriptedSkype skype({"OK", "CONNSTATUS OFFLINE", "OK"});
    RecordingOwner loggedOutOwner;
    auto timings = quickTimings();
    timings.retryMs = 1000; // far longer than the line below takes
    CSkypeApiDelegate loggedOut(loggedOutOwner, timings);
    const std::string window = skype.window();
    loggedOut.Connect();
    ASSERT_TRUE(waitFor([&] { return loggedOutOwner.count(statusOf(window, AttachStatus::Success)) == 1; }));
    const std::string program = skype.program();

    EXPECT_EQ(skype.connection->notify(program, "CONNSTATUS LOGGEDOUT"), 1u);
    EXPECT_EQ(skype.connection->notify(program, "CHAT after OPENED"), 1u);

    ASSERT_TRUE(waitFor([&] { return loggedOutOwner.count(statusOf(window, AttachStatus::Success)) == 2; }));
    EXPECT_EQ(skype.names(), 3);
    EXPECT_EQ(skype.connection->notify(program, "CHAT again OPENED"), 1u);
    EXPECT_EQ(loggedOutOwner.count(textOf(window, "CHAT again OPENED")), 1);
    EXPECT_EQ(loggedOutOwner.count(statusOf(window, AttachStatus::NotAvailable)), 1);
    EXPECT_EQ(loggedOutOwner.count(textOf(window, "CHAT after OPENED")), 0);
}

TEST_F(CSkypeApiDelegateTest, DisconnectEndsASendStillWaitingForItsAnswer) {
    ScriptedSkype skype;
    attach(skype);
    std::promise<void> arrivedAtSkype;
    skype.onLine = [&](const std::string&) {
        arrivedAtSkype.set_value();
        return sim::SkypeApiConnection::Answer{{}, {}, true};
    };
    auto sent =
        std::async(std::launch::async, [&] { return delegate.SendCommand(skype.window(), "#1 GET CALL 1"); });
    arrivedAtSkype.get_future().wait();

    delegate.Disconnect();

    EXPECT_FALSE(sent.get());
    EXPECT_FALSE(delegate.SendCommand(skype.window(), "#2 GET CALL 1"));
    EXPECT_TRUE(waitFor([&] { return delegate.ownWindow().empty(); }));
}

TEST(SkypeApiImplOverSkypesOwnTransport, AttachesByNameAndAnswersRequests) {
    skype_testing::EngineWithClient client({}, true, sim::Transport::SkypeApi);

    EXPECT_EQ(client.root().currentUserHandle(), "me");
    EXPECT_EQ(client.root().currentUserFullName(), "Me Myself");
    const auto commands = client.commandsFrom(0);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_THAT(std::vector(commands.begin(), commands.begin() + 2), ElementsAre("NAME", "PROTOCOL 7"));
    client.skype.sendChatWindow("#me/$bob;1", true);
    const auto record = client.sinks.records().at(0);
    EXPECT_TRUE(waitFor([&] {
        const auto lines = record->copy(record->lines);
        return std::find(lines.begin(), lines.end(), "CHAT #me/$bob;1 OPENED | ") != lines.end();
    }));
}

TEST(SkypeApiImplOverSkypesOwnTransport, AReplyThatComesBothWaysReachesTheSinkOnce) {
    skype_testing::EngineWithClient client({}, true, sim::Transport::SkypeApi);
    client.skype.addFault({"GET USER bob FULLNAME", sim::FaultKind::Twice, {}, {}, 1});

    EXPECT_EQ(client.root().property("USER", "bob", "FULLNAME"), "Bob Builder");
    // The client's notifications leave in order, so this one comes after the reply's second copy.
    client.skype.sendChatWindow("#me/$bob;1", true);

    const auto record = client.sinks.records().at(0);
    const auto mentioning = [&](const std::string& text) {
        const auto lines = record->copy(record->lines);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const auto& line) { return line.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(waitFor([&] { return mentioning("CHAT #me/$bob;1 OPENED") == 1; }));
    EXPECT_EQ(mentioning("USER bob FULLNAME Bob Builder"), 1);
}

// A Skype for Linux started after the program is attached as it appears, while a client on the discover
// mapping is served beside it, each through its own transport.
TEST(SkypeApiImplOverSkypesOwnTransport, ALaterSkypeIsAttachedBesideAClientOnTheDiscoverMapping) {
    testing_support::DBusSession bus;
    skype_testing::RecordingEvents events;
    skype_testing::RecordingSinks sinks;
    SkypeApiImpl engine(events, sinks.factory());
    engine.createDelegate();
    sim::SkypeSimulator windows;
    windows.updateState(skype_testing::populateClient);
    engine.connect();
    ASSERT_TRUE(waitFor([&] { return engine.instances().size() == 1; }));

    sim::SkypeSimulator skypeForLinux(skype_testing::optionsOn(sim::Transport::SkypeApi));
    skypeForLinux.updateState([](sim::SkypeState& state) {
        state.addUser({"you", "You Yourself"});
        state.setCurrentUser("you");
    });

    ASSERT_TRUE(waitFor([&] { return engine.instances().size() == 2; }));
    std::vector<std::string> users;
    for (const auto& root : engine.instances())
        users.push_back(root->currentUserHandle());
    EXPECT_THAT(users, testing::UnorderedElementsAre("me", "you"));
    EXPECT_TRUE(skypeForLinux.findReceived("GET CURRENTUSERHANDLE").has_value());
    EXPECT_TRUE(windows.findReceived("GET CURRENTUSERHANDLE").has_value());
    engine.onUninitialize();
}

} // namespace
} // namespace skype
