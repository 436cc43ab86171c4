#pragma once

#include <QLabel>

namespace ui {

// A text that acts as a link: blue, with the hand cursor, underlined while the mouse is over it or it has
// the keyboard focus. Tab reaches it; Enter or Space follow it like a click.
class HyperlinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit HyperlinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateUnderline();

    bool hovered_ = false;
};

} // namespace ui
