#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

// Paints one search result as a card: an event icon for event memos and the memo's
// day ("yyyy.MM.dd"), then its text on at most two lines with every occurrence of the
// query in bold.
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 2;

    struct Span {
        QString text;
        bool bold = false;
        bool operator==(const Span &) const = default;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The text split into normal and bold spans: each occurrence of `query`, found left
    // to right without overlap under toLower folding, is bold and keeps the text's own
    // letter case. No empty spans.
    static QList<Span> buildHighlightedText(const QString &text, const QString &query);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont dateFont(const QFont &base) const;
    QFont textFont(const QFont &base) const;
};
