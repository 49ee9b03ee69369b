#pragma once

#include "core/common/date_time.h"
#include "core/journal/memo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// A memo as the memo box keeps it in memory, where a large journal holds every memo at
// once: the fields every memo has and its images inline, the others only when set (most
// are empty on most memos), in one block. Immutable; converts to and from Memo by
// copying its implicitly shared texts.
class StoredMemo {
public:
    explicit StoredMemo(Memo memo);

    Memo toMemo() const;
    // The same memo, built in place at the end of `memos`: cheaper than appending
    // toMemo() where many memos are converted at once.
    void appendTo(QList<Memo> &memos) const;
    // Asks the cache for the parts toMemo() reads beyond this object, so that converting
    // many memos overlaps their misses.
    void prefetch() const;

    const QString &id() const { return m_id; }
    const DateTime &date() const { return m_date; }
    const DateTime &timestamp() const { return m_timestamp; }
    const QString &content() const { return m_content; }
    std::optional<QString> originId() const;

    // Receives the fields of a stored memo in index order, absent ones included.
    class FieldVisitor {
    public:
        virtual void text(int index, const QString &value) = 0;
        virtual void time(int index, const DateTime &value) = 0;
        // An optional field without a value.
        virtual void absent(int index) = 0;
        // A list of `count` texts; listText() follows once for each of them.
        virtual void list(int index, qsizetype count) = 0;
        virtual void listText(const QString &value) = 0;

    protected:
        ~FieldVisitor() = default;
    };
    // Hands every field to `visitor` without building a Memo: the memo box encodes a
    // record from this.
    void visitFields(FieldVisitor &visitor) const;

private:
    // An optional text or time that is set, or the length of a non-empty list, whose
    // texts follow it.
    using Slot = std::variant<QString, DateTime, qsizetype>;

    // Sets every field of `memo`, a default one.
    void copyTo(Memo &memo) const;

    QString m_id;
    QString m_content;
    DateTime m_date;
    DateTime m_timestamp;
    DateTime m_createdAt;
    QStringList m_imagePaths;
    // Bit i is set when the optional field of index i has a value or the list of index i
    // is not empty; m_rest holds those fields, but for the ones above, in index order.
    quint32 m_set = 0;
    QList<Slot> m_rest;
};
