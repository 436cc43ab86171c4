/*
 * Runs gnome-keyring-daemon as a child process with its folders inside a temporary one, and talks
 * to it through dbus-send and secret-tool. The constructor returns only once the service name has
 * an owner on the session bus, so calls can follow at once. The static methods use no state of the
 * object: they reach whichever service owns that name on the caller's bus, and take their answers
 * from the exit code and printed text of the tools.
 */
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

namespace {

// The question goes to the bus itself, so asking does not start the service. A failed dbus-send
// counts as not owned.
bool ownedOnBus(const std::string& name) {
    const process_result owner =
        runProcess({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return owner.exitCode == 0 && owner.output.find("boolean true") != std::string::npos;
}

process_result callService(const std::string& method, const std::vector<std::string>& arguments) {
    std::vector<std::string> call = {"dbus-send",
                                     "--session",
                                     "--print-reply",
                                     "--dest=org.freedesktop.secrets",
                                     "/org/freedesktop/secrets",
                                     "org.freedesktop.Secret.Service." + method};
    call.insert(call.end(), arguments.begin(), arguments.end());
    process_result answer = runProcess(call);
    if (answer.exitCode != 0)
        throw std::runtime_error("the Secret Service refused " + method);
    return answer;
}

} // namespace

bool SecretService::onBus() {
    return ownedOnBus("org.freedesktop.secrets");
}

bool SecretService::prompterOnBus() {
    return ownedOnBus("org.gnome.keyring.SystemPrompter");
}

namespace {

// The daemon keeps its keyrings under XDG_DATA_HOME and its control socket under XDG_RUNTIME_DIR.
std::vector<std::string> daemonEnvironment(const temp_dir& folder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // The old values have to go: with two entries for HOME, a lookup commonly finds the first,
        // the inherited one. The rest stays, so a session bus address set by the test reaches the
        // daemon.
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

SecretService::SecretService(keyrings start) {
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    // --unlock reads the login keyring's password from standard input and creates that keyring.
    std::ofstream(folder_ / "password") << "test";
    std::vector<std::string> arguments = {"gnome-keyring-daemon", "--foreground", "--components=secrets"};
    if (start == keyrings::login)
        arguments.emplace_back("--unlock");
    // argv and envp hold bare pointers into arguments and variables, so those vectors must stay
    // alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = daemonEnvironment(folder_);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The actions run in the child in this order: descriptor 1 must be the log before 2 becomes
    // its copy. The password file is already complete, since its temporary stream closed at the
    // end of its statement.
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
        // The destructor does not run for a constructor that throws, so the child must be ended
        // here.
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

// The script gets its input as positional parameters, so secret, label and attributes need no
// quoting: the second "sh" is $0, then come secret and label, and after shift 2 the attribute
// pairs remain as "$@". The pipeline's exit code is that of secret-tool.
void SecretService::store(const std::string& label, const attributes& entry, const std::string& secret) {
    // secret-tool reads the secret from its standard input.
    std::vector<std::string> command = {"sh",
                                        "-c",
                                        "secret=$1; label=$2; shift 2; "
                                        "printf %s \"$secret\" | secret-tool store --label=\"$label\" \"$@\"",
                                        "sh",
                                        secret,
                                        label};
    for (const auto& [name, value] : entry) {
        command.push_back(name);
        command.push_back(value);
    }
    if (runProcess(command).exitCode != 0)
        throw std::runtime_error("secret-tool could not store the entry " + label);
}

long SecretService::count(const attributes& match) {
    std::string pairs;
    // dbus-send takes a dictionary as one flat list: {server, a} and {user, b} become
    // "server,a,user,b". Names and values must not contain a comma.
    for (const auto& [name, value] : match)
        pairs += (pairs.empty() ? "" : ",") + name + "," + value;
    const std::string found = callService("SearchItems", {"dict:string:string:" + pairs}).output;
    long items = 0;
    // SearchItems answers with two arrays, unlocked and locked items, and dbus-send prints "object
    // path" before each entry. One unlocked and two locked items therefore count as 3.
    for (auto at = found.find("object path"); at != std::string::npos; at = found.find("object path", at + 1))
        ++items;
    return items;
}

void SecretService::lockDefault() {
    const std::string alias = callService("ReadAlias", {"string:default"}).output;
    // The path is the text between the first two double quotes. Without a quote, start + 1 wraps
    // to 0 and the check below throws.
    const auto start = alias.find('"');
    const auto end = alias.find('"', start + 1);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no default collection to lock");
    callService("Lock", {"array:objpath:" + alias.substr(start + 1, end - start - 1)});
}

} // namespace testing_support
