#include "ui/TrayStandIn.h"

#include "ui/windowHelpers.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QWidget* separatorLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* commandButton(QAction* action) {
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
