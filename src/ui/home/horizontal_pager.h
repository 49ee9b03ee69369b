#pragma once

#include "ui/home/sticky_page_physics.h"

#include <QList>
#include <QWidget>

// Pages side by side in a strip as wide as the pager, one in view at a time. The strip
// follows mouse drags and horizontal trackpad scrolling through StickyPagePhysics and
// slides between pages when asked.
class HorizontalPager : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageChangeMs = 300;

    // Takes ownership of the pages. Gestures that start on a widget `claim` names are
    // left to that widget.
    HorizontalPager(const QList<QWidget *> &pages, StickyPagePhysics::GestureClaim claim = {},
                    QWidget *parent = nullptr);

    int currentPage() const { return m_physics.page(); }
    // How far the strip has moved: 0 shows the first page, width() the second.
    qreal offset() const { return m_physics.offset(); }
    bool isSettling() const { return m_physics.isSettling(); }
    // Slides to `page` over kPageChangeMs with an ease-in-out curve.
    void animateToPage(int page);

Q_SIGNALS:
    // The page the strip is going to, reported when a slide or a drag's snap starts.
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePages();

    QList<QWidget *> m_pages;
    StickyPagePhysics m_physics;
};
