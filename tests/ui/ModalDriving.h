#pragma once

#include "tests/support/XvfbDisplay.h"
#include "tests/support/wait_for.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace ui_testing {

// Runs the event loop until the condition holds.
template <class Predicate> [[nodiscard]] bool processUntil(Predicate predicate) {
    return testing_support::waitFor([&] {
        QApplication::processEvents();
        return predicate();
    });
}

// Saves the screen once the window has been painted on it.
inline void screenshotOf(QWidget& window, const std::string& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QApplication::processEvents();
    testing_support::screenshot(name);
}

// Works a dialog that exec() shows later: once a dialog of that class is the active modal widget, the
// steps run inside whichever event loop is running then, also one nested in another dialog's. A dialog
// the steps leave open is rejected, so that a failed step ends the test instead of hanging it.
template <class Dialog> void whenShown(std::function<void(Dialog&)> steps) {
    auto* poll = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(poll, &QTimer::timeout, [poll, steps, deadline] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        const bool shown = dialog != nullptr && dialog->isVisible();
        if (!shown && std::chrono::steady_clock::now() < deadline)
            return;
        poll->deleteLater();
        poll->stop();
        if (!shown) {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " was shown";
            return;
        }
        steps(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the steps left the " << Dialog::staticMetaObject.className() << " open";
            dialog->reject();
        }
    });
    poll->start(5);
}

} // namespace ui_testing
