#include "app/Run.h"

#include "app/CommandLine.h"
#include "app/Jobs.h"
#include "app/LogFile.h"
#include "core/FatalError.h"
#include "runtime/folders.h"
#include "runtime/log.h"
#include "runtime/os_info.h"
#include "runtime/product.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace app {
namespace {

constexpr const char* usage =
    "Usage: varnolt [-show | -uninstall | -navigate PATH]\n"
    "\n"
    "Stores your Skype chats and call recordings in your mailbox. Without a switch it starts the tray\n"
    "application, or opens the About window of the one already running.\n"
    "\n"
    "  -show            open the About window of the running instance\n"
    "  -navigate PATH   load the statistics page PATH\n"
    "  -uninstall       open the feedback page\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Settings and log: $XDG_CONFIG_HOME/Varnolt (varnolt.ini, varnolt.log)\n";

std::filesystem::path settingsPath() {
    return runtime::appDataFolder() / "varnolt.ini";
}

int runJob(const Job& job, int& argc, char** argv) {
    switch (job.kind) {
    case Job::Kind::uninstall:
        return uninstall();
    case Job::Kind::show:
        return show();
    case Job::Kind::navigate:
        return navigate(settingsPath(), job.argument);
    default:
        return launch(settingsPath(), argc, argv);
    }
}

// A crash path for the tests of the crash reporter, compiled into test builds only.
void failWhenAskedByTest() {
#ifdef VARNOLT_TEST_HOOKS
    if (const char* message = std::getenv("VARNOLT_TEST_FATAL_ERROR"))
        core::fatalError(message);
#endif
}

} // namespace

int Run(int& argc, char** argv) {
    const Job job = parseCommandLine(commandLineOf(argc, argv));
    if (job.kind == Job::Kind::help) {
        std::fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    if (job.kind == Job::Kind::version) {
        std::printf("%s %s\n", runtime::product::name, runtime::product::version);
        return EXIT_SUCCESS;
    }
    LogFile log;
    log.open(runtime::appDataFolder() / "varnolt.log");
    runtime::logDebug("Run() enter");
    runtime::logNotice("OS version: %s, Def browser: %s", runtime::osVersionText().c_str(),
                       runtime::defaultBrowserApplication().c_str());
    failWhenAskedByTest();
    const int result = runJob(job, argc, argv);
    runtime::logDebug("Run() exit");
    return result;
}

} // namespace app
