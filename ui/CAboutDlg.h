#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace core {
class Plugin;
}

namespace ui {

// Version, support address and notice; its "Settings" button hands over to the tray window's settings
// command.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(core::Plugin& plugin, std::function<void()> openSettings, QWidget* owner = nullptr);

private:
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] QWidget* createTexts();
    [[nodiscard]] QWidget* createButtons();
    void openSettings();

    core::Plugin& plugin_;
    std::function<void()> openSettings_;
    QPushButton* settingsButton_;
};

} // namespace ui
