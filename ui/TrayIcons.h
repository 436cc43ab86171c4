#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>

namespace ui {

// The pictures of the tray and its menu, drawn in SVG under ":/tray/<resource number>.svg".
class TrayIcons {
public:
    // The picture with that resource number, rendered crisp at the panel and menu sizes; null for an
    // unknown number.
    [[nodiscard]] static QIcon icon(int32_t resource);
    // A picture by resource name, for those that are not plain numbers such as the menu images.
    [[nodiscard]] static QIcon icon(const QString& name);
};

} // namespace ui
