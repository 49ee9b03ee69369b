/*
 * Shows one line icon in a QLabel and redraws it when its look goes stale. The icon's parameters
 * are stored first and then turned into a pixmap by render; event calls render again with the same
 * parameters after a change of pixel ratio or, for role colours, of palette.
 */
#include "ui/common/line_icon_label.h"

#include <QEvent>

LineIconLabel::LineIconLabel(QWidget *parent) : QLabel(parent) {}

LineIconLabel::LineIconLabel(LineIcons::Kind kind, int size, const QColor &color, QWidget *parent)
    : QLabel(parent) {
    setIcon(kind, size, color);
}

LineIconLabel::LineIconLabel(LineIcons::Kind kind, int size, QPalette::ColorRole role,
                             QWidget *parent)
    : QLabel(parent), m_kind(kind), m_size(size), m_role(role) {
    render();
}

void LineIconLabel::setIcon(LineIcons::Kind kind, int size, const QColor &color) {
    m_kind = kind;
    m_size = size;
    m_color = color;
    // With no role, render uses m_color and palette changes cause no redraw.
    m_role.reset();
    render();
}

bool LineIconLabel::event(QEvent *event) {
    // A label built before its window was placed has the application's ratio, which
    // need not be its screen's.
    const bool ratioChanged =
        (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) &&
        pixmap().devicePixelRatio() != devicePixelRatioF();
    const bool colourChanged = event->type() == QEvent::PaletteChange && m_role;
    if (m_size > 0 && (ratioChanged || colourChanged)) {
        render();
    }
    return QLabel::event(event);
}

void LineIconLabel::render() {
    const QColor color = m_role ? palette().color(*m_role) : m_color;
    setPixmap(LineIcons::pixmap(m_kind, m_size, color, devicePixelRatioF()));
}
