#pragma once

#include "core/journal/memo.h"

#include <QList>

// Splits memos into runs that follow each other closely, in `timestamp` order: a memo
// joins the current run when it comes at most kMemoClusterMinutes whole minutes
// (truncated) after the run's last memo, so a run can grow without bound while its
// memos keep coming.
inline constexpr qint64 kMemoClusterMinutes = 10;

QList<QList<Memo>> groupMemosByInterval(QList<Memo> memos);
