#include "ui/adjustColor.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(adjustColorTest, MovesLightnessAndSaturationTheirPercentOfTheWay) {
    const struct {
        const char* name;
        QColor colour;
        int lightness;
        int saturation;
        QColor expected;
    } rows[] = {
        {"nothing moved", QColor(128, 128, 128), 0, 0, QColor(128, 128, 128)},
        {"black all the way up", QColor(0, 0, 0), 100, 0, QColor(255, 255, 255)},
        {"white all the way down", QColor(255, 255, 255), 0 - 100, 0, QColor(0, 0, 0)},
        {"half way up takes half the room left", QColor(100, 100, 100), 50, 0, QColor(177, 177, 177)},
        {"half way down takes half the value", QColor(100, 100, 100), -50, 0, QColor(50, 50, 50)},
        {"white cannot get lighter", QColor(255, 255, 255), 75, 0, QColor(255, 255, 255)},
        {"black cannot get darker", QColor(0, 0, 0), -18, 0, QColor(0, 0, 0)},
        {"beyond 100 percent stops at the edge", QColor(0, 0, 0), 150, 0, QColor(255, 255, 255)},
        {"beyond -100 percent stops at the edge", QColor(255, 255, 255), -150, 0, QColor(0, 0, 0)},
        {"saturation all the way down leaves grey", QColor(0, 0, 255), 0, -100, QColor(128, 128, 128)},
        {"lightness up keeps the hue", QColor(0, 0, 255), 100, 0, QColor(255, 255, 255)},
        {"transparency stays", QColor(0, 0, 0, 100), 100, 0, QColor(255, 255, 255, 100)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(adjustColor(row.colour, row.lightness, row.saturation).rgba(), row.expected.rgba())
            << adjustColor(row.colour, row.lightness, row.saturation).name(QColor::HexArgb).toStdString();
    }
}

TEST(adjustColorTest, AHighlightShadeKeepsItsHue) {
    const QColor highlight(48, 140, 198);
    const QColor selected = adjustColor(highlight, 70, -57);
    EXPECT_NEAR(selected.hslHue(), highlight.hslHue(), 1);
    EXPECT_GT(selected.lightness(), highlight.lightness());
    EXPECT_LT(selected.hslSaturation(), highlight.hslSaturation());
}

} // namespace
} // namespace ui
