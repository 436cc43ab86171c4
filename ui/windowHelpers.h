#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

namespace ui {

// The program's message box: top-most, on white, captioned with the product name unless told otherwise.
QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                       const QString& caption = QStringLiteral("Varnolt"),
                                       QMessageBox::Icon icon = QMessageBox::Information,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The same box prepared but not shown, for a caller that adds buttons of its own.
[[nodiscard]] std::unique_ptr<QMessageBox> createMessageBox(QWidget* owner, const QString& text,
                                                            const QString& caption, QMessageBox::Icon icon,
                                                            QMessageBox::StandardButtons buttons);

// Raises, activates and shows the window, restored when it was minimised.
void bringToForeground(QWidget* window);

// The common background of the program's dialogs and wizard pages (RGB 250, 250, 252), and the product's
// window icon.
void applyDialogLook(QWidget* dialog);

} // namespace ui
