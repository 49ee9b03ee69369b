#pragma once

#include "core/box/box_value.h"
#include "core/journal/memo.h"
#include "core/journal/stored_memo.h"

#include <QList>

// The memos a search found, in result order. Holds the stored memo records themselves,
// which are immutable and shared, so a result of many memos copies none of them until
// one is asked for.
// A partial result comes from an index still being built: more memos may match.
class MemoSearchHits {
public:
    bool isPartial() const { return m_partial; }
    void setPartial(bool partial) { m_partial = partial; }

    // `record` holds a StoredMemo.
    void append(const BoxValue &record) { m_records.append(record); }
    void reserve(qsizetype size) { m_records.reserve(size); }

    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    Memo operator[](qsizetype index) const {
        return m_records[index].recordAs<StoredMemo>()->toMemo();
    }

private:
    QList<BoxValue> m_records;
    bool m_partial = false;
};
