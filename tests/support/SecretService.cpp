#include "tests/support/SecretService.h"

#include "tests/support/announcing_process.h"
#include "tests/support/run_process.h"
#include "tests/support/wait_for.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>

extern char** environ;

namespace testing_support {

bool SecretService::onBus() {
    const process_result owner = runProcess(
        {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
    return owner.exitCode == 0 && owner.output.find("boolean true") != std::string::npos;
}

namespace {

// The daemon keeps its keyrings under XDG_DATA_HOME and its control socket under XDG_RUNTIME_DIR.
std::vector<std::string> daemonEnvironment(const temp_dir& folder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=") &&
            !entry.starts_with("XDG_RUNTIME_DIR="))
            variables.push_back(entry);
    }
    variables.push_back("HOME=" + folder.path().string());
    variables.push_back("XDG_DATA_HOME=" + (folder / "data").string());
    variables.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());
    return variables;
}

} // namespace

SecretService::SecretService() {
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    // --unlock reads the login keyring's password from standard input.
    std::ofstream(folder_ / "password") << "test";
    std::vector<std::string> arguments = {"gnome-keyring-daemon", "--unlock", "--foreground",
                                          "--components=secrets"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = daemonEnvironment(folder_);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, (folder_ / "password").c_str(), O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "daemon.log").c_str(), O_WRONLY | O_CREAT,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = ::posix_spawnp(&daemon_, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start gnome-keyring-daemon");
    if (!waitFor(onBus)) {
        killAndReap(daemon_);
        throw std::runtime_error("gnome-keyring-daemon did not appear on the session bus");
    }
}

SecretService::~SecretService() {
    killAndReap(daemon_);
}

std::optional<std::string> SecretService::lookup(const std::string& service, const std::string& user) {
    const process_result found = runProcess({"secret-tool", "lookup", "server", service, "user", user});
    if (found.exitCode != 0)
        return std::nullopt;
    return found.output;
}

} // namespace testing_support
