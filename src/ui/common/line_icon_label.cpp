#include "ui/common/line_icon_label.h"

#include <QEvent>

LineIconLabel::LineIconLabel(QWidget *parent) : QLabel(parent) {}

LineIconLabel::LineIconLabel(LineIcons::Kind kind, int size, const QColor &color, QWidget *parent)
    : QLabel(parent) {
    setIcon(kind, size, color);
}

void LineIconLabel::setIcon(LineIcons::Kind kind, int size, const QColor &color) {
    m_kind = kind;
    m_size = size;
    m_color = color;
    render();
}

bool LineIconLabel::event(QEvent *event) {
    // A label built before its window was placed has the application's ratio, which
    // need not be its screen's.
    if ((event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) &&
        m_size > 0 && pixmap().devicePixelRatio() != devicePixelRatioF()) {
        render();
    }
    return QLabel::event(event);
}

void LineIconLabel::render() {
    setPixmap(LineIcons::pixmap(m_kind, m_size, m_color, devicePixelRatioF()));
}
