#pragma once

#include <QDialog>
#include <functional>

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
};

} // namespace ui
