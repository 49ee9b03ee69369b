#pragma once

#include "core/journal/memo.h"

#include <QDialog>

// The dismissible preview of one memo, opened by a tap on a timeline block, chip or
// marker: header with kind icon, time and location, title, excerpt and attachment
// kinds, at most kMaxWidth wide. Closes on Escape or a click outside.
class TimelinePreviewDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 300;

    TimelinePreviewDialog(const Memo &memo, QWidget *parent);

    const Memo &memo() const { return m_memo; }

private:
    Memo m_memo;
};
