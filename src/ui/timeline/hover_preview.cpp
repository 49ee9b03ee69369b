/*
 * Shows one preview card for the target the host last reported. enter() stores the memo and a
 * callback for the target's rectangle and starts a one-shot timer; when it fires, showCard() asks
 * the callback where the target is now and builds the card as a child of the host's window. An
 * event filter on the host moves the card on Move and Resize and drops it on Hide or Leave.
 */
#include "ui/timeline/hover_preview.h"

#include "ui/memo_list/memo_preview_content.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A card beside its target takes up to this width plus kRightGap, 200 + 8 = 208 pixels, which must
// stay within kRightRoom or the card can run past the window's edge.
constexpr int kCardMaxWidth = 200;
constexpr int kCardPadding = 10;

}  // namespace

HoverPreview::HoverPreview(QWidget *host) : QObject(host), m_host(host) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &HoverPreview::showCard);
    host->installEventFilter(this);
}

HoverPreview::~HoverPreview() {
    removeCard();
}

void HoverPreview::enter(const Memo &memo, TargetRect rect) {
    removeCard();
    m_memo = memo;
    m_rect = std::move(rect);
    // Starting a running timer again resets it, so a pointer crossing several targets gets a card
    // only for the one it rests on.
    m_timer.start();
}

void HoverPreview::leave() {
    m_timer.stop();
    m_memo.reset();
    m_rect = nullptr;
    removeCard();
}

void HoverPreview::refresh() {
    if (!m_card) {
        return;
    }
    const std::optional<QRect> target = visibleTarget();
    if (!target) {
        leave();
        return;
    }
    m_card->move(cardPosition(*target, m_card->size(), m_host->window()->width()));
}

QPoint HoverPreview::cardPosition(const QRect &targetInWindow, const QSize &cardSize,
                                  int windowWidth) {
    // A target at x 100, 300 wide, ends at 400. In a window 620 wide, 220 pixels remain, enough
    // for kRightRoom, and the card goes to x 408. At 600 only 200 remain, so a card 200 wide is
    // centred above at x 250 - 100 = 150.
    const int targetRight = targetInWindow.x() + targetInWindow.width();
    const int centreY = targetInWindow.y() + targetInWindow.height() / 2;
    if (windowWidth - targetRight >= kRightRoom) {
        return {targetRight + kRightGap, centreY - cardSize.height() / 2};
    }
    const int centreX = targetInWindow.x() + targetInWindow.width() / 2;
    return {centreX - cardSize.width() / 2, targetInWindow.y() - kAboveGap - cardSize.height()};
}

bool HoverPreview::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                refresh();
                break;
            case QEvent::Hide:
            case QEvent::Leave:
                leave();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QRect> HoverPreview::visibleTarget() const {
    if (!m_rect || !m_host->isVisible()) {
        return std::nullopt;
    }
    const std::optional<QRect> rect = m_rect();
    // The visible region leaves out what parent widgets clip, so a target scrolled out of view
    // counts as gone although its callback still returns a rectangle.
    if (!rect || m_host->visibleRegion().intersected(*rect).isEmpty()) {
        return std::nullopt;
    }
    return QRect(m_host->mapTo(m_host->window(), rect->topLeft()), rect->size());
}

void HoverPreview::showCard() {
    if (m_card || !m_memo) {
        return;
    }
    const std::optional<QRect> target = visibleTarget();
    if (!target) {
        return;
    }
    QWidget *window = m_host->window();
    auto *card = new QFrame(window);
    card->setObjectName(QStringLiteral("hoverCard"));
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An edge of its own: the style's panel frame is lost against a dark page.
    QColor edge = window->palette().color(QPalette::WindowText);
    edge.setAlphaF(0.35f);
    card->setStyleSheet(QStringLiteral("#hoverCard { background: palette(tool-tip-base); "
                                       "border: 1px solid %1; border-radius: 8px; }")
                            .arg(edge.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->addWidget(new MemoPreviewContent(*m_memo, MemoPreviewContent::Style::hoverCard,
                                             kCardMaxWidth - 2 * kCardPadding, card));
    card->setMaximumWidth(kCardMaxWidth);
    card->adjustSize();
    card->move(cardPosition(*target, card->size(), window->width()));
    card->show();
    card->raise();
    m_card = card;
}

void HoverPreview::removeCard() {
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
}
