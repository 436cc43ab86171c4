#include "web/NorvaneServerImpl.h"

#include "tests/support/HttpsServer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace web {
namespace {

using testing::ElementsAre;
using testing_support::waitFor;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A stand-in for the program's own executable that writes down each start as one line, its arguments
// each followed by "|".
class ArgumentRecorder {
public:
    ArgumentRecorder() {
        std::ofstream(program()) << "#!/bin/sh\nline=$(printf '%s|' \"$@\")\necho \"$line\" >> '"
                                 << (folder / "starts").string() << "'\n";
        std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
    }

    [[nodiscard]] std::filesystem::path program() const { return folder / "varnolt"; }
    // One line per start that has written its line so far.
    [[nodiscard]] std::vector<std::string> starts() const {
        std::vector<std::string> lines;
        std::istringstream text(fileText(folder / "starts"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    testing_support::temp_dir folder;
};

TEST(NorvaneServerImplTest, RegistrationPostsTheServiceAddressWithTheWholeQuery) {
    testing_support::HttpsServer server;
    server.respond("/service/register", 200, "OK", "registered");
    struct row {
        const char* name;
        const char* user;
        bool notify;
        const char* target;
    };
    const row rows[] = {
        {"plain address, notify", "john.smith@example.com", true,
         "/service/register?user=john.smith%40example.com&notify=1&version=2.4.3"},
        {"plus and ampersand stay part of the address", "john+a&b@example.com", false,
         "/service/register?user=john%2Ba%26b%40example.com&notify=0&version=2.4.3"},
    };
    NorvaneServerImpl service({server.baseAddress() + "service/", {}, server.caFile()});
    for (const row& row : rows)
        service.registerUser(row.user, row.notify);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == std::size(rows); }));
    const auto received = server.requests();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(received[i].method, "POST");
        EXPECT_EQ(received[i].target, rows[i].target);
        EXPECT_EQ(received[i].body, "");
    }
}

TEST(NorvaneServerImplTest, StatisticsGoThroughAChildStartedWithTheNavigateSwitch) {
    const std::string c128(128, 'c');
    struct row {
        const char* name;
        std::function<void(NorvaneServerImpl&)> call;
        std::string path;
    };
    const row rows[] = {
        {"a path as given", [](NorvaneServerImpl& service) { service.navigate("stat/first_run"); },
         "stat/first_run"},
        {"a short cause, encoded", [](NorvaneServerImpl& service) { service.loginFailed("bad pass & more"); },
         "stat/first_login_failure?cause=bad%20pass%20%26%20more"},
        {"a cause of exactly 128 characters stays whole",
         [&c128](NorvaneServerImpl& service) { service.loginFailed(c128); },
         "stat/first_login_failure?cause=" + c128},
        {"a cause of 200 characters is cut to 128 and EOL",
         [](NorvaneServerImpl& service) { service.loginFailed(std::string(200, 'c')); },
         "stat/first_login_failure?cause=" + c128 + "EOL"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const ArgumentRecorder child;
        NorvaneServerImpl service({"https://127.0.0.1:1/service/", child.program(), {}});
        service.setPingsAllowed(true);
        rows[i].call(service);
        ASSERT_TRUE(waitFor([&] { return !child.starts().empty(); }));
        EXPECT_THAT(child.starts(), ElementsAre("-navigate|" + rows[i].path + "|"));
    }
}

// Nothing is started before the user agreed: a ping asked for before the answer waits for it, and a "no"
// drops it and the pings after it. New options ask again. Each row ends with a ping after a yes, the line
// waited for.
TEST(NorvaneServerImplTest, PingsWaitForTheUsersAnswerAndGoOnlyWithAYes) {
    const struct {
        const char* name;
        std::function<void(NorvaneServerImpl&, const norvane_options&)> steps;
        std::vector<std::string> started;
    } rows[] = {
        {"yes: the waiting ping goes, and those after it",
         [](NorvaneServerImpl& service, const norvane_options&) {
             service.navigate("stat/first_run");
             service.setPingsAllowed(true);
             service.navigate("stat/first_login_attempt");
         },
         {"-navigate|stat/first_run|", "-navigate|stat/first_login_attempt|"}},
        {"no: neither the waiting ping nor those after it",
         [](NorvaneServerImpl& service, const norvane_options&) {
             service.navigate("stat/first_run");
             service.setPingsAllowed(false);
             service.navigate("stat/first_login_attempt");
         },
         {}},
        {"new options forget the answer and the waiting pings",
         [](NorvaneServerImpl& service, const norvane_options& options) {
             service.setPingsAllowed(true);
             service.configure(options);
             service.navigate("stat/first_run");
             service.configure(options);
         },
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ArgumentRecorder child;
        const norvane_options options{"https://127.0.0.1:1/service/", child.program(), {}};
        NorvaneServerImpl service(options);
        row.steps(service, options);
        service.setPingsAllowed(true);
        service.navigate("stat/last");
        std::vector<std::string> started = row.started;
        started.push_back("-navigate|stat/last|");
        // Children run side by side, so their lines come in any order.
        ASSERT_TRUE(waitFor([&] { return child.starts().size() >= started.size(); }));
        EXPECT_THAT(child.starts(), testing::UnorderedElementsAreArray(started));
    }
}

} // namespace
} // namespace web
