#include "ui/adjustColor.h"

#include <algorithm>

namespace ui {

namespace {

int moved(int value, int percent) {
    percent = std::clamp(percent, -100, 100);
    const int room = percent > 0 ? 255 - value : value;
    return value + room * percent / 100;
}

} // namespace

QColor adjustColor(const QColor& color, int lightnessPercent, int saturationPercent) {
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    int alpha = 0;
    color.toHsl().getHsl(&hue, &saturation, &lightness, &alpha);
    return QColor::fromHsl(hue, moved(saturation, saturationPercent), moved(lightness, lightnessPercent),
                           alpha)
        .toRgb();
}

} // namespace ui
