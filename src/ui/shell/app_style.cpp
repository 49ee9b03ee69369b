/*
 * Draws check boxes and focus rings itself and leaves the remaining primitives to Fusion. Requests
 * come in through drawPrimitive(), which either replaces the base drawing or adds a ring on top of
 * it. The ring takes its colour from m_focus, so setFocusColor() has to be called before the first
 * painting.
 */
#include "ui/shell/app_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

// The proxy style takes ownership of the Fusion style it is given.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const {
    switch (element) {
        case PE_IndicatorCheckBox:
            drawCheckBox(option, painter);
            return;
        case PE_FrameFocusRect:
            // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the ring
            // within the rectangle: its stroke covers the outermost 2 units on each side.
            drawFocusRing(painter, QRectF(option->rect).adjusted(1, 1, -1, -1), 4);
            return;
        case PE_FrameLineEdit:
        case PE_PanelButtonCommand:
        case PE_PanelButtonTool:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            // Buttons show the ring only when the keyboard moved there; a text field
            // shows it while it takes the typing.
            if ((option->state & State_HasFocus) &&
                (element == PE_FrameLineEdit || (option->state & State_KeyboardFocusChange))) {
                drawFocusRing(painter, QRectF(option->rect).adjusted(1, 1, -1, -1), 4);
            }
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void AppStyle::drawFocusRing(QPainter *painter, const QRectF &rect, qreal radius) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_focus, kFocusWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect, radius, radius);
    painter->restore();
}

void AppStyle::drawCheckBox(const QStyleOption *option, QPainter *painter) const {
    const QPalette &palette = option->palette;
    QColor ink = palette.color(QPalette::WindowText);
    if (!(option->state & State_Enabled)) {
        ink.setAlphaF(0.4f);
    }
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A box that is on gets the tick even if the partial flag is set too; partial alone gets a
    // dash.
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    painter->setPen(QPen(ink, 1.5));
    painter->setBrush(on || partial ? QBrush(ink) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(box, 3, 3);
    // The mark is drawn in the window colour over a box filled with ink, so it looks cut out and
    // contrasts in both looks.
    painter->setPen(
        QPen(palette.color(QPalette::Window), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (on) {
        QPainterPath tick;
        // The points are fractions of the box, so the tick scales with it. In a box 13 wide and
        // high it runs from (2.86, 6.76) down to (5.46, 9.36) and up to (10.14, 3.9).
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter->drawPath(tick);
    } else if (partial) {
        painter->drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                          QPointF(box.right() - box.width() * 0.25, box.center().y()));
    }
    if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) {
        drawFocusRing(painter, box.adjusted(-2, -2, 2, 2), 4);
    }
    painter->restore();
}
