#pragma once

#include <QObject>

namespace ui {
class CMainDlg;
}

namespace app {

// The tray application's presence on the session bus: owning the name marks the single running instance,
// and Command(id) runs a window command there, as a second start does with "About..." (57664).
class MainWindowService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varnolt.MainWindow")
public:
    static constexpr const char* busName = "org.varnolt.MainWindow";
    static constexpr const char* objectPath = "/MainWindow";
    static constexpr const char* interfaceName = "org.varnolt.MainWindow";

    // Takes the name for this process; false when another instance owns it.
    [[nodiscard]] static bool claimName();

    explicit MainWindowService(ui::CMainDlg& window);
    // Exports Command on the object path.
    [[nodiscard]] bool publish();

public slots:
    // Queued onto the window's thread, so the caller never waits for a dialog.
    Q_SCRIPTABLE void Command(uint id);

private:
    ui::CMainDlg& window_;
};

} // namespace app
