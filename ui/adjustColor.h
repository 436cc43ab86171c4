#pragma once

#include <QColor>

namespace ui {

// The menu's shades of a palette colour: lightness and saturation (each 0 to 255) move the given percent of
// the way towards 255 (positive) or towards 0 (negative); the hue stays.
[[nodiscard]] QColor adjustColor(const QColor& color, int lightnessPercent, int saturationPercent);

} // namespace ui
