/*
 * Places the pages in a row and shifts that row by the offset from the physics object, which turns
 * drags, wheel scrolling and animateToPage into offsetChanged signals that end in placePages.
 */
#include "ui/home/horizontal_pager.h"

#include <QResizeEvent>

#include <cmath>

HorizontalPager::HorizontalPager(const QList<QWidget *> &pages,
                                 StickyPagePhysics::GestureClaim claim, QWidget *parent)
    : QWidget(parent), m_pages(pages), m_physics(int(pages.size())) {
    for (QWidget *page : pages) {
        page->setParent(this);
    }
    m_physics.attach(this, std::move(claim));
    connect(&m_physics, &StickyPagePhysics::offsetChanged, this, &HorizontalPager::placePages);
    connect(&m_physics, &StickyPagePhysics::pageChanged, this, &HorizontalPager::pageChanged);
}

void HorizontalPager::animateToPage(int page) {
    m_physics.animateToPage(page, kPageChangeMs, QEasingCurve::InOutCubic);
}

void HorizontalPager::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_physics.setPageWidth(width());
    // On page 0 the offset stays 0 through a resize and no signal comes, so the pages are placed
    // here too.
    placePages();
}

void HorizontalPager::placePages() {
    const int shift = int(std::lround(m_physics.offset()));
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        // At width 400 and shift 100, page 1 starts at x 300.
        const QRect area(int(i) * width() - shift, 0, width(), height());
        m_pages[i]->setGeometry(area);
        // A page wholly out of view is hidden, so keyboard focus cannot wander onto it.
        m_pages[i]->setVisible(area.intersects(rect()));
    }
}
