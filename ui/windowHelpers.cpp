#include "ui/windowHelpers.h"

#include "ui/TrayIcons.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ui {

namespace {

// The product's picture, which the task bar and the window switcher show for each window.
constexpr int productIcon = 2;

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text, const QString& caption,
                                       QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    return static_cast<QMessageBox::StandardButton>(
        createMessageBox(owner, text, caption, icon, buttons)->exec());
}

std::unique_ptr<QMessageBox> createMessageBox(QWidget* owner, const QString& text, const QString& caption,
                                              QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    // Top-most, so that a box raised while the user works in another program is still seen.
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, owner,
                                             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                 Qt::WindowStaysOnTopHint);
    box->setObjectName(QStringLiteral("messageBox"));
    // The box's labels fill no background of their own, so they stay transparent over the white.
    fillBackground(box.get(), Qt::white);
    box->setWindowIcon(TrayIcons::icon(productIcon));
    return box;
}

void bringToForeground(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void applyDialogLook(QWidget* dialog) {
    fillBackground(dialog, QColor(250, 250, 252));
    dialog->setWindowIcon(TrayIcons::icon(productIcon));
}

} // namespace ui
