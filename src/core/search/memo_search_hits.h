#pragma once

#include "core/box/box_value.h"
#include "core/journal/memo.h"

#include <QList>

// The memos a search found, in result order. Holds the stored memo records themselves,
// which are immutable and shared, so a result of many memos copies none of them.
class MemoSearchHits {
public:
    // `record` holds a Memo.
    void append(const BoxValue &record) { m_records.append(record); }
    void reserve(qsizetype size) { m_records.reserve(size); }

    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const Memo &operator[](qsizetype index) const { return *m_records[index].recordAs<Memo>(); }

private:
    QList<BoxValue> m_records;
};
