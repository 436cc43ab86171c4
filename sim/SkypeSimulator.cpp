#include "sim/SkypeSimulator.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "sim/TextWords.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace sim {
namespace {

// How long vanish waits for the bus to forget the client's name.
constexpr auto vanishLimit = std::chrono::seconds(5);

} // namespace

SkypeSimulator::SkypeSimulator(SimulatorOptions options)
    : options_(std::move(options)), processor_(state_, this, options_.clock) {
    if (options_.onBus)
        restart();
}

SkypeSimulator::~SkypeSimulator() {
    vanish();
}

std::string SkypeSimulator::windowHandle() const {
    const std::scoped_lock guard(connectionLock_);
    return windowHandle_;
}

void SkypeSimulator::updateState(const std::function<void(SkypeState&)>& change) {
    const std::scoped_lock guard(lock_);
    change(state_);
}

SkypeState SkypeSimulator::state() const {
    const std::scoped_lock guard(lock_);
    return state_;
}

void SkypeSimulator::setAttachScript(AttachScript script) {
    const std::scoped_lock guard(lock_);
    attachScript_ = std::move(script);
}

void SkypeSimulator::setNameAnswers(std::vector<std::string> answers) {
    const std::scoped_lock guard(lock_);
    nameAnswers_ = answers.empty() ? std::vector<std::string>{name_answer::accepted} : std::move(answers);
    namesAnswered_ = 0;
}

void SkypeSimulator::broadcastApiAvailable() {
    postAttach({}, {attach_status::apiAvailable, true, {}}, {});
}

std::vector<std::string> SkypeSimulator::attachedPrograms() const {
    const std::scoped_lock guard(lock_);
    return {attached_.begin(), attached_.end()};
}

void SkypeSimulator::notify(const std::string& line, const std::string& requestId) {
    const std::scoped_lock guard(lock_);
    broadcast(line, requestId);
}

void SkypeSimulator::sendTo(const std::string& program, const std::string& line) {
    post(program, line);
}

void SkypeSimulator::sendChatMessageStatus(int32_t messageId, MessageStatus status,
                                           const std::string& requestId) {
    const std::scoped_lock guard(lock_);
    if (ChatMessage* message = state_.findMessage(messageId))
        message->status = status;
    broadcast(chatMessageStatusNotification(messageId, status), requestId);
}

void SkypeSimulator::sendChatWindow(const std::string& chatName, bool opened, const std::string& requestId) {
    notify(chatWindowNotification(chatName, opened), requestId);
}

void SkypeSimulator::sendCallStatus(int32_t callId, CallStatus status, const std::string& requestId) {
    {
        const std::scoped_lock guard(lock_);
        if (Call* call = state_.findCall(callId))
            call->status = status;
        broadcast(callStatusNotification(callId, status), requestId);
    }
    if (isCallOver(status))
        audio_.stopCall(callId);
}

void SkypeSimulator::sendMenuClick(const MenuClick& click, const std::string& requestId) {
    notify(menuClickNotification(click), requestId);
}

void SkypeSimulator::sendConnectionStatus(const std::string& status, const std::string& requestId) {
    notify(connectionStatusNotification(status), requestId);
}

void SkypeSimulator::logOut() {
    {
        const std::scoped_lock guard(lock_);
        broadcast(connectionStatusNotification("LOGGEDOUT"), {});
        attached_.clear();
    }
    audio_.stopAll();
}

void SkypeSimulator::addFault(FaultRule rule) {
    const std::scoped_lock guard(lock_);
    faults_.add(std::move(rule));
}

void SkypeSimulator::clearFaults() {
    const std::scoped_lock guard(lock_);
    faults_.clear();
}

void SkypeSimulator::vanish() {
    std::shared_ptr<SimConnection> leaving;
    std::shared_ptr<SkypeApiConnection> leavingApi;
    std::string handle;
    {
        const std::scoped_lock guard(connectionLock_);
        leaving = std::move(connection_);
        leavingApi = std::move(apiConnection_);
        handle = std::exchange(windowHandle_, {});
    }
    dispatcher_.clear();
    // Closed now unless a call in flight still holds it; then it closes when that call returns.
    leaving.reset();
    leavingApi.reset();
    if (!handle.empty())
        (void)SimConnection::waitUntilOffTheBus(handle, vanishLimit);
    audio_.stopAll();
    const std::scoped_lock guard(lock_);
    attached_.clear();
}

void SkypeSimulator::restart() {
    vanish();
    {
        const std::scoped_lock guard(lock_);
        namesAnswered_ = 0;
    }
    if (options_.transport == Transport::SkypeApi) {
        SkypeApiConnection::Listener& listener = *this;
        auto connection = std::make_shared<SkypeApiConnection>(listener);
        const std::scoped_lock guard(connectionLock_);
        windowHandle_ = connection->windowHandle();
        apiConnection_ = std::move(connection);
        return;
    }
    SimConnection::Listener& listener = *this;
    auto connection = std::make_shared<SimConnection>(listener);
    const std::scoped_lock guard(connectionLock_);
    windowHandle_ = connection->windowHandle();
    connection_ = std::move(connection);
}

void SkypeSimulator::setCallAudio(int32_t callId, AudioChannelKind kind, AudioPlan plan) {
    audio_.setPlan(callId, kind, std::move(plan));
}

bool SkypeSimulator::reconnectAudio(int32_t callId, AudioChannelKind kind) {
    return audio_.reconnect(callId, kind);
}

bool SkypeSimulator::connectAudioAgain(int32_t callId, AudioChannelKind kind) {
    return audio_.connectAgain(callId, kind);
}

bool SkypeSimulator::stopAudio(int32_t callId, AudioChannelKind kind) {
    return audio_.stop(callId, kind);
}

std::optional<AudioChannelStats> SkypeSimulator::audioStats(int32_t callId, AudioChannelKind kind) const {
    return audio_.stats(callId, kind);
}

std::vector<uint8_t> SkypeSimulator::audioSent(int32_t callId, AudioChannelKind kind) const {
    return audio_.sentAudio(callId, kind);
}

std::vector<ReceivedCommand> SkypeSimulator::received() const {
    const std::scoped_lock guard(lock_);
    return received_;
}

std::optional<std::size_t> SkypeSimulator::findReceived(const std::string& prefix, std::size_t from) const {
    const std::scoped_lock guard(lock_);
    for (std::size_t index = from; index < received_.size(); ++index) {
        const std::string& text = received_[index].text;
        const std::string_view command =
            text.starts_with('#') ? splitFirstWord(text).rest : std::string_view(text);
        if (received_[index].accepted && command.starts_with(prefix))
            return index;
    }
    return std::nullopt;
}

std::vector<SentLine> SkypeSimulator::sent() const {
    const std::scoped_lock guard(lock_);
    return sent_;
}

std::vector<AttachSent> SkypeSimulator::attachesSent() const {
    const std::scoped_lock guard(lock_);
    return attachesSent_;
}

std::vector<DeviceChange> SkypeSimulator::deviceChanges() const {
    const std::scoped_lock guard(lock_);
    return state_.deviceChanges();
}

bool SkypeSimulator::idle() const {
    return dispatcher_.idle();
}

void SkypeSimulator::onDiscover(const std::string& program) {
    trace("<-", program, "discover");
    const std::scoped_lock guard(lock_);
    std::chrono::milliseconds delay{0};
    for (const AttachStep& step : attachScript_.steps) {
        delay += step.delay;
        postAttach(program, step, delay);
    }
}

uint32_t SkypeSimulator::onText(const std::string& program, const std::string& text) {
    trace("<-", program, text);
    const std::scoped_lock guard(lock_);
    const bool accepted = attached_.contains(program);
    received_.push_back({program, text, accepted, std::chrono::steady_clock::now()});
    if (!accepted)
        return 0;
    auto plan = planReply(text, processor_.process(text));
    if (plan.twice && !plan.lines.empty())
        plan.lines.insert(plan.lines.begin(), plan.lines.front());
    postAll(program, std::move(plan.lines), plan.delay);
    return 1;
}

SkypeApiConnection::Answer SkypeSimulator::onInvoke(const std::string& program, const std::string& line) {
    trace("<-", program, line);
    if (line.starts_with("NAME "))
        return onName(program);
    const std::scoped_lock guard(lock_);
    const bool accepted = attached_.contains(program);
    received_.push_back({program, line, accepted, std::chrono::steady_clock::now()});
    if (!accepted)
        return {name_answer::refused, {}};
    auto plan = planReply(line, processor_.process(line));
    std::string reply;
    if (plan.asReturnValue && !plan.lines.empty()) {
        reply = plan.lines.front();
        if (!plan.twice)
            plan.lines.erase(plan.lines.begin());
    }
    // Whatever follows the reply must not overtake it.
    return {reply, [this, program, lines = std::move(plan.lines), delay = plan.delay]() mutable {
                const std::scoped_lock guard(lock_);
                postAll(program, std::move(lines), delay);
            }};
}

SkypeApiConnection::Answer SkypeSimulator::onName(const std::string& program) {
    const std::scoped_lock guard(lock_);
    received_.push_back({program, "NAME", true, std::chrono::steady_clock::now()});
    const std::string answer = nameAnswers_[std::min(namesAnswered_++, nameAnswers_.size() - 1)];
    trace("->", program, answer);
    if (answer != name_answer::accepted)
        return {answer, {}};
    // Attached once the program has heard it, so that no notification overtakes the answer.
    return {answer, [this, program] {
                const std::scoped_lock guard(lock_);
                attached_.insert(program);
            }};
}

void SkypeSimulator::onCallDevicesChanged(const Call& call) {
    audio_.follow(call);
}

SkypeSimulator::PlannedReply SkypeSimulator::planReply(std::string_view text,
                                                       std::vector<std::string> lines) {
    const bool hasId = text.starts_with('#');
    const auto [first, rest] = splitFirstWord(text);
    const std::string_view requestId = hasId ? first : std::string_view();
    PlannedReply plan{std::move(lines)};
    if (const auto fault = faults_.take(hasId ? rest : text)) {
        switch (fault->kind) {
        case FaultKind::Withhold:
            plan.lines.erase(plan.lines.begin());
            plan.asReturnValue = false;
            break;
        case FaultKind::Delay:
            plan.delay = fault->delay;
            plan.asReturnValue = false;
            break;
        case FaultKind::Replace:
            plan.lines.front() = FaultRules::replacementFor(*fault, requestId);
            break;
        case FaultKind::Twice:
            plan.twice = true;
            break;
        }
    }
    return plan;
}

void SkypeSimulator::postAll(const std::string& program, std::vector<std::string> lines,
                             std::chrono::milliseconds delay) {
    for (auto& line : lines)
        post(program, std::move(line), delay);
}

void SkypeSimulator::post(const std::string& program, std::string line, std::chrono::milliseconds delay) {
    dispatcher_.post([this, program, line = std::move(line)] { deliver(program, line); }, delay);
}

void SkypeSimulator::postAttach(const std::string& program, AttachStep step,
                                std::chrono::milliseconds delay) {
    dispatcher_.post([this, program, step] { deliverAttach(program, step); }, delay);
}

void SkypeSimulator::broadcast(const std::string& line, const std::string& requestId) {
    for (const auto& program : attached_)
        post(program, asUnmatchedReply(requestId, line));
}

void SkypeSimulator::deliver(const std::string& program, const std::string& line) {
    const auto connection = this->connection();
    const auto apiConnection = this->apiConnection();
    if (!connection && !apiConnection)
        return;
    trace("->", program, line);
    const uint32_t result =
        connection ? connection->sendText(program, line) : apiConnection->notify(program, line);
    const std::scoped_lock guard(lock_);
    sent_.push_back({program, line, result});
}

void SkypeSimulator::deliverAttach(const std::string& program, const AttachStep& step) {
    const auto connection = this->connection();
    if (!connection)
        return;
    trace("->", program, runtime::formatText("attach %u", step.status));
    if (step.broadcast) {
        connection->broadcastAttach(step.status);
        const std::scoped_lock guard(lock_);
        attachesSent_.push_back({{}, step.status, 0});
        return;
    }
    {
        // Attached before the program hears it: its first command may arrive before attach() returns.
        const std::scoped_lock guard(lock_);
        if (step.status == attach_status::success)
            attached_.insert(program);
        else if (step.status == attach_status::refused || step.status == attach_status::notAvailable)
            attached_.erase(program);
    }
    const uint32_t result = connection->attach(program, step.status);
    const std::scoped_lock guard(lock_);
    attachesSent_.push_back({program, step.status, result});
}

std::shared_ptr<SimConnection> SkypeSimulator::connection() const {
    const std::scoped_lock guard(connectionLock_);
    return connection_;
}

std::shared_ptr<SkypeApiConnection> SkypeSimulator::apiConnection() const {
    const std::scoped_lock guard(connectionLock_);
    return apiConnection_;
}

void SkypeSimulator::trace(const char* direction, const std::string& program, const std::string& line) const {
    if (options_.trace)
        runtime::logInfo("[%s] %s %s %s", options_.name.c_str(), direction, program.c_str(), line.c_str());
}

} // namespace sim
