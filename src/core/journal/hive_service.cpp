#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/local_days.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/memo_change_notifier.h"
#include "core/journal/stored_memo.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kTombstoneLifetimeSecs = 30LL * 24 * 60 * 60;

const StoredMemo &memoIn(const BoxValue &value) {
    const StoredMemo *memo = value.recordAs<StoredMemo>();
    if (memo == nullptr) {
        throw BoxError(QStringLiteral("Value in box \"memos\" is not a Memo."));
    }
    return *memo;
}

// The stored memos of each calendar day in timestamp order, so a day view neither scans
// the whole box nor sorts; local days come from LocalDays, which asks the C library for
// the time zone once per offset change rather than once per memo. Every write goes
// through this service and updates the index with the box; a failed write marks it
// stale so it is rebuilt from the box on the next lookup.
class DayIndex {
public:
    void rebuild(const Box &box) {
        m_days.clear();
        // Afresh, so that a change of the system time zone between opens is seen.
        m_localDays = LocalDays();
        struct Placed {
            QDate day;
            const BoxValue *value;
        };
        std::vector<Placed> placed;
        placed.reserve(box.entries().size());
        for (const auto &[key, value] : box.entries()) {
            if (const StoredMemo *memo = value.recordAs<StoredMemo>()) {
                placed.push_back({m_localDays.dayOf(memo->date()), &value});
            }
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.day != b.day ? a.day < b.day : earlier(*a.value, *b.value);
        });
        // Each day's list exactly as long as it needs: a large journal holds them all.
        for (auto first = placed.begin(); first != placed.end();) {
            const auto last = std::find_if(first, placed.end(),
                                           [&](const Placed &p) { return p.day != first->day; });
            std::vector<BoxValue> &day = m_days[first->day];
            day.reserve(static_cast<size_t>(last - first));
            for (auto it = first; it != last; ++it) {
                day.push_back(*it->value);
            }
            first = last;
        }
        m_stale = false;
    }
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }
    // `stored` is the value the box holds for `memo`; it goes after the memos of the same
    // time already there.
    void add(const StoredMemo &memo, const BoxValue &stored) {
        std::vector<BoxValue> &day = m_days[m_localDays.dayOf(memo.date())];
        day.insert(std::upper_bound(day.begin(), day.end(), stored, earlier), stored);
    }
    void remove(const StoredMemo &memo) {
        auto it = m_days.find(m_localDays.dayOf(memo.date()));
        if (it == m_days.end()) {
            return;
        }
        std::vector<BoxValue> &day = *it;
        const auto sameTime =
            std::equal_range(day.begin(), day.end(), memo.timestamp(), TimestampOrder());
        const auto found = std::find_if(sameTime.first, sameTime.second, [&](const BoxValue &v) {
            return memoIn(v).id() == memo.id();
        });
        if (found != sameTime.second) {
            day.erase(found);
        }
        if (day.empty()) {
            m_days.erase(it);
        }
    }
    QList<Memo> memosOn(const QDate &day) const {
        QList<Memo> result;
        const auto it = m_days.constFind(day);
        if (it == m_days.cend()) {
            return result;
        }
        const std::vector<BoxValue> &memos = *it;
        result.reserve(static_cast<qsizetype>(memos.size()));
        // A day's records and their texts lie apart and are seldom in the cache: asking
        // for the records further ahead, and for the texts of records already fetched,
        // overlaps the misses that otherwise take most of the conversion.
        constexpr size_t kRecordsAhead = 8;
        constexpr size_t kTextsAhead = 4;
        for (size_t i = 0; i < memos.size(); ++i) {
            if (i + kRecordsAhead < memos.size()) {
                __builtin_prefetch(memos[i + kRecordsAhead].recordAddress());
            }
            if (i + kTextsAhead < memos.size()) {
                memoIn(memos[i + kTextsAhead]).prefetch();
            }
            memoIn(memos[i]).appendTo(result);
        }
        return result;
    }
    bool hasMemosOn(const QDate &day) const { return m_days.contains(day); }
    void clear() { m_days.clear(); }

private:
    static bool earlier(const BoxValue &a, const BoxValue &b) {
        return memoIn(a).timestamp().isBefore(memoIn(b).timestamp());
    }
    struct TimestampOrder {
        bool operator()(const BoxValue &v, const DateTime &t) const {
            return memoIn(v).timestamp().isBefore(t);
        }
        bool operator()(const DateTime &t, const BoxValue &v) const {
            return t.isBefore(memoIn(v).timestamp());
        }
    };

    // A list rather than a table by id: it costs a few bytes a memo where a table costs
    // a hundred, and a save or delete finds its memo by timestamp.
    QHash<QDate, std::vector<BoxValue>> m_days;
    LocalDays m_localDays;
    bool m_stale = true;
};

Box &requireBox(Box *box) {
    if (box == nullptr) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *box;
}

std::optional<Memo> memoFrom(const std::optional<BoxValue> &value) {
    if (!value) {
        return std::nullopt;
    }
    return memoIn(*value).toMemo();
}

}  // namespace

struct HiveService::State {
    std::unique_ptr<BoxStore> store;
    Box *memos = nullptr;
    Box *syncTombstones = nullptr;
    Box *calendarTombstones = nullptr;
    DayIndex dayIndex;
    QList<BoxRepair> repairs;
    MemoChangeNotifier changes;
    // Declared last, so that a write's watch ends with the journal.
    QObject context;

    Box &memoBox() const { return requireBox(memos); }
    Box &syncTombstoneBox() const { return requireBox(syncTombstones); }
    Box &calendarTombstoneBox() const { return requireBox(calendarTombstones); }

    // A failed memo write undoes its change in the box; the day index follows on the
    // next read, other indexes are told that the memo changed back. The caller gets the
    // watching future, which fails the same way: a future holds one continuation, and a
    // caller's own then() on the write itself would silently replace the watch.
    QFuture<void> watchMemoWrite(QFuture<void> write, const QString &id) {
        return watchWrite(std::move(write), [this, id] { Q_EMIT changes.memoChanged(id); });
    }
    QFuture<void> watchMemosWrite(QFuture<void> write, const QStringList &ids) {
        return watchWrite(std::move(write), [this, ids] { Q_EMIT changes.memosChanged(ids); });
    }
    template <typename Tell>
    QFuture<void> watchWrite(QFuture<void> write, Tell tell) {
        if (!QCoreApplication::instance()) {
            return write;
        }
        return write.onFailed(&context, [this, tell] {
            dayIndex.markStale();
            tell();
            throw;  // called while the write's exception is handled: the caller sees it too
        });
    }
};

HiveService::HiveService() : m_state(std::make_unique<State>()) {}

HiveService::~HiveService() {
    if (isOpen()) {
        close();
    }
}

void HiveService::init(const QString &directory) {
    State &s = *m_state;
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
    m_paths = PathService(directory);
    m_settings.attach(settings);
    s.dayIndex.rebuild(*s.memos);
    Q_EMIT s.changes.memosReset();
}

void HiveService::close() {
    State &s = *m_state;
    if (s.store) {
        s.store->closeAll();
    }
    m_settings.detach();
    s.store.reset();
    s.memos = s.syncTombstones = s.calendarTombstones = nullptr;
    s.dayIndex.clear();
    s.dayIndex.markStale();
    s.repairs.clear();
    Q_EMIT s.changes.memosReset();
}

QList<BoxRepair> HiveService::repairsAtOpen() const {
    return m_state->repairs;
}

bool HiveService::isOpen() const {
    return m_state->store != nullptr;
}

BoxStore &HiveService::store() {
    if (!m_state->store) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return *m_state->store;
}

QString HiveService::directory() const {
    if (!m_state->store) {
        throw BoxError(QStringLiteral("Box has already been closed."));
    }
    return m_state->store->directory();
}

Box &HiveService::openSideBox(const QString &name) {
    return *store().openBox(name);
}

Box *HiveService::sideBox(const QString &name) {
    if (!isOpen() || !m_state->store->isOpen(name)) {
        return nullptr;
    }
    return m_state->store->box(name);
}

Box &HiveService::getMemoBox() {
    return m_state->memoBox();
}

MemoChangeNotifier &HiveService::memoChanges() {
    return m_state->changes;
}

QFuture<void> HiveService::addMemo(const Memo &memo) {
    Box &box = m_state->memoBox();
    if (const auto previous = box.get(memo.id)) {
        m_state->dayIndex.remove(memoIn(*previous));
    }
    const BoxValue stored = BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo));
    QFuture<void> write = box.put(memo.id, stored);
    m_state->dayIndex.add(memoIn(stored), stored);
    Q_EMIT m_state->changes.memoChanged(memo.id);
    return m_state->watchMemoWrite(write, memo.id);
}

QFuture<void> HiveService::addMemos(const QList<Memo> &memos) {
    Box &box = m_state->memoBox();
    if (memos.isEmpty()) {
        return QtFuture::makeReadyFuture();
    }
    QList<std::pair<BoxKey, BoxValue>> entries;
    entries.reserve(memos.size());
    QStringList ids;
    ids.reserve(memos.size());
    for (const Memo &memo : memos) {
        entries.emplace_back(memo.id, BoxValue::record(MemoAdapter::kTypeId, StoredMemo(memo)));
        ids.append(memo.id);
    }
    // What each memo replaces, read before the write: an earlier memo of the batch with
    // the same id, else the stored one.
    std::vector<std::optional<BoxValue>> previous;
    previous.reserve(static_cast<size_t>(memos.size()));
    QHash<QString, qsizetype> earlier;
    earlier.reserve(memos.size());
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const auto it = earlier.constFind(memos[i].id);
        previous.push_back(it != earlier.cend() ? std::optional(entries[*it].second)
                                                : box.get(memos[i].id));
        if (previous.back()) {
            memoIn(*previous.back());  // a value that is not a memo fails, as addMemo does
        }
        earlier.insert(memos[i].id, i);
    }
    QFuture<void> write = box.putAll(entries);
    DayIndex &index = m_state->dayIndex;
    for (qsizetype i = 0; i < memos.size(); ++i) {
        if (const auto &before = previous[static_cast<size_t>(i)]) {
            index.remove(memoIn(*before));
        }
        index.add(memoIn(entries[i].second), entries[i].second);
    }
    Q_EMIT m_state->changes.memosChanged(ids);
    return m_state->watchMemosWrite(write, ids);
}

QFuture<void> HiveService::updateMemo(Memo memo) {
    memo.updatedAt = DateTime::now();
    return addMemo(memo);
}

QFuture<void> HiveService::deleteMemo(const QString &id) {
    Box &box = m_state->memoBox();
    if (const auto previous = box.get(id)) {
        m_state->dayIndex.remove(memoIn(*previous));
    }
    QFuture<void> write = box.remove(id);
    Q_EMIT m_state->changes.memoChanged(id);
    return m_state->watchMemoWrite(write, id);
}

std::optional<Memo> HiveService::getMemoById(const QString &id) const {
    return memoFrom(m_state->memoBox().get(id));
}

QList<Memo> HiveService::getAllMemos() const {
    const BoxIndex &entries = m_state->memoBox().entries();
    QList<Memo> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &[key, value] : entries) {
        if (const StoredMemo *memo = value.recordAs<StoredMemo>()) {
            memo->appendTo(result);
        }
    }
    return result;
}

QList<Memo> HiveService::getMemosForDate(const QDate &day) const {
    Box &box = m_state->memoBox();
    DayIndex &index = m_state->dayIndex;
    if (index.isStale()) {
        index.rebuild(box);
    }
    return index.memosOn(day);
}

QSet<QDate> HiveService::daysWithMemos(const QDate &from, const QDate &to) const {
    QSet<QDate> days;
    if (!isOpen()) {
        return days;
    }
    DayIndex &index = m_state->dayIndex;
    if (index.isStale()) {
        index.rebuild(m_state->memoBox());
    }
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        if (index.hasMemosOn(day)) {
            days.insert(day);
        }
    }
    return days;
}

std::optional<Memo> HiveService::findMemoByOriginId(const QString &originId) const {
    const BoxIndex &entries = m_state->memoBox().entries();
    for (const auto &[key, value] : entries) {
        const StoredMemo *memo = value.recordAs<StoredMemo>();
        if (memo != nullptr && memo->originId() == originId) {
            return memo->toMemo();
        }
    }
    for (const auto &[key, value] : entries) {
        const StoredMemo *memo = value.recordAs<StoredMemo>();
        if (memo != nullptr && memo->id() == originId) {
            return memo->toMemo();
        }
    }
    return std::nullopt;
}

QStringList HiveService::getAllMemoIds() const {
    QStringList ids;
    for (const BoxKey &key : m_state->memoBox().keys()) {
        ids.append(key.toString());
    }
    return ids;
}

std::optional<BoxValue> HiveService::getMemoRecord(const QString &id) const {
    return m_state->memoBox().get(id);
}

QList<BoxValue> HiveService::getAllMemoRecords() const {
    const BoxIndex &entries = m_state->memoBox().entries();
    QList<BoxValue> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &[key, value] : entries) {
        if (value.recordAs<StoredMemo>() != nullptr) {
            result.append(value);
        }
    }
    return result;
}

QList<BoxValue> HiveService::getMemoRecordsAfter(const std::optional<QString> &afterId,
                                                 qsizetype count) const {
    QList<BoxValue> records = m_state->memoBox().valuesAfter(
        afterId ? std::optional<BoxKey>(*afterId) : std::optional<BoxKey>(), count);
    for (const BoxValue &record : std::as_const(records)) {
        memoIn(record);
    }
    return records;
}

QFuture<void> HiveService::addTombstone(const QString &id) {
    return m_state->syncTombstoneBox().put(id, localTimeText(DateTime::now()));
}

bool HiveService::isTombstoned(const QString &id) const {
    return m_state->syncTombstoneBox().containsKey(id);
}

QMap<QString, QString> HiveService::getAllTombstones() const {
    QMap<QString, QString> result;
    for (const auto &[key, value] : m_state->syncTombstoneBox().entries()) {
        if (!key.isInt()) {
            result.insert(key.toString(), value.isNull() ? QString() : value.toString());
        }
    }
    return result;
}

void HiveService::cleanupOldTombstones() {
    const DateTime limit = DateTime::now().addSecs(-kTombstoneLifetimeSecs);
    QList<BoxKey> expired;
    for (const auto &[key, value] : m_state->syncTombstoneBox().entries()) {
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
        m_state->syncTombstoneBox().remove(key);
    }
}

QFuture<void> HiveService::addCalendarTombstone(const QString &id) {
    return m_state->calendarTombstoneBox().put(id, localTimeText(DateTime::now()));
}

QSet<QString> HiveService::getCalendarTombstones() const {
    QSet<QString> result;
    for (const auto &[key, value] : m_state->calendarTombstoneBox().entries()) {
        if (!key.isInt()) {
            result.insert(key.toString());
        }
    }
    return result;
}

QString HiveService::localTimeText(const DateTime &time) {
    return time.toLocal().toIsoString();
}
