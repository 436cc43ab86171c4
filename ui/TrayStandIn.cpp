#include "ui/TrayStandIn.h"

#include "ui/windowHelpers.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QWidget* separatorLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A push button rather than a tool button: a tool button drops the "..." that says a command opens a window.
QWidget* commandButton(QAction* action) {
    auto* button = new QPushButton(action->icon(), action->text());
    button->setObjectName(action->objectName());
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px"));
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

} // namespace

TrayStandIn::TrayStandIn(const QMenu& menu) : status_(new QLabel) {
    setObjectName(QStringLiteral("trayStandIn"));
    setWindowTitle(QStringLiteral("Varnolt"));
    applyDialogLook(this);
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(
        QStringLiteral("This desktop has no notification area for the Varnolt tray icon, so its commands are "
                       "here. Varnolt keeps working; the icon takes over once a notification area appears."));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);
    for (QAction* action : menu.actions())
        layout->addWidget(action->isSeparator() ? separatorLine() : commandButton(action));
    setMinimumWidth(320);
}

void TrayStandIn::setStatus(const QString& tooltip) {
    status_->setText(tooltip);
}

void TrayStandIn::closeEvent(QCloseEvent* event) {
    event->ignore();
    showMinimized();
}

} // namespace ui
