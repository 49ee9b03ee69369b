#pragma once

#include <QColor>
#include <QProxyStyle>

// Fusion with the few parts the theme needs drawn its own way: check boxes that show
// in both looks, and a focus ring in an accent colour wherever the keyboard is, since
// Fusion takes its focus colour from the grey selection colour of the theme.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr qreal kFocusWidth = 2.0;

    AppStyle();

    void setFocusColor(const QColor &color) { m_focus = color; }
    QColor focusColor() const { return m_focus; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // The focus ring around `rect`, for widgets that draw themselves.
    void drawFocusRing(QPainter *painter, const QRectF &rect, qreal radius) const;

private:
    void drawCheckBox(const QStyleOption *option, QPainter *painter) const;

    QColor m_focus;
};
