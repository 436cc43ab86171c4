#pragma once

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A private X display for desktop tests: Xvfb with trayer as the notification-area host, published through
// DISPLAY. The previous DISPLAY is restored and both programs stopped on destruction.
class XvfbDisplay {
public:
    enum class TrayHost { started, later };

    // With TrayHost::later the display has no notification area until startTrayHost().
    explicit XvfbDisplay(TrayHost trayHost = TrayHost::started);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void startTrayHost();

private:
    temp_dir folder_;
    pid_t server_ = -1;
    std::string name_;
    std::optional<std::string> previousName_;
    std::unique_ptr<child_process> trayHost_;
};

// Saves the whole screen as <build>/screenshots/<name>.png, kept as a test artifact.
void screenshot(const std::string& name);

} // namespace testing_support
