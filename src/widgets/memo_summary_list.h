#pragma once

#include "models/memo.h"

#include <QList>
#include <QScrollArea>

// A plain list of memos, each as its time and up to three lines of its text with
// secured markers shown as "***". Stands in for the memo cards where the timeline
// lists a cluster.
// TODO: host the memo list widget with full cards once it exists; this list has no
// card actions (quote, edit, media).
class MemoSummaryList : public QScrollArea {
    Q_OBJECT

public:
    explicit MemoSummaryList(QWidget *parent = nullptr);

    void setMemos(const QList<Memo> &memos);
    const QList<Memo> &memos() const { return m_memos; }

Q_SIGNALS:
    void memoActivated(const Memo &memo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Memo> m_memos;
};
