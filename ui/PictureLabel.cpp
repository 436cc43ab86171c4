#include "ui/PictureLabel.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in the static ui library, whose resource initialiser the linker drops unless someone
// calls it; Q_INIT_RESOURCE has to be used outside any namespace.
static void initDialogResources() {
    Q_INIT_RESOURCE(dialogs);
}

namespace ui {

PictureLabel::PictureLabel(const QString& resource, QWidget* parent) : QLabel(parent) {
    initDialogResources();
    setPicture(resource);
}

void PictureLabel::setPicture(const QString& resource) {
    QSvgRenderer renderer(resource);
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(renderer.defaultSize() * ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    setPixmap(picture);
    setFixedSize(renderer.defaultSize());
}

} // namespace ui
