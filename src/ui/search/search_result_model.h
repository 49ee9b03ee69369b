/*
 * A flat list model that keeps a result set and its query side by side, so the delegate can
 * highlight what was searched for.
 */
#pragma once

#include "core/search/memo_search_hits.h"

#include <QAbstractListModel>

// The results of one search, for the lazily built result list.
class SearchResultModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setResults(const MemoSearchHits &memos, const QString &query);
    // Returns a copy without a range check; `row` must be below rowCount().
    Memo memoAt(int row) const { return m_memos[row]; }
    const MemoSearchHits &memos() const { return m_memos; }
    const QString &query() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    MemoSearchHits m_memos;
    QString m_query;
};
