/*
 * Rebuilds a column of clickable rows from the given memos each time setMemos() is called. Each
 * row carries its position in m_memos as a property, and one event filter on the list turns a left
 * click on a row back into the memo and emits it. Rows and m_memos must therefore be replaced
 * together.
 */
#include "widgets/memo_summary_list.h"

#include "controllers/secured_markers.h"
#include "utils/memo_summary.h"
#include "widgets/memo_preview_content.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kRowPadding = 10;
constexpr int kMaxLines = 3;
const char *const kIndexProperty = "memoIndex";

}  // namespace

MemoSummaryList::MemoSummaryList(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("memoSummaryList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MemoSummaryList::setMemos(const QList<Memo> &memos) {
    m_memos = memos;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The text is cut to this width while the rows are built. A viewport of 300 gives 280, and one
    // of 100 gives the minimum of 120, which also covers a list not yet laid out.
    const int textWidth = std::max(120, viewport()->width() - 2 * kRowPadding);
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const Memo &memo = memos[i];
        auto *row = new QFrame(content);
        row->setObjectName(QStringLiteral("memoSummaryRow"));
        row->setProperty(kIndexProperty, static_cast<int>(i));
        row->setCursor(Qt::PointingHandCursor);
        row->setFrameShape(QFrame::NoFrame);
        row->installEventFilter(this);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(kRowPadding, kRowPadding, kRowPadding, kRowPadding);
        rowLayout->setSpacing(2);
        auto *time = new QLabel(MemoPreviewContent::timeText(memo), row);
        QFont small = time->font();
        small.setPointSizeF(8.5);
        time->setFont(small);
        time->setForegroundRole(QPalette::PlaceholderText);
        rowLayout->addWidget(time);
        QString text = SecuredMarkers::masked(memo.content);
        // A memo without text would leave a blank row, so it gets a title derived from the memo
        // instead.
        if (text.isEmpty()) {
            text = MemoSummary::markerTitle(memo);
        }
        auto *body = new QLabel(row);
        body->setObjectName(QStringLiteral("memoSummaryText"));
        // Memo text containing markup must appear literally; the label's default would detect and
        // render it.
        body->setTextFormat(Qt::PlainText);
        body->setText(MemoPreviewContent::elideLines(text, body->font(), textWidth, kMaxLines));
        rowLayout->addWidget(body);
        column->addWidget(row);
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Midlight);
        column->addWidget(divider);
    }
    column->addStretch();
    // The scroll area takes ownership of the new content and deletes the previous one, together
    // with its rows.
    setWidget(content);
}

bool MemoSummaryList::eventFilter(QObject *watched, QEvent *event) {
    // The labels do not handle mouse events, so a click on the text reaches the row and this
    // filter as well.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QVariant index = watched->property(kIndexProperty);
        if (index.isValid() && index.toInt() < m_memos.size()) {
            // The copy keeps the emitted memo intact if a slot calls setMemos() and replaces the
            // list.
            const Memo memo = m_memos[index.toInt()];
            Q_EMIT memoActivated(memo);
            return true;
        }
    }
    // QScrollArea filters its content widget's events itself to follow size changes, so unhandled
    // events must reach it.
    return QScrollArea::eventFilter(watched, event);
}
