#include "sim/ScenarioLexer.h"
#include "sim/ScenarioStatements.h"

namespace sim {

using namespace scenario;

namespace {

constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30);

std::chrono::milliseconds timeoutOption(ScenarioArguments& arguments) {
    return arguments.durationOption("timeout", defaultTimeout);
}

std::string replyId(ScenarioArguments& arguments) {
    return arguments.optionOr("reply-id", "");
}

Action readWait(ScenarioArguments& arguments) {
    return Wait{parseDuration(arguments.word(0, "duration"))};
}

Action readAwait(ScenarioArguments& arguments) {
    const std::string what = arguments.word(0, "what to await (attach, command or audio)");
    if (what == "attach")
        return AwaitAttach{timeoutOption(arguments)};
    if (what == "command")
        return AwaitCommand{arguments.word(1, "command prefix"), timeoutOption(arguments)};
    if (what == "audio")
        return AwaitAudio{arguments.number(1, "call id"), scenarioChannel(arguments.word(2, "channel")),
                          timeoutOption(arguments)};
    throw runtime::pruntime_error(runtime::formatText("cannot await '%s'", what.c_str()));
}

Action readMessageStatus(ScenarioArguments& arguments) {
    return MessageStatusNote{arguments.number(0, "message id"),
                             arguments.enumWord<MessageStatus>(1, "message status"), replyId(arguments)};
}

Action readChatWindow(ScenarioArguments& arguments, bool opened) {
    return ChatWindowNote{arguments.word(0, "chat name"), opened, replyId(arguments)};
}

Action readCallStatus(ScenarioArguments& arguments) {
    return CallStatusNote{arguments.number(0, "call id"), arguments.enumWord<CallStatus>(1, "call status"),
                          replyId(arguments)};
}

Action readMenuClick(ScenarioArguments& arguments) {
    MenuClick click{arguments.word(0, "menu item id"), arguments.listOption("users"),
                    arguments.enumOption("context", MenuContext::Chat), arguments.optionOr("context-id", "")};
    return MenuClickNote{std::move(click), replyId(arguments)};
}

Action readConnectionStatus(ScenarioArguments& arguments) {
    return ConnectionStatusNote{arguments.word(0, "connection status"), replyId(arguments)};
}

Action readSend(ScenarioArguments& arguments) {
    return RawLine{arguments.word(0, "line")};
}

Action readExit(ScenarioArguments& arguments) {
    const auto code = arguments.optionalWord(0);
    return Exit{code ? static_cast<int>(ScenarioArguments::toNumber(*code, "exit code")) : 0};
}

StatementReader audioControl(AudioControl::Operation operation) {
    return [operation](ScenarioArguments& arguments) -> Action {
        return AudioControl{arguments.number(0, "call id"), scenarioChannel(arguments.word(1, "channel")),
                            operation};
    };
}

template <class Statement> StatementReader bare() {
    return [](ScenarioArguments&) -> Action { return Statement{}; };
}

} // namespace

const StatementTable& actionStatements() {
    static const StatementTable table{
        {"wait", readWait},
        {"await", readAwait},
        {"message-status", readMessageStatus},
        {"chat-opened", [](ScenarioArguments& arguments) { return readChatWindow(arguments, true); }},
        {"chat-closed", [](ScenarioArguments& arguments) { return readChatWindow(arguments, false); }},
        {"call-status", readCallStatus},
        {"menu-click", readMenuClick},
        {"connstatus", readConnectionStatus},
        {"send", readSend},
        {"api-available", bare<ApiAvailable>()},
        {"logout", bare<LogOut>()},
        {"vanish", bare<Vanish>()},
        {"restart", bare<Restart>()},
        {"exit", readExit},
        {"audio-stop", audioControl(AudioControl::Operation::Stop)},
        {"audio-reconnect", audioControl(AudioControl::Operation::Reconnect)},
        {"audio-connect-again", audioControl(AudioControl::Operation::ConnectAgain)},
    };
    return table;
}

} // namespace sim
