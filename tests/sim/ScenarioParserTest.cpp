#include "sim/ScenarioParser.h"

#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;
using namespace sim::scenario;
using sim::ScenarioParser;
using testing::HasSubstr;

template <class Statement> const Statement& stepAs(const Scenario& scenario, std::size_t index) {
    return std::get<Statement>(scenario.steps.at(index).action);
}

TEST(ScenarioParserTest, ReadsTheSetupStatements) {
    const Scenario scenario = ScenarioParser::parse(R"(# a client with everything
client second
version 5.0.0.1
user me "Me Myself" current
user bob
group 48 CUSTOM_GROUP "Work mates" users=bob,carol
chat "#me/$bob;1" timestamp=1700000000 topic="Weekend \"plans\"" bookmarked=true members=me,bob posters=bob
message 101 chat=#me/$bob;1 from=bob name="Bob Builder" body="Hi,\tyou" timestamp=1700000100 status=read type=EMOTED
call 17 partner=bob name="Bob Builder" status=INPROGRESS type=OUTGOING_PSTN
participant 17 carol name="Carol Singer" type=INCOMING_P2P status=RINGING
audio 17 mic noise seed=4 duration=2s amplitude=1000 pace=fast chunks=1,999 delay=500ms
audio 17 output tone=660
attach pending after 2s refused value 0x8002 broadcast 32769
fault withhold "GET CHAT" times=1
fault delay 12s ""
fault reply "{id} ERROR 1 nonsense" "GET CALL"
)");
    ASSERT_EQ(scenario.steps.size(), 15U);
    EXPECT_EQ(scenario.steps[0].line, 2);
    EXPECT_EQ(stepAs<SelectClient>(scenario, 0).name, "second");
    EXPECT_EQ(stepAs<SetVersion>(scenario, 1).version, "5.0.0.1");
    EXPECT_EQ(stepAs<AddUser>(scenario, 2).user.fullName, "Me Myself");
    EXPECT_TRUE(stepAs<AddUser>(scenario, 2).current);
    EXPECT_EQ(stepAs<AddUser>(scenario, 3).user.handle, "bob");
    EXPECT_FALSE(stepAs<AddUser>(scenario, 3).current);

    const auto& group = stepAs<sim::Group>(scenario, 4);
    EXPECT_EQ(group.displayName, "Work mates");
    EXPECT_EQ(group.users, (std::vector<std::string>{"bob", "carol"}));

    const auto& chat = stepAs<sim::Chat>(scenario, 5);
    EXPECT_EQ(chat.name, "#me/$bob;1");
    EXPECT_EQ(chat.timestamp, 1700000000);
    EXPECT_EQ(chat.topic, "Weekend \"plans\"");
    EXPECT_TRUE(chat.bookmarked);
    EXPECT_EQ(chat.posters, std::vector<std::string>{"bob"});

    const auto& message = stepAs<sim::ChatMessage>(scenario, 6);
    EXPECT_EQ(message.chatName, "#me/$bob;1");
    EXPECT_EQ(message.body, "Hi,\tyou");
    EXPECT_EQ(message.status, sim::MessageStatus::Read);
    EXPECT_EQ(message.type, sim::MessageType::Emoted);

    const auto& call = stepAs<sim::Call>(scenario, 7);
    EXPECT_EQ(call.partnerDisplayName, "Bob Builder");
    EXPECT_EQ(call.type, sim::CallType::OutgoingPstn);
    const auto& participant = stepAs<AddParticipant>(scenario, 8);
    EXPECT_EQ(participant.participant.displayName, "Carol Singer");
    EXPECT_EQ(participant.participant.status, sim::CallStatus::Ringing);

    const auto& noise = stepAs<SetAudio>(scenario, 9);
    EXPECT_EQ(noise.kind, sim::AudioChannelKind::Microphone);
    EXPECT_EQ(noise.plan.signal.render(), sim::AudioSignal::noise(2s, 1000, 4).render());
    EXPECT_EQ(noise.plan.pace, sim::Pace::Fast);
    EXPECT_EQ(noise.plan.chunkSizes, (std::vector<std::size_t>{1, 999}));
    EXPECT_EQ(noise.plan.startDelay, 500ms);
    const auto& tone = stepAs<SetAudio>(scenario, 10);
    EXPECT_EQ(tone.plan.signal.kind, sim::SignalKind::Tone);
    EXPECT_FALSE(tone.plan.signal.duration.has_value());
    EXPECT_EQ(tone.plan.pace, sim::Pace::RealTime);

    const auto& attach = stepAs<sim::AttachScript>(scenario, 11);
    ASSERT_EQ(attach.steps.size(), 4U);
    EXPECT_EQ(attach.steps[0].status, 1U);
    EXPECT_EQ(attach.steps[1].status, 2U);
    EXPECT_EQ(attach.steps[1].delay, 2s);
    EXPECT_EQ(attach.steps[2].status, 0x8002U);
    EXPECT_FALSE(attach.steps[2].broadcast);
    EXPECT_EQ(attach.steps[3].status, 0x8001U);
    EXPECT_TRUE(attach.steps[3].broadcast);

    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 12).commandPrefix, "GET CHAT");
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 12).times, 1);
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 13).delay, 12s);
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 13).commandPrefix, "");
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 14).replacement, "{id} ERROR 1 nonsense");
}

TEST(ScenarioParserTest, ReadsTheTransportTheNameAnswersAndTheTwiceFault) {
    const Scenario scenario = ScenarioParser::parse(R"(transport skype-api
name offline offline answer "ERROR 9 Odd" refused ok
fault twice "GET USER" times=2
transport discover
)");
    ASSERT_EQ(scenario.steps.size(), 4U);
    EXPECT_EQ(stepAs<SetTransport>(scenario, 0).transport, sim::Transport::SkypeApi);
    EXPECT_EQ(stepAs<NameAnswers>(scenario, 1).answers,
              (std::vector<std::string>{"CONNSTATUS OFFLINE", "CONNSTATUS OFFLINE", "ERROR 9 Odd",
                                        "ERROR 68 Access denied", "OK"}));
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 2).kind, sim::FaultKind::Twice);
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 2).commandPrefix, "GET USER");
    EXPECT_EQ(stepAs<sim::FaultRule>(scenario, 2).times, 2);
    EXPECT_EQ(stepAs<SetTransport>(scenario, 3).transport, sim::Transport::DiscoverMapping);
}

TEST(ScenarioParserTest, AgoDatesAMessageBeforeTheFileIsRead) {
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = seconds();
    const Scenario scenario = ScenarioParser::parse("message 1 chat=#a;1 from=bob ago=2m\n");
    const int64_t after = seconds();

    const int64_t timestamp = stepAs<sim::ChatMessage>(scenario, 0).timestamp;
    EXPECT_GE(timestamp, before - 120);
    EXPECT_LE(timestamp, after - 120);
}

TEST(ScenarioParserTest, ReadsTheActions) {
    const Scenario scenario = ScenarioParser::parse(R"(wait 1m
await attach timeout=5s
await command "GET CHATMESSAGE 101"
await audio 17 output
message-status 101 RECEIVED reply-id=#77
chat-opened #me/$bob;1
chat-closed #me/$bob;1
call-status 17 FINISHED
menu-click rec users=bob context=TOOLS context-id=x
connstatus LOGGEDOUT
send "#5 half a line"
send "a=b"
api-available
logout
vanish
restart
audio-reconnect 17 mic
audio-connect-again 17 output
audio-stop 17 output
exit 3
)");
    ASSERT_EQ(scenario.steps.size(), 20U);
    EXPECT_EQ(stepAs<Wait>(scenario, 0).duration, 60s);
    EXPECT_EQ(stepAs<AwaitAttach>(scenario, 1).timeout, 5s);
    EXPECT_EQ(stepAs<AwaitCommand>(scenario, 2).prefix, "GET CHATMESSAGE 101");
    EXPECT_EQ(stepAs<AwaitCommand>(scenario, 2).timeout, 30s);
    EXPECT_EQ(stepAs<AwaitAudio>(scenario, 3).kind, sim::AudioChannelKind::Output);
    EXPECT_EQ(stepAs<MessageStatusNote>(scenario, 4).requestId, "#77");
    EXPECT_TRUE(stepAs<ChatWindowNote>(scenario, 5).opened);
    EXPECT_FALSE(stepAs<ChatWindowNote>(scenario, 6).opened);
    EXPECT_EQ(stepAs<CallStatusNote>(scenario, 7).status, sim::CallStatus::Finished);
    const auto& click = stepAs<MenuClickNote>(scenario, 8).click;
    EXPECT_EQ(sim::menuClickNotification(click), "MENU_ITEM rec CLICKED bob CONTEXT TOOLS CONTEXT_ID x");
    EXPECT_EQ(stepAs<ConnectionStatusNote>(scenario, 9).status, "LOGGEDOUT");
    EXPECT_EQ(stepAs<RawLine>(scenario, 10).text, "#5 half a line");
    EXPECT_EQ(stepAs<RawLine>(scenario, 11).text, "a=b") << "quoted text is not an option";
    EXPECT_TRUE(std::holds_alternative<ApiAvailable>(scenario.steps[12].action));
    EXPECT_TRUE(std::holds_alternative<LogOut>(scenario.steps[13].action));
    EXPECT_TRUE(std::holds_alternative<Vanish>(scenario.steps[14].action));
    EXPECT_TRUE(std::holds_alternative<Restart>(scenario.steps[15].action));
    EXPECT_EQ(stepAs<AudioControl>(scenario, 16).operation, AudioControl::Operation::Reconnect);
    EXPECT_EQ(stepAs<AudioControl>(scenario, 17).operation, AudioControl::Operation::ConnectAgain);
    EXPECT_EQ(stepAs<AudioControl>(scenario, 18).operation, AudioControl::Operation::Stop);
    EXPECT_EQ(stepAs<Exit>(scenario, 19).code, 3);
}

TEST(ScenarioParserTest, NamesTheLineAndTheProblem) {
    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"dance", "scenario line 1: unknown statement 'dance'"},
        {"\n\nuser", "scenario line 3: missing user handle"},
        {"user me Me Myself", "scenario line 1: the word after the full name can only be 'current'"},
        {"chat #a;1 topic=\"open", "scenario line 1: unclosed quote"},
        {"chat #a;1 colour=red", "unknown option 'colour'"},
        {"chat #a;1 extra", "unexpected 'extra'"},
        {"chat #a;1 bookmarked=yes", "bookmarked must be true or false, not 'yes'"},
        {"chat #a;1 timestamp=soon", "timestamp 'soon' is not a number"},
        {"message 1 chat=#a;1 from=bob ago=soon", "bad duration 'soon' (use 250ms, 2s or 1m)"},
        {"chat #a;1 topic=a topic=b", "option 'topic' given twice"},
        {"message x chat=c from=f", "message id 'x' is not a number"},
        {"message 1 from=f", "missing chat="},
        {"message 1 chat=c from=f status=LOST", "unknown status 'LOST'"},
        {"group 1 BEST_FRIENDS", "unknown group type 'BEST_FRIENDS'"},
        {"call-status 17 EXPLODED", "unknown call status 'EXPLODED'"},
        {"wait 5", "bad duration '5' (use 250ms, 2s or 1m)"},
        {"wait -1s", "bad duration '-1s'"},
        {"audio 17 speaker tone=440", "channel must be mic or output, not 'speaker'"},
        {"audio 17 mic", "missing audio source"},
        {"audio 17 mic hum", "unknown audio source 'hum'"},
        {"audio 17 mic noise chunks=640,0", "chunk sizes must be positive"},
        {"audio 17 mic noise amplitude=40000", "amplitude must be between 0 and 32767"},
        {"audio 17 mic noise pace=slow", "pace must be realtime or fast, not 'slow'"},
        {"audio 17 mic wav=/nonexistent/voice.wav", "cannot open WAV file '/nonexistent/voice.wav'"},
        {"attach", "attach needs at least one step"},
        {"attach maybe", "unknown attach step 'maybe'"},
        {"attach value 12x", "attach value '12x' is not a number"},
        {"attach pending after", "missing pause after 'after'"},
        {"fault explode GET", "unknown fault 'explode'"},
        {"fault delay 2s", "missing command prefix"},
        {"fault twice", "missing command prefix"},
        {"transport", "missing transport (discover or skype-api)"},
        {"transport carrier-pigeon", "unknown transport 'carrier-pigeon'"},
        {"name", "name needs at least one answer"},
        {"name maybe", "unknown name answer 'maybe'"},
        {"name ok answer", "missing line after 'answer'"},
        {"await coffee", "cannot await 'coffee'"},
        {"exit now", "exit code 'now' is not a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            (void)ScenarioParser::parse(row.text);
            ADD_FAILURE() << "no error";
        } catch (const runtime::pruntime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(row.message));
        }
    }
}

TEST(ScenarioParserTest, ReadsFilesAndNamesOneItCannotRead) {
    testing_support::temp_dir dir;
    std::ofstream(dir / "calls.txt") << "call 5 partner=bob\r\ncall-status 5 INPROGRESS\r\n";
    const Scenario scenario = ScenarioParser::parseFile(dir / "calls.txt");
    ASSERT_EQ(scenario.steps.size(), 2U);
    EXPECT_EQ(stepAs<CallStatusNote>(scenario, 1).callId, 5);
    EXPECT_THROW((void)ScenarioParser::parseFile(dir / "missing.txt"), runtime::pruntime_error);
}

} // namespace
