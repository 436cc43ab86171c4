#include "plugin/ServerFactory.h"

#include "core/FileServer.h"
#include "core/NetworkKey.h"
#include "core/NullServer.h"
#include "mailbox/ImapServer.h"
#include "runtime/protection.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace skype {
namespace {

// The factory's servers report forwarding outcomes here; these tests forward nothing.
class IgnoredForwarding final : public mailbox::IForwardingEventObserver {
public:
    void onForwarded() override {}
    void onForwardFailed(const std::string&) override {}
};

class ServerFactoryTest : public testing::Test {
protected:
    [[nodiscard]] std::unique_ptr<core::Server> serverFor(const std::string& file) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
        core::IniProperties settings(core::skypeNetworkKey, path.string(),
                                     runtime::protection_key("testkey1"));
        return createServer(settings, forwarding);
    }

    mutable IgnoredForwarding forwarding;
    testing_support::temp_dir folder;
    std::filesystem::path path = folder / "varnolt.ini";
};

TEST_F(ServerFactoryTest, TheDebuggingFileComesBeforeTheMailbox) {
    const auto outFile = folder / "chats.txt";
    const auto server =
        serverFor("[DEBUG]\noutfile=" + outFile.string() + "\n[CONNECTION]\nmail_server=offline\n");
    EXPECT_NE(dynamic_cast<core::FileServer*>(server.get()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(outFile));
}

TEST_F(ServerFactoryTest, OfflineModeStoresNothing) {
    const auto server = serverFor("[CONNECTION]\nmail_server=offline\n");
    EXPECT_NE(dynamic_cast<core::NullServer*>(server.get()), nullptr);
}

TEST_F(ServerFactoryTest, AMailboxTakesTheChatSavePeriod) {
    const struct {
        const char* name;
        std::string file;
        int32_t period;
    } rows[] = {
        {"gmail by default", "", 7200},
        {"shortest period", "[CONNECTION]\nmail_server=yahoo\n[ADVANCED]\nchat_save_period=0\n", 1800},
        {"longest period", "[CONNECTION]\nmail_server=custom\n[ADVANCED]\nchat_save_period=5\n", 43200},
        {"unknown index", "[ADVANCED]\nchat_save_period=9\n", 7200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto server = serverFor(row.file);
        const auto* mailbox = dynamic_cast<mailbox::ImapServer*>(server.get());
        ASSERT_NE(mailbox, nullptr);
        EXPECT_EQ(mailbox->chatActivePeriod(), row.period);
    }
}

} // namespace
} // namespace skype
