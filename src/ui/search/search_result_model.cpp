/*
 * Holds the hits together with the query that found them and serves their text with secured values
 * masked.
 */
#include "ui/search/search_result_model.h"

#include "core/security/secured_markers.h"

void SearchResultModel::setResults(const MemoSearchHits &memos, const QString &query) {
    // Memos and query change inside one reset, so views drop their old rows and the delegate
    // highlights with the matching query.
    beginResetModel();
    m_memos = memos;
    m_query = query;
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_memos.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_memos.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // Shown as cards show it: secured values as "***", never their markers.
        return SecuredMarkers::masked(m_memos[index.row()].content);
    }
    return {};
}
