#include "ui/TrayMenu.h"

#include "ui/MenuStyle.h"
#include "ui/TrayIcons.h"

namespace ui {

namespace {

QString actionName(TrayCommand id) {
    return QStringLiteral("command%1").arg(static_cast<int>(id));
}

} // namespace

TrayMenu::TrayMenu() : style_(std::make_unique<MenuStyle>()) {
    setObjectName(QStringLiteral("trayMenu"));
    setStyle(style_.get());
    QAction* server = addCommand(conversationsOnServer, QStringLiteral("Conversations on Server..."));
    server->setIcon(TrayIcons::icon(QStringLiteral("107-2")));
    addCommand(conversationsOnThisPc, QStringLiteral("Conversations on this PC..."));
    addCommand(saveActiveChats, QStringLiteral("Save active chats now"));
    addSeparator();
    addCommand(toggleRecording, QStringLiteral("Stop recording"));
    addSeparator();
    addCommand(settings, QStringLiteral("Settings..."));
    addCommand(about, QStringLiteral("About..."));
    addCommand(reportProblem, QStringLiteral("Report a problem..."));
    addSeparator();
    addCommand(exitProgram, QStringLiteral("E&xit"));
    setDefaultAction(server);
}

// The style goes after the menu has let go of it.
TrayMenu::~TrayMenu() {
    setStyle(nullptr);
}

QAction* TrayMenu::addCommand(TrayCommand id, const QString& text) {
    QAction* added = addAction(text);
    added->setObjectName(actionName(id));
    added->setData(static_cast<int>(id));
    connect(added, &QAction::triggered, this, [this, id] { emit command(id); });
    return added;
}

QAction* TrayMenu::action(TrayCommand id) const {
    return findChild<QAction*>(actionName(id));
}

void TrayMenu::update(const TrayMenuState& state) {
    QAction* recording = action(toggleRecording);
    // By the flags, not the state: a mailbox out of reach outranks the recording in the state.
    const bool canStart = !state.recording && state.callActive && state.initialised;
    recording->setText(canStart ? QStringLiteral("Start recording") : QStringLiteral("Stop recording"));
    recording->setEnabled(canStart || state.recording);
    action(conversationsOnServer)
        ->setEnabled(state.provider != core::MailProvider::Custom &&
                     state.provider != core::MailProvider::Offline);
    action(settings)->setEnabled(state.initialised);
}

std::optional<int> TrayMenu::defaultCommand() const {
    const QAction* chosen = defaultAction() ? defaultAction() : actions().value(0);
    if (!chosen || !chosen->isEnabled())
        return std::nullopt;
    return chosen->data().toInt();
}

} // namespace ui
