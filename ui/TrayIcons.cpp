#include "ui/TrayIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in the static ui library, whose resource initialiser the linker drops unless it is
// called; Q_INIT_RESOURCE has to be used outside any namespace.
static void initTrayResources() {
    Q_INIT_RESOURCE(tray);
}

namespace ui {

namespace {

// Rendering each size from the drawing keeps thin strokes sharp at 16 and 22 pixels, where a scaled
// pixmap blurs.
constexpr int sizes[] = {16, 22, 24, 32, 48, 64};

QIcon rendered(const QString& name) {
    initTrayResources();
    QSvgRenderer renderer(QStringLiteral(":/tray/%1.svg").arg(name));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon TrayIcons::icon(int32_t resource) {
    return icon(QString::number(resource));
}

// The tray asks every 250 ms while animating, so each picture is rendered once.
QIcon TrayIcons::icon(const QString& name) {
    static QHash<QString, QIcon> cache;
    auto found = cache.find(name);
    if (found == cache.end())
        found = cache.insert(name, rendered(name));
    return *found;
}

} // namespace ui
