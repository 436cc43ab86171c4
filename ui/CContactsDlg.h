#pragma once

#include "ui/ContactLoader.h"

#include <QDialog>
#include <QString>

namespace ui {

// Picks forward addresses from the user's contacts, downloaded on a thread of its own while a marquee
// runs. After OK, result() holds the chosen addresses joined with " , ".
class CContactsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CContactsDlg(ContactLoader contacts, QWidget* owner = nullptr);
    ~CContactsDlg() override;

    [[nodiscard]] QString result() const;
};

} // namespace ui
