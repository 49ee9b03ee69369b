#pragma once

#include "core/journal/memo.h"

#include <QDate>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class MemoCommands;
class MemoListWidget;
class PlatformPlugins;
class SecurityService;

// The overlay of the timeline that lists the memos of a cluster as full memo cards: a
// scrim that darkens the view and a panel of 75 % of its width sliding in from the
// right. Hidden while closed. Geometry follows the parent, which it covers.
class TimelineDrawer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 250;
    static constexpr qreal kPanelShare = 0.75;
    static constexpr qreal kScrimOpacity = 0.25;

    TimelineDrawer(MemoCommands &commands, SecurityService &security, PlatformPlugins &platform,
                   QWidget *parent);

    void open(const QDate &day, const QList<Memo> &memos);
    void close();

    // 0 closed, 1 open.
    qreal value() const { return m_value; }
    // The cluster shown, empty once closed.
    const QList<Memo> &memos() const { return m_memos; }
    MemoListWidget *list() const { return m_list; }
    QWidget *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setValue(qreal value);
    void placePanel();

    PlatformPlugins &m_platform;

    QVariantAnimation m_controller;
    qreal m_value = 0;
    QList<Memo> m_memos;
    QWidget *m_panel;
    MemoListWidget *m_list;
};
