#include "ui/windowHelpers.h"

#include "tests/ui/ModalDriving.h"
#include "ui/HyperlinkLabel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ui_testing::processUntil;
using ui_testing::whenShown;

// As "#rrggbb", which a failure prints readably.
std::string colourAt(QWidget& widget, QPoint point) {
    return widget.grab().toImage().pixelColor(point).name().toStdString();
}

TEST(messageBoxTest, ShowsTheTextTopMostOnWhiteAndReturnsTheButtonPressed) {
    using box_call = std::function<QMessageBox::StandardButton()>;
    const struct {
        const char* name;
        box_call show;
        const char* caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
    } rows[] = {
        {"default caption",
         [] { return ui::messageBox(nullptr, "There are no chat messages to save so far"); }, "Varnolt",
         QMessageBox::Information, QMessageBox::Ok},
        {"question answered no",
         [] {
             return ui::messageBox(nullptr, "Would you like to record this call?", "Varnolt",
                                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
         },
         "Varnolt", QMessageBox::Question, QMessageBox::No},
        {"own caption and error icon",
         [] {
             return ui::messageBox(nullptr, "The operation is not supported for Custom IMAP server",
                                   "View past conversations on Server", QMessageBox::Critical);
         },
         "View past conversations on Server", QMessageBox::Critical, QMessageBox::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString text;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            text = box.text();
            EXPECT_EQ(box.objectName(), "messageBox");
            EXPECT_EQ(box.windowTitle(), row.caption);
            EXPECT_EQ(box.icon(), row.icon);
            EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_FALSE(box.windowIcon().isNull());
            EXPECT_EQ(colourAt(box, {1, box.height() - 2}), "#ffffff");
            if (row.icon == QMessageBox::Information)
                ui_testing::screenshotOf(box, "message-box");
            box.button(row.press)->click();
        });

        EXPECT_EQ(row.show(), row.press);
        EXPECT_FALSE(text.isEmpty());
    }
}

TEST(bringToForegroundTest, ShowsRestoresAndActivatesTheWindow) {
    const struct {
        const char* name;
        std::function<void(QWidget& window, QWidget& other)> prepare;
    } rows[] = {
        {"never shown", [](QWidget&, QWidget&) {}},
        {"minimised", [](QWidget& window, QWidget&) { window.showMinimized(); }},
        {"behind another window",
         [](QWidget& window, QWidget& other) {
             window.show();
             other.show();
             other.activateWindow();
             EXPECT_TRUE(processUntil([&] { return other.isActiveWindow(); }));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDialog window;
        QDialog other;
        row.prepare(window, other);

        ui::bringToForeground(&window);

        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(processUntil([&] { return window.isActiveWindow(); }));
    }
}

TEST(applyDialogLookTest, PaintsTheDialogBackgroundAndLeavesItsLabelsTransparent) {
    QDialog dialog;
    auto* label = new QLabel("Notes:", &dialog);
    (new QVBoxLayout(&dialog))->addWidget(label);

    ui::applyDialogLook(&dialog);
    dialog.show();

    const std::string background = "#fafafc"; // RGB 250, 250, 252
    EXPECT_EQ(colourAt(dialog, {1, 1}), background);
    EXPECT_EQ(colourAt(*label, {label->width() - 1, label->height() - 1}), background);
    EXPECT_FALSE(dialog.windowIcon().isNull()) << "the product's icon in the title bar and task bar";
}

TEST(HyperlinkLabelTest, IsBlueWithTheHandCursorAndUnderlinedOnlyWhileHovered) {
    QWidget window;
    auto* link = new ui::HyperlinkLabel("support@varnolt.example", &window);
    auto* elsewhere = new QLabel("Any question/bug report?", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(link);
    layout->addWidget(elsewhere);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(link->palette().color(QPalette::WindowText).name(), "#0000c0");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(link->font().underline());
    QTest::mouseMove(link, link->rect().center());
    EXPECT_TRUE(processUntil([&] { return link->font().underline(); }));
    QTest::mouseMove(elsewhere, elsewhere->rect().center());
    EXPECT_TRUE(processUntil([&] { return !link->font().underline(); }));
}

TEST(HyperlinkLabelTest, IsClickedOnlyByALeftButtonReleasedOverIt) {
    const struct {
        const char* name;
        Qt::MouseButton button;
        bool releasedOutside;
        int clicks;
    } rows[] = {
        {"left click", Qt::LeftButton, false, 1},
        {"right click", Qt::RightButton, false, 0},
        {"pressed, dragged off and released", Qt::LeftButton, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ui::HyperlinkLabel link("https://varnolt.example/notice");
        link.show();
        QSignalSpy clicked(&link, &ui::HyperlinkLabel::clicked);
        const QPoint inside = link.rect().center();

        QTest::mousePress(&link, row.button, {}, inside);
        QTest::mouseRelease(&link, row.button, {}, row.releasedOutside ? QPoint(-5, -5) : inside);

        EXPECT_EQ(clicked.count(), row.clicks);
    }
}

} // namespace
