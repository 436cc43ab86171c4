/*
 * Runs the demo from the command line: it starts the simulated Skype and then Varnolt, waits for
 * the expected mails, and prints the mailbox summary and the files on disk. With --keep it then
 * stays up, showing how to connect, until a signal arrives. Command line errors and failures while
 * running both travel as exceptions to main, which prints them and returns 1. A single atomic flag
 * links the signal handlers with the waiting loop and the demo system.
 */
#include "tests/system/DemoSystem.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Lives at namespace scope because a signal handler receives no context of its own, and because
// the demo system keeps a pointer to it through its options.
std::atomic<bool> interrupted = false;

void onInterrupt(int) {
    // Storing a flag is about all a signal handler may do; the stopping itself is left to normal
    // code that looks at the flag.
    interrupted = true;
}

struct arguments {
    demo::demo_options options;
    bool keep = false;
};

arguments parse(int argc, char** argv) {
    constexpr const char* usage =
        "usage: varnolt-demo VARNOLT SKYPESIM SCENARIO FOLDER [--keep] [--stereo] [--transcribe]";
    // The count includes the program's own name, so four required arguments make 5.
    if (argc < 5)
        throw std::invalid_argument(usage);
    arguments parsed;
    parsed.options.varnolt = argv[1];
    parsed.options.skypesim = argv[2];
    parsed.options.scenario = argv[3];
    parsed.options.folder = argv[4];
    // Each flag leads to the bool it switches on inside the result being built. The string_view
    // keys make the lookup compare text, where plain char pointers would compare addresses.
    const std::map<std::string_view, bool*> flags = {{"--keep", &parsed.keep},
                                                     {"--stereo", &parsed.options.stereo},
                                                     {"--transcribe", &parsed.options.transcribe}};
    // Flags are accepted only after the four positional arguments, in whatever order; a repeated
    // one changes nothing, and an unknown one ends the program with the usage text.
    for (int index = 5; index < argc; ++index) {
        const auto flag = flags.find(argv[index]);
        if (flag == flags.end())
            throw std::invalid_argument(usage);
        *flag->second = true;
    }
    parsed.options.interrupted = &interrupted;
    return parsed;
}

void step(const char* text) {
    // The flush by endl shows the step before the slow work it announces begins.
    std::cout << "demo: " << text << std::endl;
}

void printFiles(const demo::DemoSystem& system) {
    std::cout << "\nRecordings on disk (" << system.callFolder().string() << "):\n";
    // Recordings may lie in subfolders, hence the recursive walk. The extension must match
    // exactly, so a file ending in .MP3 would not be listed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(system.callFolder()))
        if (entry.path().extension() == ".mp3")
            std::cout << "  - " << entry.path().filename().string() << ", " << entry.file_size()
                      << " bytes\n";
    std::cout << "\nVarnolt's log:      " << system.logFile().string()
              << "\nVarnolt's settings: " << system.settingsFile().string() << "\n";
}

// The throwaway mailbox's certificate comes from a throwaway authority, which a mail client, openssl or
// Varnolt's wizard trusts only when told to.
void printTrustHint(const demo::DemoSystem& system) {
    const auto& mailbox = system.mailbox();
    const std::string caFile = mailbox.caFile().string();
    std::cout << "The server's certificate is signed by the throwaway authority in\n  " << caFile << "\n"
              << "Try it (then type: a1 LOGIN " << system.user() << " " << system.password() << "):\n"
              << "  openssl s_client -connect " << mailbox.host() << ":" << mailbox.imapsPort()
              << " -CAfile '" << caFile << "' -verify_ip " << mailbox.host()
              << " -verify_return_error -quiet\n"
              << "In a mail client: IMAP server " << mailbox.host() << ", port " << mailbox.imapsPort()
              << ", SSL/TLS, normal password; import that file as a trusted certificate authority.\n"
              << "Varnolt, and its wizard's Custom mail server, trust it through ca_file=" << caFile
              << " in [CONNECTION] of " << system.settingsFile().string() << "\n";
}

void keepRunning(const demo::DemoSystem& system) {
    std::cout << "\nEverything keeps running. Connect a mail client to the demo mailbox:\n"
              << "  IMAP " << system.mailbox().host() << " port " << system.mailbox().imapPort()
              << " (or IMAPS port " << system.mailbox().imapsPort() << "), user " << system.user()
              << ", password " << system.password() << "\n";
    printTrustHint(system);
    std::cout << "Varnolt's tray application talks on the bus " << system.busAddress() << "\n"
              << "Press Ctrl-C to stop everything." << std::endl;
    // The flag is polled, so a signal is noticed after at most about 200 ms.
    while (!interrupted)
        std::this_thread::sleep_for(200ms);
}

int run(const arguments& parsed) {
    step("starting a throwaway mailbox, a private session bus and the Skype client simulator");
    // The system is local to this function, so an exception from a later step destroys it before
    // main prints the error.
    demo::DemoSystem system(parsed.options);
    system.startSkype();
    step("starting varnolt");
    system.startVarnolt();
    step("waiting until the mailbox holds the two chats and the recorded call (about a minute)");
    system.waitForMails({2, 1}, 180s);
    std::cout << "\n" << system.readMailbox("summary", system.outputFolder());
    printFiles(system);
    if (parsed.keep)
        keepRunning(system);
    step("stopping varnolt through its tray menu's Exit, then everything else");
    // A nonzero exit code of Varnolt is reduced to 1 for the demo.
    return system.exitVarnolt() == 0 ? 0 : 1;
}

} // namespace

// Runs Varnolt's main job on throwaway local peers and prints what reached the mailbox.
int main(int argc, char** argv) {
    // Installed before anything starts, so that Ctrl-C during the start sets the flag and does not
    // kill the process on the spot.
    std::signal(SIGINT, &onInterrupt);
    std::signal(SIGTERM, &onInterrupt);
    // Catching here also guarantees that the stack is unwound: for an uncaught exception C++
    // leaves it open whether destructors run.
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "demo: " << error.what() << std::endl;
        return 1;
    }
}
