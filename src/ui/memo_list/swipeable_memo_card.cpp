/*
 * Turns mouse drags and sideways scrolling into one offset that slides the card's content box. An
 * event filter on the card and its descendant widgets feeds mouse moves to dragTo(), wheelEvent()
 * feeds it scroll steps, and both gestures finish in endDrag(), which picks quote, close or open
 * by where the offset stands. m_offset is the logical position and changes at once; m_shownOffset
 * catches up through the slide animation, and placeChildren() turns the shown value into geometry.
 * The height follows from the width and is cached until something inside asks for a new layout.
 */
#include "ui/memo_list/swipeable_memo_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/common/line_icons.h"
#include "ui/memo_list/memo_card_content.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kDragSlopPx = 10;
constexpr int kSlideMs = 150;
constexpr int kWheelPauseMs = 200;
constexpr int kMenuIcon = 20;
constexpr int kMinBoxWidth = 80;

QColor surfaceContainerHighest(const QPalette &palette) {
    const QColor base = palette.color(QPalette::Base);
    return base.lightness() > 128 ? base.darker(112) : base.lighter(160);
}

// The card's face: border, rounded corners (square on the right while the card is
// open) and a background that tells memos filed on another day apart.
class ContentBox : public QWidget {
public:
    explicit ContentBox(QWidget *parent) : QWidget(parent) {}

    // While set, this replaces the normal fill, including the shade for another day.
    std::optional<QColor> blink;
    bool otherDay = false;
    bool open = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px outline on whole pixels, so it stays sharp and is
        // not cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = SwipeableMemoCard::kCornerRadius;
        QPainterPath path;
        if (open) {
            path.moveTo(r.right(), r.top());
            path.lineTo(r.right(), r.bottom());
            path.lineTo(r.left() + radius, r.bottom());
            // Qt counts angles counter-clockwise from three o'clock. This arc runs from the bottom
            // (270) to the left side (180), and the next one from the left side to the top (90).
            path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
            path.lineTo(r.left(), r.top() + radius);
            path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
            path.closeSubpath();
        } else {
            path.addRoundedRect(r, radius, radius);
        }
        const QPalette &p = palette();
        QColor fill = otherDay ? surfaceContainerHighest(p) : p.color(QPalette::Base);
        if (blink) {
            fill = *blink;
        }
        painter.fillPath(path, fill);
        painter.setPen(QPen(p.color(QPalette::WindowText), 1));
        painter.drawPath(path);
    }
};

// The header knows m_box only as a QWidget, because ContentBox is local to this file. The
// unchecked cast holds as long as the constructor creates m_box as a ContentBox.
ContentBox *box(QWidget *widget) {
    return static_cast<ContentBox *>(widget);
}

}  // namespace

SwipeableMemoCard::SwipeableMemoCard(const Memo &memo, bool inDrawer, MemoCommands &commands,
                                     SecurityService &security, PlatformPlugins &platform,
                                     QWidget *parent)
    : QWidget(parent), m_platform(platform), m_inDrawer(inDrawer) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setObjectName(QStringLiteral("memoCard"));

    m_background = new QWidget(this);
    m_background->setAutoFillBackground(true);
    m_background->setBackgroundRole(QPalette::WindowText);
    m_deleteButton = new QToolButton(m_background);
    m_deleteButton->setObjectName(QStringLiteral("swipeDeleteButton"));
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setIconSize(QSize(24, 24));
    styleDeleteButton();
    connect(m_deleteButton, &QToolButton::clicked, this,
            [this] { Q_EMIT deleteRequested(this->memo()); });
    m_background->hide();

    m_box = new ContentBox(this);
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_content = new MemoCardContent(memo, commands, security, platform, m_box);
    // Runs while the release is being handled, before the zero timer started in eventFilter()
    // fires, and so withdraws the tap that timer would report.
    connect(m_content, &MemoCardContent::tapHandled, this, [this] { m_tapPending = false; });
    boxLayout->addWidget(m_content);
    box(m_box)->otherDay = !MemoCardContent::sharesDay(memo);

    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownOffset = value.toDouble();
        placeChildren();
    });
    m_wheelEnd.setSingleShot(true);
    m_wheelEnd.setInterval(kWheelPauseMs);
    // Ends a scroll gesture when no ScrollEnd event comes, as with a plain mouse wheel. A gesture
    // that has already ended finds the flag cleared here.
    connect(&m_wheelEnd, &QTimer::timeout, this, [this] {
        if (m_wheelActive) {
            m_wheelActive = false;
            endDrag();
        }
    });
    // Comes last so that the widgets built above are all covered; those added later are picked up
    // through ChildAdded.
    watch(this);
}

const Memo &SwipeableMemoCard::memo() const {
    return m_content->memo();
}

void SwipeableMemoCard::styleDeleteButton() {
    m_deleteButton->setIcon(
        LineIcons::icon(LineIcons::Kind::remove, 24, palette().color(QPalette::Base)));
    m_deleteButton->setToolTip(AppLocalizations::current().memoActionDelete());
}

// The icon is tinted with a palette colour and the tooltip holds translated text. Neither follows
// a change by itself, so both are built again.
void SwipeableMemoCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        styleDeleteButton();
    }
    QWidget::changeEvent(event);
}

void SwipeableMemoCard::setMemo(const Memo &memo) {
    m_content->setMemo(memo);
    box(m_box)->otherDay = !MemoCardContent::sharesDay(memo);
    m_box->update();
}

// Mouse events go to the child under the cursor first, so the filter has to sit on the whole
// widget tree for a drag to start anywhere on the card. Watching an object twice does no harm,
// since Qt keeps one entry per filter.
void SwipeableMemoCard::watch(QObject *object) {
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) {
            watch(child);
        }
    }
}

int SwipeableMemoCard::heightForWidth(int width) const {
    // Layouts ask for the same width many times per pass, and every answer lays out
    // the card's text again; a day list would spend its frames doing that.
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        // A width below kMinBoxWidth is measured as that minimum, matching the box width in
        // placeChildren(). The added spacing is the empty strip below the box that separates
        // cards.
        m_cachedHeight =
            m_box->layout()->totalHeightForWidth(std::max(width, kMinBoxWidth)) + kBottomSpacing;
    }
    return m_cachedHeight;
}

QSize SwipeableMemoCard::sizeHint() const {
    // The height at the current width, so that asking for a hint keeps the cache.
    const int w = width() > kMinBoxWidth ? width() : 400;
    return {w, heightForWidth(w)};
}

// Lets the host open or close the card without emitting swipeOpened or swipeClosed. Opening acts
// only on a card at offset 0, and closing waits out a running gesture so that the card is not
// pulled from under the pointer.
void SwipeableMemoCard::setSwipeOpen(bool open) {
    m_swipeOpen = open;
    if (open && m_offset == 0) {
        animateTo(kMinOffset);
    } else if (!open && m_offset != 0 && !m_dragging && !m_wheelActive) {
        animateTo(0);
    }
}

// The number itself has no meaning here; a value different from the last one hides revealed
// content, and repeating the same value does nothing.
void SwipeableMemoCard::setCloseGeneration(int generation) {
    if (generation != m_closeGeneration) {
        m_closeGeneration = generation;
        m_content->clearRevealed();
    }
}

void SwipeableMemoCard::setBlinkColor(const std::optional<QColor> &color) {
    box(m_box)->blink = color;
    m_box->update();
}

// Follows the pointer without animation. A running slide is stopped first, as its next step would
// overwrite the shown offset.
void SwipeableMemoCard::dragTo(double offset) {
    m_offset = std::clamp(offset, kMinOffset, kMaxOffset);
    m_slide.stop();
    m_shownOffset = m_offset;
    placeChildren();
}

// Releasing at 41 quotes, at 40 or -30 the card closes, and at -31 it opens. animateTo() sets
// m_offset before the signal goes out, so a slot that answers with setSwipeOpen() sees the final
// position and starts no second slide.
void SwipeableMemoCard::endDrag() {
    if (m_offset > kQuoteThreshold) {
        animateTo(0);
        Q_EMIT quoteRequested(memo());
    } else if (m_offset >= kCloseThreshold) {
        animateTo(0);
        Q_EMIT swipeClosed(memo().id);
    } else {
        animateTo(kMinOffset);
        Q_EMIT swipeOpened(memo().id);
    }
}

void SwipeableMemoCard::animateTo(double offset) {
    m_offset = offset;
    m_slide.stop();
    // A hidden card has no one to show the slide to, so it jumps straight to its end position.
    if (!isVisible()) {
        m_shownOffset = offset;
        placeChildren();
        return;
    }
    // Starts from what is on screen rather than from the old target, so interrupting a slide
    // halfway causes no jump.
    m_slide.setStartValue(m_shownOffset);
    m_slide.setEndValue(offset);
    m_slide.start();
}

void SwipeableMemoCard::resizeEvent(QResizeEvent *) {
    placeChildren();
}

void SwipeableMemoCard::placeChildren() {
    const int h = std::max(0, height() - kBottomSpacing);
    const int shift = int(std::lround(m_shownOffset));
    // With a width of 300 and a shift of -60, the box covers -60 to 240 and the delete block fills
    // 240 to 300. A shift to the right moves the block along with the box.
    m_background->setGeometry(width() - kDeleteWidth + std::max(shift, 0), 0, kDeleteWidth, h);
    m_deleteButton->setGeometry(0, 0, kDeleteWidth, h);
    m_box->setGeometry(shift, 0, std::max(width(), kMinBoxWidth), h);
    const bool open = m_shownOffset < 0;
    // Only a card moved left uncovers the delete block; at rest it would show through
    // the rounded corners.
    m_background->setVisible(open && !m_inDrawer);
    if (box(m_box)->open != open) {
        box(m_box)->open = open;
        m_box->update();
    }
}

bool SwipeableMemoCard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::LayoutRequest:
            // Something inside changed its size: the cached height no longer holds.
            if (m_cachedWidth != -1) {
                m_cachedWidth = -1;
                updateGeometry();
            }
            break;
        case QEvent::ChildAdded: {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                watch(child);
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && !m_inDrawer) {
                m_tracking = true;
                m_dragging = false;
                // Global coordinates are needed because the watched widgets move with the drag,
                // which would distort positions relative to them.
                m_pressGlobal = mouse->globalPosition().toPoint();
                // Lets a drag continue from an open card: starting at -60, a move of 40 to the
                // right gives -20, which closes on release.
                m_dragStartOffset = m_offset;
            }
            break;
        }
        case QEvent::MouseMove: {
            if (!m_tracking) {
                break;
            }
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint delta = mouse->globalPosition().toPoint() - m_pressGlobal;
            // A move of 12 across and 5 down starts a drag, since 12 exceeds both 10 and twice 5;
            // with 7 down it does not. Once started, the drag no longer checks direction.
            if (!m_dragging && std::abs(delta.x()) > kDragSlopPx &&
                std::abs(delta.x()) > 2 * std::abs(delta.y())) {
                m_dragging = true;
            }
            if (m_dragging) {
                dragTo(m_dragStartOffset + delta.x());
                // Swallowing the event keeps the widget below from also acting on the movement,
                // such as by selecting text.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_tracking || mouse->button() != Qt::LeftButton) {
                break;
            }
            // A release that a child ignores travels on to its parents, which are watched too.
            // Clearing this flag first makes one press count for at most one tap or swipe.
            m_tracking = false;
            if (m_dragging) {
                m_dragging = false;
                endDrag();
                return true;
            }
            // The content sees the release after this filter; a tap it takes as its own
            // action (a link, a secured value) is not a tap on the list.
            m_tapPending = true;
            // The zero timer fires once control is back in the event loop, after the release has
            // been delivered. With the card as its context it is dropped if the card is destroyed
            // first.
            QTimer::singleShot(0, this, [this] {
                if (std::exchange(m_tapPending, false)) {
                    Q_EMIT tapped();
                }
            });
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void SwipeableMemoCard::wheelEvent(QWheelEvent *event) {
    const QPoint pixels = event->pixelDelta();
    // Devices without pixel deltas report angles; a usual wheel notch of 120 becomes 30 px.
    const double dx = pixels.isNull() ? event->angleDelta().x() / 4.0 : pixels.x();
    const double dy = pixels.isNull() ? event->angleDelta().y() / 4.0 : pixels.y();
    // Momentum after the fingers lift never moves the card. It is swallowed only during an active
    // swipe, and otherwise passed on so that the list can keep scrolling; in the drawer everything
    // is passed on.
    if (m_inDrawer || event->phase() == Qt::ScrollMomentum) {
        event->setAccepted(event->phase() == Qt::ScrollMomentum && m_wheelActive);
        return;
    }
    // A swipe starts only when the step is more horizontal than vertical; 5 by 5 still belongs to
    // the list. After that, steps in any direction stay with the card.
    if (!m_wheelActive && (dx == 0 || std::abs(dx) <= std::abs(dy))) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_wheelActive) {
        m_wheelActive = true;
        m_dragStartOffset = m_offset;
    }
    if (event->phase() == Qt::ScrollEnd) {
        // Cleared before endDrag(), because setSwipeOpen(false) does nothing while a scroll
        // gesture is active and a slot may call it.
        m_wheelActive = false;
        m_wheelEnd.stop();
        endDrag();
        return;
    }
    // Scroll steps are relative, so they add to the current offset, unlike the mouse path, which
    // measures from the press. The clamp drops overshoot: 70 plus 30 stops at 80, and a step of
    // -10 then gives 70 at once.
    dragTo(m_offset + dx);
    // Restarts the pause, so the gesture ends 200 ms after the last step.
    m_wheelEnd.start();
}

void SwipeableMemoCard::contextMenuEvent(QContextMenuEvent *event) {
    if (m_inDrawer) {
        event->ignore();
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor ink = palette().color(QPalette::WindowText);
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing. Its
    // actions read memo() when triggered, so they act on the memo the card holds by then.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memoCardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 24px 14px 12px; }"));
    if (m_editable && !memo().isEvent()) {
        menu->addAction(LineIcons::icon(LineIcons::Kind::edit, kMenuIcon, ink),
                        texts.memoActionEdit(), this, [this] { Q_EMIT editRequested(memo()); });
    }
    menu->addAction(LineIcons::icon(LineIcons::Kind::quote, kMenuIcon, ink),
                    texts.memoActionQuote(), this, [this] { Q_EMIT quoteRequested(memo()); });
    menu->addAction(LineIcons::icon(LineIcons::Kind::remove, kMenuIcon, ink),
                    texts.memoActionDelete(), this, [this] { Q_EMIT deleteRequested(memo()); });
    menu->popup(event->globalPos());
    event->accept();
}
