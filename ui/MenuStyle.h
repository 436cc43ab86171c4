#pragma once

#include <QProxyStyle>

namespace ui {

// The flat look of the tray menu: a light image column, shades of the palette's button colour, selected
// items outlined in the highlight colour, the default item in bold.
class MenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int imageSize = 16;

    MenuStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace ui
