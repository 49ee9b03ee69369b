#pragma once

#include "controllers/text_run.h"
#include "models/text_range.h"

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

    using QObject::QObject;

    const QString &text() const { return m_text; }
    // Stores the new text, then moves, keeps or drops the ranges after the edit.
    void setText(const QString &text);

    const QList<TextRange> &securedRanges() const { return m_ranges; }

    // Adds `selection`, merged with every range it overlaps or touches. A negative or
    // empty selection is ignored.
    void markSecured(TextRange selection);
    // Removes the range at `index`; an index outside the list does nothing.
    void removeSecured(qsizetype index);
    void clearSecuredRanges();

    // The text as runs in order: secured spans on kSecuredBackground, hashtags
    // ("#" and the non-space characters after it) outside them in kHashtagColor,
    // everything else plain.
    QList<TextRun> buildTextSpan() const;

Q_SIGNALS:
    void changed();

private:
    // Typing directly after a range does not extend it, typing before moves it, and
    // any edit inside drops the protection of the whole range. An edit that keeps the
    // length leaves every range where it is.
    void adjustRangesForEdit(const QString &oldText, const QString &newText);

    QString m_text;
    QList<TextRange> m_ranges;
};
