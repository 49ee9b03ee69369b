#pragma once

#include "core/common/text_range.h"
#include "core/security/locked_span.h"
#include "core/security/text_run.h"

#include <QList>
#include <QObject>
#include <QString>

// The composer's text with its secured spans. Holds no widget: the composer draws
// buildTextSpan() and feeds every text change back through setText, which keeps the
// ranges on the text they protect.
//
// Invariant: securedRanges() is sorted by start, each range non-empty, and after
// markSecured no two ranges overlap or touch.
class SecureTextEditingController : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kSecuredBackground = 0x33888888;  // translucent grey
    static constexpr quint32 kHashtagColor = 0xFF2196F3;
    static constexpr quint32 kLockedColor = 0xFF9E9E9E;  // grey

    using QObject::QObject;

    const QString &text() const { return m_text; }
    // Stores the new text, then moves, keeps or drops the ranges after the edit.
    void setText(const QString &text);
    // Removes `span` from the text at exactly that place, for edits made by the
    // composer itself. Ranges after it move back and a range that overlaps it keeps
    // its remaining characters: unlike a typed edit, this leaves nothing in clear that
    // was secured.
    void removeText(TextRange span);

    const QList<TextRange> &securedRanges() const { return m_ranges; }

    // Adds `selection`, merged with every range it overlaps or touches. A negative or
    // empty selection is ignored.
    void markSecured(TextRange selection);
    // Removes the range at `index`; an index outside the list does nothing.
    void removeSecured(qsizetype index);
    // Empties the secured ranges and the locked spans.
    void clearSecuredRanges();

    // Spans the editor cannot open, sorted by start. Each follows the edits like a
    // secured range and is dropped once its token is no longer in the text there.
    const QList<LockedSpan> &lockedSpans() const { return m_locked; }
    // Replaces the locked spans; a span whose place in the text does not hold the
    // token is left out.
    void setLockedSpans(QList<LockedSpan> spans);

    // The text as runs in order: secured spans on kSecuredBackground, locked spans
    // in kLockedColor on the same background, hashtags ("#" and the non-space
    // characters after it) outside them in kHashtagColor, everything else plain.
    QList<TextRun> buildTextSpan() const;

Q_SIGNALS:
    void changed();

private:
    // Typing directly after a range does not extend it, typing before moves it, and
    // any edit inside drops the protection of the whole range. An edit that keeps the
    // length leaves every range where it is.
    void adjustRangesForEdit(const QString &oldText, const QString &newText);
    void dropBrokenLockedSpans();

    QString m_text;
    QList<TextRange> m_ranges;
    QList<LockedSpan> m_locked;
};
