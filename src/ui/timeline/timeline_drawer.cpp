/*
 * Slides a panel with a memo list in over its parent and darkens the rest. One animation drives
 * m_value between 0 and 1, and both panel position and scrim opacity follow from it. open() fills
 * the list before the slide starts; close() only starts the way back, and the list is emptied and
 * the widget hidden when that run finishes.
 */
#include "ui/timeline/timeline_drawer.h"

#include "ui/memo_list/memo_list_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TimelineDrawer::TimelineDrawer(MemoCommands &commands, SecurityService &security,
                               PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_panel(new QWidget(this)),
      m_list(new MemoListWidget(commands, security, platform, m_panel)) {
    setObjectName(QStringLiteral("timelineDrawer"));
    m_panel->setObjectName(QStringLiteral("timelineDrawerPanel"));
    m_panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // The drawer's cards neither swipe nor open a menu, and hand nothing to the host
    // but hashtags: media open full-window and quotes are not followed.
    m_list->setInDrawer(true);
    m_list->setShowCalendarEvents(true);

    m_controller.setDuration(kDurationMs);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    connect(&m_controller, &QVariantAnimation::finished, this, [this] {
        // Both directions end here, but only a finished close clears up. The cards therefore stay
        // visible while the panel slides out.
        if (m_controller.direction() == QAbstractAnimation::Backward) {
            m_memos.clear();
            m_list->setMemos(QList<Memo>());
            m_list->reload();
            hide();
        }
    });
    // The parent must not be null: its resize events keep this overlay at its size.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void TimelineDrawer::open(const QDate &day, const QList<Memo> &memos) {
    m_memos = memos;
    setGeometry(parentWidget()->rect());
    placePanel();
    m_list->setDay(day);
    m_list->setMemos(memos);
    m_list->reload();
    show();
    raise();
    // stop() does not emit finished, so opening during a close cannot wipe the memos just set.
    m_controller.stop();
    m_controller.setDirection(QAbstractAnimation::Forward);
    m_controller.setStartValue(m_value);
    m_controller.setEndValue(1.0);
    // Reopened at 0.4 on its way out, the drawer covers the remaining 0.6 in 150 ms.
    m_controller.setDuration(static_cast<int>(kDurationMs * (1.0 - m_value)));
    m_controller.start();
}

void TimelineDrawer::close() {
    if (!isVisible()) {
        return;
    }
    m_controller.stop();
    // Run back from where the drawer is, over the share of the time that remains.
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(m_value);
    m_controller.setDuration(std::max(1, static_cast<int>(kDurationMs * m_value)));
    // A backward run goes from the end value to the start value, and the finished handler
    // recognises a close by this direction.
    m_controller.setDirection(QAbstractAnimation::Backward);
    m_controller.start();
}

void TimelineDrawer::setValue(qreal value) {
    m_value = value;
    placePanel();
    update();
}

void TimelineDrawer::placePanel() {
    const int panelWidth = static_cast<int>(width() * kPanelShare);
    // At a width of 1000 the panel is 750 wide: x is 1000 when closed, just outside, 625 halfway
    // and 250 when open.
    const int x = width() - panelWidth + static_cast<int>((1.0 - m_value) * panelWidth);
    m_panel->setGeometry(x, 0, panelWidth, height());
}

void TimelineDrawer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * kScrimOpacity * m_value)));
}

void TimelineDrawer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placePanel();
}

void TimelineDrawer::mousePressEvent(QMouseEvent *event) {
    // Presses that the panel's children ignore can arrive here too, so only those outside the
    // panel close the drawer.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    }
}

bool TimelineDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
