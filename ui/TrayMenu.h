#pragma once

#include "core/MailServerData.h"

#include <QMenu>

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {

class MenuStyle;

// The commands of the tray menu; 57664 is also what a second start of the program sends.
enum TrayCommand : int {
    conversationsOnServer = 40021,
    conversationsOnThisPc = 40020,
    saveActiveChats = 40024,
    toggleRecording = 40018,
    settings = 40002,
    about = 57664,
    reportProblem = 40017,
    exitProgram = 57665,
};

// What the menu's texts and greying depend on.
struct TrayMenuState {
    bool recording = false;
    bool callActive = false;
    bool initialised = false;
    core::MailProvider provider = core::MailProvider::Gmail;
};

// The tray icon's menu in its own flat look. "Conversations on Server..." is the default item. Each
// action is named "command<id>" and triggers command(id).
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    TrayMenu();
    ~TrayMenu() override;

    // Texts and greying for the state, just before the menu shows.
    void update(const TrayMenuState& state);
    // The command of the default item, which a double click on the tray icon runs; none while that item is
    // greyed. Call update() first, so the greying is current.
    [[nodiscard]] std::optional<int> defaultCommand() const;

signals:
    void command(int id);

private:
    QAction* addCommand(TrayCommand id, const QString& text);
    [[nodiscard]] QAction* action(TrayCommand id) const;

    std::unique_ptr<MenuStyle> style_;
};

} // namespace ui
