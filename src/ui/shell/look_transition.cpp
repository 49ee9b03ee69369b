/*
 * Covers a window with a grabbed picture of itself and animates the picture's opacity from 1 to 0,
 * each step storing the new opacity and asking for a repaint.
 */
#include "ui/shell/look_transition.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

LookTransition::LookTransition(QWidget *window)
    : QWidget(window), m_before(window->grab()), m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("lookTransition"));
    // Clicks during the fade reach the new look underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_fade->setDuration(kDurationMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    // Deferred, because the signal comes from m_fade, a child that a direct delete would destroy
    // while it is still emitting.
    connect(m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

void LookTransition::start() {
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_fade->start();
}

void LookTransition::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(rect(), m_before);
}
