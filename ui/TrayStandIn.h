#pragma once

#include <QWidget>

class QLabel;
class QMenu;

namespace ui {

// Where no notification area exists, this small window stands in for the tray icon: the program's status
// and a button for each command of the tray menu, sharing the menu's actions and so their texts and greying.
class TrayStandIn : public QWidget {
    Q_OBJECT
public:
    explicit TrayStandIn(const QMenu& menu);

    void setStatus(const QString& tooltip);

protected:
    // Closing would leave nothing to reach the program by, so the window only goes down to the taskbar.
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* status_;
};

} // namespace ui
