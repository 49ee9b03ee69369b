#pragma once

#include <QVariantAnimation>
#include <QWidget>

class AppSettings;
class QCheckBox;
class QLabel;
class QToolButton;

// The tab strip above the home pager: "Memos" (page 0) and "Timeline" (page 1) with a
// highlight that slides to the selected tab, and at the far right the "Events" box
// that shows or hides calendar events in the day views. The box starts from, and
// stores its changes in, the show-calendar-events setting.
class TimelinePageIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 200;

    TimelinePageIndicator(AppSettings &settings, int page, QWidget *parent = nullptr);

    int page() const { return m_page; }
    // Moves the highlight; reports nothing.
    void setPage(int page);
    bool showCalendarEvents() const;
    void setShowCalendarEvents(bool show);

    QToolButton *tab(int page) const { return page == 0 ? m_memosTab : m_timelineTab; }
    QCheckBox *eventsBox() const { return m_eventsBox; }
    QLabel *eventsLabel() const { return m_eventsLabel; }

Q_SIGNALS:
    void pageSelected(int page);
    void showCalendarEventsChanged(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(bool show);
    void restyle();
    QRectF highlightFor(int page) const;

    AppSettings &m_settings;
    int m_page;
    QToolButton *m_memosTab;
    QToolButton *m_timelineTab;
    QCheckBox *m_eventsBox;
    QLabel *m_eventsLabel;
    QVariantAnimation m_highlight;
};
