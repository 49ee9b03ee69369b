/*
 * Turns mouse input on rich text into two outcomes for an anchor: a tap signal or a long-press
 * call. The hovered link is tracked all the time, a press on it starts a timer, and the timer's
 * flag decides whether the release still counts as a tap. The label also offers a menu for
 * selected text and remembers the last height it measured for a width.
 */
#include "ui/memo_list/link_label.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_plugins.h"
#include "ui/common/press_gesture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

LinkLabel::LinkLabel(Clipboard &clipboard, QWidget *parent)
    : QLabel(parent), m_clipboard(clipboard) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Keeps QLabel from opening links itself, so that each click arrives as linkActivated.
    setOpenExternalLinks(false);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(PressGesture::kLongPressMs);
    // The signal also comes with an empty string when the pointer leaves a link, so m_hovered is
    // empty off the anchors.
    connect(this, &QLabel::linkHovered, this, [this](const QString &link) { m_hovered = link; });
    connect(this, &QLabel::linkActivated, this, [this](const QString &link) {
        if (!m_longPressed) {
            Q_EMIT anchorTapped(link);
        }
    });
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (m_onLongPress) {
            m_onLongPress(m_pressedAnchor);
        }
    });
}

void LinkLabel::setSelectable(bool selectable) {
    m_selectable = selectable;
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       : Qt::LinksAccessibleByMouse);
}

void LinkLabel::setLongPressHandler(std::function<void(const QString &)> handler) {
    m_onLongPress = std::move(handler);
}

void LinkLabel::mousePressEvent(QMouseEvent *event) {
    m_longPressed = false;
    // Without a handler the timer never starts, and a long hold still ends as a tap.
    if (event->button() == Qt::LeftButton && m_onLongPress && !m_hovered.isEmpty()) {
        m_pressedAnchor = m_hovered;
        m_longPress.start();
    }
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    // The order matters: the base class emits linkActivated during the release, and the flag must
    // still be set then to swallow the tap after a long press. It is cleared only afterwards.
    m_longPress.stop();
    QLabel::mouseReleaseEvent(event);
    m_longPressed = false;
}

void LinkLabel::contextMenuEvent(QContextMenuEvent *event) {
    // Without a selection the card's own menu (Edit, Quote, Delete) is the useful one.
    if (!m_selectable || !hasSelectedText()) {
        // An ignored event travels on to the parent widget.
        event->ignore();
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_copyAllowed) {
        QAction *copy = menu->addAction(texts.textActionCopy());
        copy->setEnabled(hasSelectedText());
        connect(copy, &QAction::triggered, this, [this] { m_clipboard.setText(selectedText()); });
    }
    QAction *all = menu->addAction(texts.textActionSelectAll());
    connect(all, &QAction::triggered, this, [this] { setSelection(0, int(text().size())); });
    menu->popup(event->globalPos());
}

int LinkLabel::heightForWidth(int width) const {
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_cachedHeight = QLabel::heightForWidth(width);
    }
    return m_cachedHeight;
}

void LinkLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style breaks the lines differently, so the kept height no longer holds. A
        // change of text does not pass here, so the text has to be set before the first
        // measurement.
        m_cachedWidth = -1;
    }
    QLabel::changeEvent(event);
}
