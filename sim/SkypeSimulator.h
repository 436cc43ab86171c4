#pragma once

#include "sim/AttachScript.h"
#include "sim/AudioStreamer.h"
#include "sim/CallDevicesListener.h"
#include "sim/CommandProcessor.h"
#include "sim/Dispatcher.h"
#include "sim/FaultRules.h"
#include "sim/Notifications.h"
#include "sim/SimConnection.h"
#include "sim/SkypeApiConnection.h"
#include "sim/SkypeState.h"
#include "sim/Transport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct SimulatorOptions {
    std::string name = "skype";    // names the client in trace lines
    bool trace = false;            // log every line in and out (info level)
    CommandProcessor::Clock clock; // UNIX seconds for created objects; the system clock when empty
    Transport transport = Transport::DiscoverMapping; // SkypeApi: one client per bus
    bool onBus = true; // false: created off the bus, so that it can be set up first; restart() brings it on
};

// A command line that reached the client, in arrival order.
struct ReceivedCommand {
    std::string program;
    std::string text;
    bool accepted = false; // false: the program was not attached, and the client ignored it
    std::chrono::steady_clock::time_point time;
};

// A line the client sent, with the program's CopyData result (0 also when the call failed).
struct SentLine {
    std::string program;
    std::string text;
    uint32_t result = 0;
};

struct AttachSent {
    std::string program; // empty for a broadcast
    uint32_t status = 0;
    uint32_t result = 0;
};

// One simulated Skype client on its own session-bus connection (its own window handle), driven step by
// step by a test or a scenario: its state, its answers to discover broadcasts, the notifications it
// sends, the faults it shows and the call audio it streams. Everything it received and sent can be read
// back. Several may run at once. Thread-safe.
class SkypeSimulator : private SimConnection::Listener,
                       private SkypeApiConnection::Listener,
                       private CallDevicesListener {
public:
    explicit SkypeSimulator(SimulatorOptions options = {});
    ~SkypeSimulator() override;
    SkypeSimulator(const SkypeSimulator&) = delete;
    SkypeSimulator& operator=(const SkypeSimulator&) = delete;

    // The bus name programs see as the Skype API window; empty while vanished.
    [[nodiscard]] std::string windowHandle() const;

    // State. Changes run under the simulator's lock; the snapshot is a copy.
    void updateState(const std::function<void(SkypeState&)>& change);
    [[nodiscard]] SkypeState state() const;

    // Attaching. On the discover mapping the attach script answers each discover; on Skype's own transport
    // each NAME takes the next answer (name_answer), the last one repeating (default: accepted).
    void setAttachScript(AttachScript script);
    void setNameAnswers(std::vector<std::string> answers);
    void broadcastApiAvailable();
    [[nodiscard]] std::vector<std::string> attachedPrograms() const;

    // Notifications go to every attached program, behind the request id when one is given (an unmatched
    // reply). The typed ones also update the state.
    void notify(const std::string& line, const std::string& requestId = {});
    // One line to one program, attached or not.
    void sendTo(const std::string& program, const std::string& line);
    void sendChatMessageStatus(int32_t messageId, MessageStatus status, const std::string& requestId = {});
    void sendChatWindow(const std::string& chatName, bool opened, const std::string& requestId = {});
    void sendCallStatus(int32_t callId, CallStatus status, const std::string& requestId = {});
    void sendMenuClick(const MenuClick& click, const std::string& requestId = {});
    void sendConnectionStatus(const std::string& status, const std::string& requestId = {});
    // CONNSTATUS LOGGEDOUT to every attached program, which is then no longer attached; call audio stops.
    void logOut();

    // Faults.
    void addFault(FaultRule rule);
    void clearFaults();
    // Leaves the bus without a word: pending lines are dropped, audio stops, programs are forgotten.
    // Returns once the bus no longer knows the window handle (or after a few seconds).
    void vanish();
    // Back on the bus under a new window handle, as a restarted client; programs must attach again.
    void restart();

    // Call audio.
    void setCallAudio(int32_t callId, AudioChannelKind kind, AudioPlan plan);
    [[nodiscard]] bool reconnectAudio(int32_t callId, AudioChannelKind kind);
    [[nodiscard]] bool connectAudioAgain(int32_t callId, AudioChannelKind kind);
    [[nodiscard]] bool stopAudio(int32_t callId, AudioChannelKind kind);
    [[nodiscard]] std::optional<AudioChannelStats> audioStats(int32_t callId, AudioChannelKind kind) const;
    [[nodiscard]] std::vector<uint8_t> audioSent(int32_t callId, AudioChannelKind kind) const;

    // What happened.
    [[nodiscard]] std::vector<ReceivedCommand> received() const;
    // The index of the first accepted command from `from` on whose text without request id starts with
    // the prefix; nothing when there is none yet.
    [[nodiscard]] std::optional<std::size_t> findReceived(const std::string& prefix,
                                                          std::size_t from = 0) const;
    [[nodiscard]] std::vector<SentLine> sent() const;
    [[nodiscard]] std::vector<AttachSent> attachesSent() const;
    [[nodiscard]] std::vector<DeviceChange> deviceChanges() const;
    // Nothing waits to be sent.
    [[nodiscard]] bool idle() const;

private:
    struct PlannedReply {
        std::vector<std::string> lines;
        std::chrono::milliseconds delay{0};
        bool asReturnValue = true; // on Skype's own transport: the first line is Invoke's return value
        bool twice = false;        // ...and also goes out as a notification
    };

    void onDiscover(const std::string& program) override;
    uint32_t onText(const std::string& program, const std::string& text) override;
    SkypeApiConnection::Answer onInvoke(const std::string& program, const std::string& line) override;
    SkypeApiConnection::Answer onName(const std::string& program);
    void onCallDevicesChanged(const Call& call) override;

    [[nodiscard]] PlannedReply planReply(std::string_view text, std::vector<std::string> lines);
    void postAll(const std::string& program, std::vector<std::string> lines, std::chrono::milliseconds delay);
    void post(const std::string& program, std::string line, std::chrono::milliseconds delay = {});
    void postAttach(const std::string& program, AttachStep step, std::chrono::milliseconds delay);
    void broadcast(const std::string& line, const std::string& requestId);
    void deliver(const std::string& program, const std::string& line);
    void deliverAttach(const std::string& program, const AttachStep& step);
    [[nodiscard]] std::shared_ptr<SimConnection> connection() const;
    [[nodiscard]] std::shared_ptr<SkypeApiConnection> apiConnection() const;
    void trace(const char* direction, const std::string& program, const std::string& line) const;

    const SimulatorOptions options_;

    mutable std::mutex lock_; // the state, the processor, the scripts and the logs
    SkypeState state_;
    CommandProcessor processor_;
    AttachScript attachScript_ = AttachScript::success();
    std::vector<std::string> nameAnswers_{name_answer::accepted};
    std::size_t namesAnswered_ = 0;
    FaultRules faults_;
    std::set<std::string> attached_;
    std::vector<ReceivedCommand> received_;
    std::vector<SentLine> sent_;
    std::vector<AttachSent> attachesSent_;

    AudioStreamer audio_;

    // Calls in flight hold a copy, so the connection goes when the last of them returned.
    mutable std::mutex connectionLock_;
    std::shared_ptr<SimConnection> connection_;         // the discover mapping
    std::shared_ptr<SkypeApiConnection> apiConnection_; // Skype's own transport
    std::string windowHandle_;

    Dispatcher dispatcher_; // last: its thread stops before anything it uses goes
};

} // namespace sim
