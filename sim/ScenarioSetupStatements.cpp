#include "sim/ScenarioLexer.h"
#include "sim/ScenarioStatements.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace sim {

using namespace scenario;

namespace {

// An absolute timestamp, or one that lies "ago" before the file is read.
int64_t timestampOption(ScenarioArguments& arguments) {
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(
        arguments.durationOption("ago", std::chrono::milliseconds(0)));
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch() - ago)
                            .count();
    return arguments.numberOption("timestamp", now);
}

Action readClient(ScenarioArguments& arguments) {
    return SelectClient{arguments.word(0, "client name")};
}

Action readTransport(ScenarioArguments& arguments) {
    const std::string word = arguments.word(0, "transport (discover or skype-api)");
    if (word == "discover")
        return SetTransport{Transport::DiscoverMapping};
    if (word == "skype-api")
        return SetTransport{Transport::SkypeApi};
    throw runtime::pruntime_error(runtime::formatText("unknown transport '%s'", word.c_str()));
}

// Answers in order: "ok", "offline", "refused", or "answer LINE" for any line.
Action readName(ScenarioArguments& arguments) {
    static const std::map<std::string, std::string> named{
        {"ok", name_answer::accepted},
        {"offline", name_answer::notReady},
        {"refused", name_answer::refused},
    };
    NameAnswers step;
    for (std::size_t index = 0; index < arguments.positionalCount(); ++index) {
        const std::string word = arguments.word(index, "name answer");
        if (word == "answer") {
            step.answers.push_back(arguments.word(++index, "line after 'answer'"));
            continue;
        }
        const auto found = named.find(word);
        if (found == named.end())
            throw runtime::pruntime_error(runtime::formatText("unknown name answer '%s'", word.c_str()));
        step.answers.push_back(found->second);
    }
    if (step.answers.empty())
        throw runtime::pruntime_error("name needs at least one answer");
    return step;
}

Action readVersion(ScenarioArguments& arguments) {
    return SetVersion{arguments.word(0, "version")};
}

Action readUser(ScenarioArguments& arguments) {
    AddUser add{{arguments.word(0, "user handle"), arguments.optionalWord(1).value_or("")}, false};
    if (const auto flag = arguments.optionalWord(2)) {
        if (*flag != "current")
            throw runtime::pruntime_error("the word after the full name can only be 'current'");
        add.current = true;
    }
    return add;
}

Action readGroup(ScenarioArguments& arguments) {
    return Group{arguments.word(0, "group id"), arguments.enumWord<GroupType>(1, "group type"),
                 arguments.optionalWord(2).value_or(""), arguments.listOption("users")};
}

Action readChat(ScenarioArguments& arguments) {
    Chat chat;
    chat.name = arguments.word(0, "chat name");
    chat.timestamp = timestampOption(arguments);
    chat.topic = arguments.optionOr("topic", "");
    chat.bookmarked = arguments.boolOption("bookmarked", false);
    chat.members = arguments.listOption("members");
    chat.posters = arguments.listOption("posters");
    return chat;
}

Action readMessage(ScenarioArguments& arguments) {
    ChatMessage message;
    message.id = arguments.number(0, "message id");
    message.chatName = arguments.requiredOption("chat");
    message.fromHandle = arguments.requiredOption("from");
    message.fromDisplayName = arguments.optionOr("name", "");
    message.body = arguments.optionOr("body", "");
    message.timestamp = timestampOption(arguments);
    message.status = arguments.enumOption("status", MessageStatus::Received);
    message.type = arguments.enumOption("type", MessageType::Said);
    return message;
}

Action readCall(ScenarioArguments& arguments) {
    Call call;
    call.id = arguments.number(0, "call id");
    call.partnerHandle = arguments.requiredOption("partner");
    call.partnerDisplayName = arguments.optionOr("name", "");
    call.status = arguments.enumOption("status", CallStatus::Ringing);
    call.type = arguments.enumOption("type", CallType::IncomingP2p);
    return call;
}

Action readParticipant(ScenarioArguments& arguments) {
    return AddParticipant{
        arguments.number(0, "call id"),
        {arguments.word(1, "participant handle"), arguments.enumOption("type", CallType::IncomingP2p),
         arguments.enumOption("status", CallStatus::InProgress), arguments.optionOr("name", "")}};
}

} // namespace

AudioChannelKind scenarioChannel(const std::string& word) {
    if (word == "mic")
        return AudioChannelKind::Microphone;
    if (word == "output")
        return AudioChannelKind::Output;
    throw runtime::pruntime_error(
        runtime::formatText("channel must be mic or output, not '%s'", word.c_str()));
}

namespace {

AudioSignal readSignal(ScenarioArguments& arguments) {
    std::optional<std::chrono::milliseconds> duration;
    if (arguments.option("duration"))
        duration = arguments.durationOption("duration", {});
    const int64_t amplitude = arguments.numberOption("amplitude", 8000);
    if (amplitude < 0 || amplitude > std::numeric_limits<int16_t>::max())
        throw runtime::pruntime_error("amplitude must be between 0 and 32767");
    const auto level = static_cast<int16_t>(amplitude);
    if (const auto frequency = arguments.option("tone"))
        return AudioSignal::tone(static_cast<double>(ScenarioArguments::toNumber(*frequency, "tone")),
                                 duration, level);
    if (const auto file = arguments.option("wav"))
        return AudioSignal::fromWav(*file);
    const std::string kind = arguments.word(2, "audio source (tone=HZ, noise, silence or wav=FILE)");
    if (kind == "noise")
        return AudioSignal::noise(duration, level, static_cast<uint32_t>(arguments.numberOption("seed", 1)));
    if (kind == "silence")
        return AudioSignal::silence(duration);
    throw runtime::pruntime_error(runtime::formatText("unknown audio source '%s'", kind.c_str()));
}

Action readAudio(ScenarioArguments& arguments) {
    SetAudio audio{arguments.number(0, "call id"), scenarioChannel(arguments.word(1, "channel")), {}};
    audio.plan.signal = readSignal(arguments);
    const std::string pace = arguments.optionOr("pace", "realtime");
    if (pace != "realtime" && pace != "fast")
        throw runtime::pruntime_error(
            runtime::formatText("pace must be realtime or fast, not '%s'", pace.c_str()));
    audio.plan.pace = pace == "fast" ? Pace::Fast : Pace::RealTime;
    if (const auto chunks = arguments.listOption("chunks"); !chunks.empty()) {
        audio.plan.chunkSizes.clear();
        for (const auto& chunk : chunks) {
            const int64_t size = ScenarioArguments::toNumber(chunk, "chunk size");
            if (size <= 0)
                throw runtime::pruntime_error("chunk sizes must be positive");
            audio.plan.chunkSizes.push_back(static_cast<std::size_t>(size));
        }
    }
    audio.plan.startDelay = arguments.durationOption("delay", {});
    return audio;
}

AttachStep attachStep(const std::string& word, std::chrono::milliseconds delay) {
    static const std::map<std::string, AttachStep> named{
        {"success", {attach_status::success, false, {}}},
        {"pending", {attach_status::pendingAuthorization, false, {}}},
        {"refused", {attach_status::refused, false, {}}},
        {"notavailable", {attach_status::notAvailable, false, {}}},
        {"apiavailable", {attach_status::apiAvailable, true, {}}},
    };
    const auto found = named.find(word);
    if (found == named.end())
        throw runtime::pruntime_error(runtime::formatText("unknown attach step '%s'", word.c_str()));
    AttachStep step = found->second;
    step.delay = delay;
    return step;
}

uint32_t attachValue(const std::string& text) {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    uint32_t value = 0;
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    if (begin == end || error != std::errc() || stop != end)
        throw runtime::pruntime_error(runtime::formatText("attach value '%s' is not a number", text.c_str()));
    return value;
}

// Steps in order: the named answers, "value N" and "broadcast N" for raw values (decimal or 0x...), and
// "after D" for a pause before the next step.
Action readAttach(ScenarioArguments& arguments) {
    AttachScript script;
    std::chrono::milliseconds delay{0};
    for (std::size_t index = 0; index < arguments.positionalCount(); ++index) {
        const std::string word = arguments.word(index, "attach step");
        if (word == "after") {
            delay += parseDuration(arguments.word(++index, "pause after 'after'"));
            continue;
        }
        if (word == "value" || word == "broadcast")
            script.steps.push_back(
                {attachValue(arguments.word(++index, "attach value")), word == "broadcast", delay});
        else
            script.steps.push_back(attachStep(word, delay));
        delay = {};
    }
    if (script.steps.empty())
        throw runtime::pruntime_error("attach needs at least one step");
    return script;
}

Action readFault(ScenarioArguments& arguments) {
    FaultRule rule;
    const std::string kind = arguments.word(0, "fault kind (withhold, delay, reply or twice)");
    std::size_t prefixIndex = 1;
    if (kind == "delay") {
        rule.kind = FaultKind::Delay;
        rule.delay = parseDuration(arguments.word(1, "delay"));
        prefixIndex = 2;
    } else if (kind == "reply") {
        rule.kind = FaultKind::Replace;
        rule.replacement = arguments.word(1, "replacement line");
        prefixIndex = 2;
    } else if (kind == "twice") {
        rule.kind = FaultKind::Twice;
    } else if (kind != "withhold") {
        throw runtime::pruntime_error(runtime::formatText("unknown fault '%s'", kind.c_str()));
    }
    rule.commandPrefix = arguments.word(prefixIndex, "command prefix");
    rule.times = static_cast<int>(arguments.numberOption("times", -1));
    return rule;
}

} // namespace

const StatementTable& setupStatements() {
    static const StatementTable table{
        {"client", readClient}, {"version", readVersion},
        {"user", readUser},     {"group", readGroup},
        {"chat", readChat},     {"message", readMessage},
        {"call", readCall},     {"participant", readParticipant},
        {"audio", readAudio},   {"attach", readAttach},
        {"fault", readFault},   {"transport", readTransport},
        {"name", readName},
    };
    return table;
}

} // namespace sim
