#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

#include <functional>

class Clipboard;

// Rich text on a card whose anchors are actions of the card ("span:3", "secured:0",
// ...). A click on an anchor emits anchorTapped; holding the button on an anchor for
// a long press calls the long-press handler instead. Selectable labels get a small
// menu whose Copy entry the card can withhold.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    LinkLabel(Clipboard &clipboard, QWidget *parent = nullptr);

    void setSelectable(bool selectable);
    void setCopyAllowed(bool allowed) { m_copyAllowed = allowed; }
    void setLongPressHandler(std::function<void(const QString &anchor)> handler);
    // The text is set once, when the card builds it; its height per width is kept,
    // since laying out rich text is the costliest step of building a card.
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void anchorTapped(const QString &anchor);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Clipboard &m_clipboard;
    QString m_hovered;
    QString m_pressedAnchor;
    bool m_longPressed = false;
    bool m_copyAllowed = true;
    bool m_selectable = false;
    QTimer m_longPress;
    std::function<void(const QString &)> m_onLongPress;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
