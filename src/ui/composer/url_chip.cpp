/*
 * Draws a rounded chip for one URL and turns clicks on it into two signals that both carry the
 * full URL kept in m_url: the close button asks for dismissal, a left click elsewhere on the chip
 * asks for conversion.
 */
#include "ui/composer/url_chip.h"

#include "ui/common/line_icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>

UrlChip::UrlChip(const QString &url, QWidget *parent) : QFrame(parent), m_url(url) {
    setObjectName(QStringLiteral("urlChip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(url);
    setFixedHeight(30);
    setStyleSheet(
        QStringLiteral("#urlChip { border: 1px solid palette(mid); border-radius: 15px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(new LineIconLabel(LineIcons::Kind::link, 14, QPalette::WindowText, this));
    layout->addWidget(new QLabel(hostOf(url), this));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dismissChip"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { Q_EMIT dismissRequested(m_url); });
    layout->addWidget(close);
}

QString UrlChip::hostOf(const QString &url) {
    // An address such as "example.com/a" has no scheme, so QUrl reads it all as a path and the
    // host is empty; the text itself is shown then.
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}

void UrlChip::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        Q_EMIT convertRequested(m_url);
    }
    QFrame::mouseReleaseEvent(event);
}
