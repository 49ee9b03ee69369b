#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Reports changes of the memo box to indexes kept outside the storage service. Lives
// on the user-interface thread; signals are emitted right after the box changed, so a
// receiver reads the new state from HiveService.
class MemoChangeNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The memo with `id` was stored, replaced or deleted, or a failed write restored it.
    void memoChanged(const QString &id);
    // The memos with `ids` were stored or replaced together, or a failed write restored
    // them: one signal for a whole batch, which memoChanged does not repeat.
    void memosChanged(const QStringList &ids);
    // The memo box was opened or closed: every memo may differ.
    void memosReset();
};
