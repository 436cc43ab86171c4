#pragma once

#include <QLabel>

namespace ui {

// One of the dialogs' SVG pictures, drawn at its own size and sharp on high-density screens; the
// transparent parts show the dialog's background.
class PictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit PictureLabel(const QString& resource, QWidget* parent = nullptr);

    void setPicture(const QString& resource);
};

} // namespace ui
