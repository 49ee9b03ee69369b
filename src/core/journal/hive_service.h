#pragma once

#include "core/box/box_repair.h"
#include "core/box/box_value.h"
#include "core/journal/memo.h"
#include "core/platform/path_service.h"
#include "core/settings/settings_box.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Box;
class BoxStore;
class MemoChangeNotifier;

// The memo journal: opens the local boxes and keeps the memos with their day index and
// the sync and calendar tombstones. The settings box it opens is handed to its
// SettingsBox, whose owners (AppSettings, PeerDirectory, PasswordStore) keep their keys. Reads are
// served from memory; writes show in the next read at once and their futures finish
// once the change is on disk. Used only from the user-interface thread. Storage errors
// are not caught here: they reach the caller. The object outlives its opens: the services
// given it keep it across a close and a later init.
class HiveService {
public:
    // Box names.
    static inline const QString kMemosBox = QStringLiteral("memos");
    static inline const QString kSettingsBox = QStringLiteral("settings");
    static inline const QString kSyncTombstonesBox = QStringLiteral("syncTombstones");
    static inline const QString kCalendarTombstonesBox = QStringLiteral("calendarTombstones");

    HiveService();
    ~HiveService();
    HiveService(const HiveService &) = delete;
    HiveService &operator=(const HiveService &) = delete;

    // Opens the boxes in `directory`, in the order memos, settings, syncTombstones,
    // calendarTombstones. Throws BoxError when one cannot be opened.
    void init(const QString &directory);
    // Closes every box; the destructor does too.
    void close();
    bool isOpen() const;
    // The boxes that the last init salvaged from damaged files.
    QList<BoxRepair> repairsAtOpen() const;
    // The settings box, for the classes that own its keys.
    SettingsBox &settingsBox() { return m_settings; }
    // The directory of the boxes, beside which other files of the journal are kept.
    QString directory() const;
    // The attachment tree under that directory, which the paths in memos are relative to;
    // it has no base path before the first init.
    const PathService &paths() const { return m_paths; }
    // A box of another subsystem kept in the same store (the link-preview cache), owned
    // by its caller: opens it, or returns it when already open. Throws BoxError when
    // the journal is closed or the box cannot be opened.
    Box &openSideBox(const QString &name);
    // That box, or none when the journal or the box is not open.
    Box *sideBox(const QString &name);
    // The store and the memo box themselves, for tools, tests and benchmarks only.
    BoxStore &store();
    Box &getMemoBox();

    // Memos.
    // Tells every change of the memo box, for indexes kept beside it.
    MemoChangeNotifier &memoChanges();
    QFuture<void> addMemo(const Memo &memo);
    // Stores `memos` in one write, in order (a later memo with the same id replaces an
    // earlier one), and tells them in one memosChanged. All or nothing: a memo the box
    // cannot hold throws before anything changed, and a write that fails undoes them all.
    QFuture<void> addMemos(const QList<Memo> &memos);
    QFuture<void> updateMemo(Memo memo);
    QFuture<void> deleteMemo(const QString &id);
    std::optional<Memo> getMemoById(const QString &id) const;
    QList<Memo> getAllMemos() const;
    QList<Memo> getMemosForDate(const QDate &day) const;
    // The days in [from, to] that have memos, read from the day index without
    // scanning the box; empty while the journal is closed.
    QSet<QDate> daysWithMemos(const QDate &from, const QDate &to) const;
    std::optional<Memo> findMemoByOriginId(const QString &originId) const;
    QStringList getAllMemoIds() const;
    // The stored records themselves (StoredMemo records), shared and never changed, so
    // that another thread may read them (the search index); a record is none when its
    // memo is gone.
    std::optional<BoxValue> getMemoRecord(const QString &id) const;
    // The records of up to `count` memos whose ids follow `afterId` (from the first
    // when none) in the order of the box's keys (BoxKey): all records taken a slice at a
    // time, each resuming after the id of the last record before, the memos changing
    // in between.
    QList<BoxValue> getMemoRecordsAfter(const std::optional<QString> &afterId,
                                        qsizetype count) const;
    // Every memo's stored record, shared as above; like getAllMemos, a value of the memo
    // box that is not a memo is left out.
    QList<BoxValue> getAllMemoRecords() const;

    // Sync tombstones.
    QFuture<void> addTombstone(const QString &id);
    bool isTombstoned(const QString &id) const;
    QMap<QString, QString> getAllTombstones() const;
    void cleanupOldTombstones();

    // Calendar tombstones.
    QFuture<void> addCalendarTombstone(const QString &id);
    QSet<QString> getCalendarTombstones() const;

    // The local-time text of deletion times and sync times.
    static QString localTimeText(const DateTime &time);

private:
    struct State;
    std::unique_ptr<State> m_state;
    SettingsBox m_settings;
    PathService m_paths;
};
