#include "tests/support/XvfbDisplay.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_for.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <gmock/gmock.h>

#include <memory>
#include <string_view>

namespace {

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests"))
            return true;
    return false;
}

} // namespace

// Desktop tests share one private display with a tray host and one application object per test program.
int main(int argc, char** argv) {
    testing_support::temp_dir home;
    testing_support::useTestHome(home);
    testing::InitGoogleMock(&argc, argv);
    if (listingOnly(argc, argv))
        return RUN_ALL_TESTS();
    testing_support::XvfbDisplay display;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool trayReady = testing_support::waitFor([] {
        QApplication::processEvents();
        return QSystemTrayIcon::isSystemTrayAvailable();
    });
    if (!trayReady) {
        fprintf(stderr, "no notification area appeared on %s\n", display.name().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}

// Sanitizer findings inside the system's X keyboard and D-Bus libraries, which the tests cannot mend.
extern "C" const char* __asan_default_suppressions() {
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
