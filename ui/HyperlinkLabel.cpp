#include "ui/HyperlinkLabel.h"

#include <QMouseEvent>

namespace ui {

HyperlinkLabel::HyperlinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
}

void HyperlinkLabel::enterEvent(QEnterEvent* event) {
    setUnderlined(true);
    QLabel::enterEvent(event);
}

void HyperlinkLabel::leaveEvent(QEvent* event) {
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the link and released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void HyperlinkLabel::setUnderlined(bool underlined) {
    QFont linkFont = font();
    linkFont.setUnderline(underlined);
    setFont(linkFont);
}

} // namespace ui
