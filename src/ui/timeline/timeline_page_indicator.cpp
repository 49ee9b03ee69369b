/*
 * Shows two tabs with a sliding highlight behind them, and a check box that switches calendar
 * events on or off. Clicks go through setPage(), which moves the highlight, and are then reported
 * by signal; calling setPage() directly emits no pageSelected. Changes of the box are saved to the
 * settings and announced by report(), whether they come from the box or its label.
 */
#include "ui/timeline/timeline_page_indicator.h"

#include "core/l10n/app_localizations.h"
#include "core/settings/app_settings.h"
#include "ui/common/line_icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kIconSize = 16;

QToolButton *makeTab(QWidget *parent, const QString &name) {
    auto *tab = new QToolButton(parent);
    tab->setObjectName(name);
    tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tab->setAutoRaise(true);
    tab->setCheckable(true);
    tab->setIconSize(QSize(kIconSize, kIconSize));
    tab->setCursor(Qt::PointingHandCursor);
    // The sliding highlight behind the tabs marks the selection, not the button frame.
    tab->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background: transparent; padding: 4px 12px; }"));
    return tab;
}

}  // namespace

TimelinePageIndicator::TimelinePageIndicator(AppSettings &settings, int page, QWidget *parent)
    : QWidget(parent),
      m_settings(settings),
      m_page(page),
      m_memosTab(makeTab(this, QStringLiteral("memosTab"))),
      m_timelineTab(makeTab(this, QStringLiteral("timelineTab"))),
      m_eventsBox(new QCheckBox(this)),
      m_eventsLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("timelinePageIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(m_memosTab);
    row->addWidget(m_timelineTab);
    row->addStretch();
    m_eventsBox->setObjectName(QStringLiteral("eventsBox"));
    // Set before the connection below is made, so loading the stored value neither writes it back
    // nor emits a signal.
    m_eventsBox->setChecked(m_settings.getShowCalendarEvents());
    m_eventsLabel->setObjectName(QStringLiteral("eventsLabel"));
    m_eventsLabel->setCursor(Qt::PointingHandCursor);
    m_eventsLabel->installEventFilter(this);
    row->addWidget(m_eventsBox);
    row->addWidget(m_eventsLabel);

    connect(m_memosTab, &QToolButton::clicked, this, [this] {
        // A click toggles a checkable button, so clicking the current tab would uncheck it;
        // setPage() sets both tabs again.
        setPage(0);
        Q_EMIT pageSelected(0);
    });
    connect(m_timelineTab, &QToolButton::clicked, this, [this] {
        setPage(1);
        Q_EMIT pageSelected(1);
    });
    // A partially checked box counts as checked.
    connect(m_eventsBox, &QCheckBox::stateChanged, this,
            [this](int state) { report(state != Qt::Unchecked); });

    m_highlight.setDuration(kAnimationMs);
    m_highlight.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
    restyle();
    setPage(page);
}

void TimelinePageIndicator::setPage(int page) {
    m_page = page;
    m_memosTab->setChecked(page == 0);
    m_timelineTab->setChecked(page == 1);
    m_highlight.stop();
    const QVariant current = m_highlight.currentValue();
    // Starts from wherever the highlight is now, so a click during a slide continues smoothly. The
    // first call has no current value and starts at its target, without a slide.
    m_highlight.setStartValue(current.isValid() ? current : QVariant(highlightFor(page)));
    m_highlight.setEndValue(highlightFor(page));
    m_highlight.start();
}

bool TimelinePageIndicator::showCalendarEvents() const {
    return m_eventsBox->checkState() != Qt::Unchecked;
}

void TimelinePageIndicator::setShowCalendarEvents(bool show) {
    // Blocks stateChanged, so a value set from outside is not saved or announced again.
    const QSignalBlocker blocker(m_eventsBox);
    m_eventsBox->setChecked(show);
}

void TimelinePageIndicator::report(bool show) {
    // Saved before the signal, so that slots reading the settings find the new value.
    m_settings.setShowCalendarEvents(show);
    Q_EMIT showCalendarEventsChanged(show);
}

QRectF TimelinePageIndicator::highlightFor(int page) const {
    return QRectF(tab(page)->geometry());
}

void TimelinePageIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = m_highlight.currentValue().toRectF();
    if (!box.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
}

void TimelinePageIndicator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The tabs may have moved, so the slide is dropped: both ends take the current tab's new
    // geometry, and jumping to the end time puts the highlight there at once.
    m_highlight.stop();
    m_highlight.setStartValue(highlightFor(m_page));
    m_highlight.setEndValue(highlightFor(m_page));
    m_highlight.setCurrentTime(m_highlight.duration());
    update();
}

void TimelinePageIndicator::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The icons are drawn in the text colour, so a new palette needs new icons just as a new
    // language needs new texts.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        restyle();
    }
}

void TimelinePageIndicator::restyle() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor color = palette().color(QPalette::WindowText);
    m_memosTab->setText(texts.timelineMemosTab());
    m_memosTab->setIcon(LineIcons::icon(LineIcons::Kind::list, kIconSize, color));
    m_timelineTab->setText(texts.timelineTimelineTab());
    m_timelineTab->setIcon(LineIcons::icon(LineIcons::Kind::clock, kIconSize, color));
    m_eventsLabel->setText(texts.timelineEvents());
}

bool TimelinePageIndicator::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_eventsLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Makes the label act like part of the box. The change runs through stateChanged into
        // report(); a partially checked box counts as on and is switched off.
        m_eventsBox->setChecked(!showCalendarEvents());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
