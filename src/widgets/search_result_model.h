/*
 * Keeps the memos of one search together with its query text and exposes them to Qt views as a
 * list model.
 */
#pragma once

#include "models/memo.h"

#include <QAbstractListModel>
#include <QList>

// The results of one search, for the lazily built result list.
class SearchResultModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setResults(const QList<Memo> &memos, const QString &query);
    // The row must be within the list. The reference points into m_memos and must not outlive its
    // replacement.
    const Memo &memoAt(int row) const { return m_memos.at(row); }
    const QList<Memo> &memos() const { return m_memos; }
    const QString &query() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Memo> m_memos;
    QString m_query;
};
