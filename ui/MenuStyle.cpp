#include "ui/MenuStyle.h"

#include "ui/adjustColor.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace ui {

namespace {

constexpr int imageColumn = MenuStyle::imageSize + 6;
constexpr int textIndent = MenuStyle::imageSize + 14;
constexpr int shortcutMargin = 12;
constexpr int itemPadding = 10;

QFont itemFont(const QStyleOptionMenuItem& item) {
    QFont font = item.font;
    font.setBold(item.menuItemType == QStyleOptionMenuItem::DefaultItem);
    return font;
}

int separatorHeight(const QStyleOptionMenuItem& item) {
    return (QFontMetrics(item.font).height() + itemPadding) / 2;
}

void drawBackground(const QStyleOptionMenuItem& item, QPainter& painter) {
    const QColor face = item.palette.color(QPalette::Button);
    const QRect& area = item.rect;
    painter.fillRect(area, adjustColor(face, 75, 0));
    painter.fillRect(QRect(area.left(), area.top(), imageColumn, area.height()), adjustColor(face, 20, 0));
}

void drawSelection(const QStyleOptionMenuItem& item, QPainter& painter) {
    const QColor highlight = item.palette.color(QPalette::Highlight);
    painter.fillRect(item.rect, adjustColor(highlight, 70, -57));
    painter.setPen(highlight);
    painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
}

void drawSeparator(const QStyleOptionMenuItem& item, QPainter& painter) {
    const QColor face = item.palette.color(QPalette::Button);
    const int middle = item.rect.center().y();
    const int left = item.rect.left() + textIndent;
    painter.setPen(adjustColor(face, -27, 0));
    painter.drawLine(left, middle, item.rect.right(), middle);
    painter.setPen(adjustColor(face, 90, 0));
    painter.drawLine(left, middle + 1, item.rect.right(), middle + 1);
}

// The picture reduced to its shape, filled with one colour: shadows and greyed images.
QPixmap silhouette(const QPixmap& image, const QColor& colour) {
    QPixmap shape(image.size());
    shape.setDevicePixelRatio(image.devicePixelRatio());
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.drawPixmap(0, 0, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), colour);
    return shape;
}

void drawImage(const QStyleOptionMenuItem& item, QPainter& painter, bool selected, bool enabled) {
    if (item.icon.isNull())
        return;
    const QPixmap image = item.icon.pixmap(MenuStyle::imageSize);
    const QPoint at(item.rect.left() + (imageColumn - MenuStyle::imageSize) / 2,
                    item.rect.top() + (item.rect.height() - MenuStyle::imageSize) / 2);
    const QColor face = item.palette.color(QPalette::Button);
    if (!enabled) {
        painter.drawPixmap(at, silhouette(image, adjustColor(face, -27, 0)));
    } else if (selected) {
        painter.drawPixmap(at,
                           silhouette(image, adjustColor(item.palette.color(QPalette::Highlight), 50, -66)));
        painter.drawPixmap(at - QPoint(1, 1), image);
    } else {
        painter.drawPixmap(at, image);
    }
}

void drawTexts(const QStyleOptionMenuItem& item, QPainter& painter, bool enabled) {
    const QColor face = item.palette.color(QPalette::Button);
    painter.setPen(enabled ? item.palette.color(QPalette::WindowText) : adjustColor(face, -18, 0));
    painter.setFont(itemFont(item));
    const QString text = item.text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = item.text.section(QLatin1Char('\t'), 1);
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    QRect area = item.rect.adjusted(textIndent, 0, -shortcutMargin, 0);
    painter.drawText(area, flags | Qt::AlignLeft, text);
    if (!shortcut.isEmpty())
        painter.drawText(area, flags | Qt::AlignRight, shortcut);
}

} // namespace

// Fusion draws the same everywhere, so the parts not drawn here do not depend on the desktop's theme.
MenuStyle::MenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    drawBackground(*item, *painter);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        drawSeparator(*item, *painter);
    } else {
        if (selected)
            drawSelection(*item, *painter);
        drawImage(*item, *painter, selected, enabled);
        drawTexts(*item, *painter, enabled);
    }
    painter->restore();
}

// The menu's frame and empty area take the item colour, so the flat look has no seams.
void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == PE_FrameMenu || element == PE_PanelMenu) {
        const QColor face = option->palette.color(QPalette::Button);
        painter->fillRect(option->rect, adjustColor(face, 75, 0));
        painter->setPen(adjustColor(face, -27, 0));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), separatorHeight(*item)};
    const QFontMetrics metrics(itemFont(*item));
    const QString text = item->text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = item->text.section(QLatin1Char('\t'), 1);
    int width = textIndent + metrics.horizontalAdvance(text) + shortcutMargin;
    if (!shortcut.isEmpty())
        width += metrics.horizontalAdvance(shortcut) + 2 * shortcutMargin;
    return {width, metrics.height() + itemPadding};
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace ui
