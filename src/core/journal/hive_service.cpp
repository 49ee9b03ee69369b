#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/local_days.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/memo_change_notifier.h"
#include "core/settings/settings_box.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kTombstoneLifetimeSecs = 30LL * 24 * 60 * 60;

// The stored memos of each calendar day, so a day view neither scans the whole box nor
// looks each memo up in it; local days come from LocalDays, which asks the C library for
// the time zone once per offset change rather than once per memo. Every write goes through this
// service and updates the index with the box; a failed write marks it stale so it is rebuilt from
// the box on the next lookup.
class DayIndex {
public:
    void rebuild(const Box &box) {
        m_days.clear();
        // Afresh, so that a change of the system time zone between opens is seen.
        m_localDays = LocalDays();
        for (const auto &[key, value] : box.entries()) {
            if (const Memo *memo = value.recordAs<Memo>()) {
                m_days[m_localDays.dayOf(memo->date)].insert(memo->id, value);
            }
        }
        m_stale = false;
    }
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }
    // `stored` is the value the box holds for `memo`.
    void add(const Memo &memo, const BoxValue &stored) {
        m_days[m_localDays.dayOf(memo.date)].insert(memo.id, stored);
    }
    void remove(const Memo &memo) {
        auto it = m_days.find(m_localDays.dayOf(memo.date));
        if (it != m_days.end()) {
            it->remove(memo.id);
            if (it->isEmpty()) {
                m_days.erase(it);
            }
        }
    }
    // In timestamp order. Sorted as pointers and copied once: a memo is a few dozen
    // fields, and a busy day holds thousands.
    QList<Memo> memosOn(const QDate &day) const {
        QList<Memo> result;
        const auto it = m_days.constFind(day);
        if (it == m_days.cend()) {
            return result;
        }
        std::vector<const Memo *> sorted;
        sorted.reserve(static_cast<size_t>(it->size()));
        for (const BoxValue &value : *it) {
            if (const Memo *memo = value.recordAs<Memo>()) {
                sorted.push_back(memo);
            }
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Memo *a, const Memo *b) { return a->timestamp.isBefore(b->timestamp); });
        result.reserve(static_cast<qsizetype>(sorted.size()));
        for (const Memo *memo : sorted) {
            result.append(*memo);
        }
        return result;
    }
    bool hasMemosOn(const QDate &day) const { return m_days.contains(day); }
    void clear() { m_days.clear(); }

private:
    // The stored values by memo id: a day can hold thousands of memos (an import, a busy
    // journal), and each save or delete looks its memo up.
    QHash<QDate, QHash<QString, BoxValue>> m_days;
    LocalDays m_localDays;
    bool m_stale = true;
};

struct State {
    std::unique_ptr<BoxStore> store;
    Box *memos = nullptr;
    Box *syncTombstones = nullptr;
    Box *calendarTombstones = nullptr;
    DayIndex dayIndex;
    QList<BoxRepair> repairs;
};

State &state() {
    static State s;
    return s;
}

Box &requireBox(Box *box) {
    if (box == nullptr) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *box;
}

Box &memos() {
    return requireBox(state().memos);
}
Box &syncTombstones() {
    return requireBox(state().syncTombstones);
}
Box &calendarTombstones() {
    return requireBox(state().calendarTombstones);
}

const Memo &memoIn(const BoxValue &value) {
    const Memo *memo = value.recordAs<Memo>();
    if (memo == nullptr) {
        throw BoxError(QStringLiteral("Value in box \"memos\" is not a Memo."));
    }
    return *memo;
}

std::optional<Memo> memoFrom(const std::optional<BoxValue> &value) {
    if (!value) {
        return std::nullopt;
    }
    return memoIn(*value);
}

// A failed memo write undoes its change in the box; the day index follows on the next
// read, other indexes are told that the memo changed back. The caller gets the watching
// future, which fails the same way: a future holds one continuation, and a caller's own
// then() on the write itself would silently replace the watch.
QFuture<void> watchMemoWrite(QFuture<void> write, const QString &id) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        return write;
    }
    return write.onFailed(app, [id] {
        state().dayIndex.markStale();
        Q_EMIT HiveService::memoChanges().memoChanged(id);
        throw;  // called while the write's exception is handled: the caller sees it too
    });
}

}  // namespace

void HiveService::init(const QString &directory) {
    State &s = state();
    if (s.store) {
        return;
    }
    auto store = std::make_unique<BoxStore>(directory);
    store->registerAdapter(std::make_shared<MemoAdapter>());
    s.memos = store->openBox(kMemosBox);
    Box *settings = store->openBox(kSettingsBox);
    s.syncTombstones = store->openBox(kSyncTombstonesBox);
    s.calendarTombstones = store->openBox(kCalendarTombstonesBox);
    s.repairs.clear();
    for (const Box *box : {s.memos, settings, s.syncTombstones, s.calendarTombstones}) {
        if (box->repair()) {
            s.repairs.append(*box->repair());
        }
    }
    s.store = std::move(store);
    SettingsBox::attach(settings);
    s.dayIndex.rebuild(*s.memos);
    Q_EMIT memoChanges().memosReset();
}

void HiveService::close() {
    State &s = state();
    if (s.store) {
        s.store->closeAll();
    }
    SettingsBox::detach();
    s.store.reset();
    s.memos = s.syncTombstones = s.calendarTombstones = nullptr;
    s.dayIndex.clear();
    s.dayIndex.markStale();
    s.repairs.clear();
    Q_EMIT memoChanges().memosReset();
}

QList<BoxRepair> HiveService::repairsAtOpen() {
    return state().repairs;
}

bool HiveService::isOpen() {
    return state().store != nullptr;
}

BoxStore &HiveService::store() {
    if (!state().store) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *state().store;
}

QString HiveService::directory() {
    return store().directory();
}

Box &HiveService::openSideBox(const QString &name) {
    return *store().openBox(name);
}

Box *HiveService::sideBox(const QString &name) {
    if (!isOpen() || !state().store->isOpen(name)) {
        return nullptr;
    }
    return state().store->box(name);
}

Box &HiveService::getMemoBox() {
    return memos();
}

MemoChangeNotifier &HiveService::memoChanges() {
    static MemoChangeNotifier notifier;
    return notifier;
}

QFuture<void> HiveService::addMemo(const Memo &memo) {
    Box &box = memos();
    if (const auto previous = memoFrom(box.get(memo.id))) {
        state().dayIndex.remove(*previous);
    }
    const BoxValue stored = BoxValue::record(MemoAdapter::kTypeId, memo);
    QFuture<void> write = box.put(memo.id, stored);
    state().dayIndex.add(memo, stored);
    Q_EMIT memoChanges().memoChanged(memo.id);
    return watchMemoWrite(write, memo.id);
}

QFuture<void> HiveService::updateMemo(Memo memo) {
    memo.updatedAt = DateTime::now();
    return addMemo(memo);
}

QFuture<void> HiveService::deleteMemo(const QString &id) {
    Box &box = memos();
    if (const auto previous = memoFrom(box.get(id))) {
        state().dayIndex.remove(*previous);
    }
    QFuture<void> write = box.remove(id);
    Q_EMIT memoChanges().memoChanged(id);
    return watchMemoWrite(write, id);
}

std::optional<Memo> HiveService::getMemoById(const QString &id) {
    return memoFrom(memos().get(id));
}

QList<Memo> HiveService::getAllMemos() {
    const BoxIndex &entries = memos().entries();
    QList<Memo> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &[key, value] : entries) {
        if (const Memo *memo = value.recordAs<Memo>()) {
            result.append(*memo);
        }
    }
    return result;
}

QList<Memo> HiveService::getMemosForDate(const QDate &day) {
    Box &box = memos();
    DayIndex &index = state().dayIndex;
    if (index.isStale()) {
        index.rebuild(box);
    }
    return index.memosOn(day);
}

QSet<QDate> HiveService::daysWithMemos(const QDate &from, const QDate &to) {
    QSet<QDate> days;
    if (!isOpen()) {
        return days;
    }
    DayIndex &index = state().dayIndex;
    if (index.isStale()) {
        index.rebuild(memos());
    }
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        if (index.hasMemosOn(day)) {
            days.insert(day);
        }
    }
    return days;
}

std::optional<Memo> HiveService::findMemoByOriginId(const QString &originId) {
    const BoxIndex &entries = memos().entries();
    for (const auto &[key, value] : entries) {
        const Memo *memo = value.recordAs<Memo>();
        if (memo != nullptr && memo->originId == originId) {
            return *memo;
        }
    }
    for (const auto &[key, value] : entries) {
        const Memo *memo = value.recordAs<Memo>();
        if (memo != nullptr && memo->id == originId) {
            return *memo;
        }
    }
    return std::nullopt;
}

QStringList HiveService::getAllMemoIds() {
    QStringList ids;
    for (const BoxKey &key : memos().keys()) {
        ids.append(key.toString());
    }
    return ids;
}

std::optional<BoxValue> HiveService::getMemoRecord(const QString &id) {
    return memos().get(id);
}

QList<BoxValue> HiveService::getAllMemoRecords() {
    const BoxIndex &entries = memos().entries();
    QList<BoxValue> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &[key, value] : entries) {
        if (value.recordAs<Memo>() != nullptr) {
            result.append(value);
        }
    }
    return result;
}

QList<BoxValue> HiveService::getMemoRecordsAfter(const std::optional<QString> &afterId,
                                                 qsizetype count) {
    QList<BoxValue> records = memos().valuesAfter(
        afterId ? std::optional<BoxKey>(*afterId) : std::optional<BoxKey>(), count);
    for (const BoxValue &record : std::as_const(records)) {
        memoIn(record);
    }
    return records;
}

QFuture<void> HiveService::addTombstone(const QString &id) {
    return syncTombstones().put(id, localTimeText(DateTime::now()));
}

bool HiveService::isTombstoned(const QString &id) {
    return syncTombstones().containsKey(id);
}

QMap<QString, QString> HiveService::getAllTombstones() {
    QMap<QString, QString> result;
    for (const auto &[key, value] : syncTombstones().entries()) {
        if (!key.isInt()) {
            result.insert(key.toString(), value.isNull() ? QString() : value.toString());
        }
    }
    return result;
}

void HiveService::cleanupOldTombstones() {
    const DateTime limit = DateTime::now().addSecs(-kTombstoneLifetimeSecs);
    QList<BoxKey> expired;
    for (const auto &[key, value] : syncTombstones().entries()) {
        if (value.isNull()) {
            continue;
        }
        const auto deletedAt = value.kind() == BoxValue::Kind::string
                                   ? DateTime::parseIso(value.toString())
                                   : std::nullopt;
        if (!deletedAt || deletedAt->isBefore(limit)) {
            expired.append(key);
        }
    }
    for (const BoxKey &key : expired) {
        syncTombstones().remove(key);
    }
}

QFuture<void> HiveService::addCalendarTombstone(const QString &id) {
    return calendarTombstones().put(id, localTimeText(DateTime::now()));
}

QSet<QString> HiveService::getCalendarTombstones() {
    QSet<QString> result;
    for (const auto &[key, value] : calendarTombstones().entries()) {
        if (!key.isInt()) {
            result.insert(key.toString());
        }
    }
    return result;
}

QString HiveService::localTimeText(const DateTime &time) {
    return time.toLocal().toIsoString();
}
