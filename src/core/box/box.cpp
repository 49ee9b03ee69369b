#include "core/box/box.h"

#include "core/box/box_codec.h"
#include "core/box/box_error.h"
#include "core/box/box_file_map.h"
#include "core/box/box_file_parser.h"
#include "core/box/box_file_writer.h"
#include "core/box/box_files.h"
#include "core/box/box_format.h"
#include "core/box/box_lock_file.h"
#include "core/box/box_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>

#include <unistd.h>
#include <algorithm>
#include <cerrno>

using namespace BoxFormat;

namespace {

const QString kClosedMessage = QStringLiteral("Box has already been closed.");

// Closes a descriptor unless ownership moved on.
class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

void cleanUpCompaction(const QString &boxPath, const QString &compactionPath) {
    const bool hasBox = QFile::exists(boxPath);
    if (!QFile::exists(compactionPath)) {
        return;
    }
    if (hasBox) {
        // An unfinished compaction: the box file is still whole.
        QFile::remove(compactionPath);
        return;
    }
    // The crash came between the two renames of a compaction: the copy is complete.
    qCWarning(lcBoxStore).noquote() << QStringLiteral("Restoring compacted file.");
    BoxFiles::replace(compactionPath, boxPath);
}

}  // namespace

qint64 Box::buildIndex(BoxParsedChunks &parsed, std::vector<BoxFrameSlot> &liveFrames) {
    // Sorting once and appending at the end of the index is much cheaper than a tree
    // search per frame in both maps. Each frame is sorted by a prefix of its key that orders as the
    // key does, so most comparisons touch neither the key nor the frame; ties compare
    // the keys, then the file offsets, so each key's frames stay in file order.
    struct Sorted {
        quint64 prefix;  // integer keys: the value; text keys: the first 4 UTF-16 units
        BoxParsedFrame *frame;
        bool text;
    };
    size_t count = 0;
    for (const std::vector<BoxParsedFrame> &chunk : parsed) {
        count += chunk.size();
    }
    std::vector<Sorted> order;
    order.reserve(count);
    for (std::vector<BoxParsedFrame> &chunk : parsed) {
        for (BoxParsedFrame &frame : chunk) {
            const BoxKey &key = frame.key;
            quint64 prefix = 0;
            if (key.isInt()) {
                prefix = key.toInt();
            } else {
                const QString &text = key.toString();
                for (qsizetype u = 0; u < 4; ++u) {
                    prefix = (prefix << 16) | (u < text.size() ? text[u].unicode() : 0u);
                }
            }
            order.push_back({prefix, &frame, !key.isInt()});
        }
    }
    std::sort(order.begin(), order.end(), [](const Sorted &a, const Sorted &b) {
        if (a.text != b.text) {
            return b.text;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        if (const auto c = a.frame->key <=> b.frame->key; c != 0) {
            return c < 0;
        }
        return a.frame->offset < b.frame->offset;
    });
    qint64 deadFrames = 0;
    for (size_t i = 0; i < order.size();) {
        size_t end = i;
        bool live = false;
        while (end < order.size() && order[end].prefix == order[i].prefix &&
               order[end].text == order[i].text && order[end].frame->key == order[i].frame->key) {
            const bool puts = order[end].frame->value.has_value();
            // A replacement or a deletion of a live key leaves a dead frame behind.
            deadFrames += live ? 1 : 0;
            live = puts;
            ++end;
        }
        BoxParsedFrame &last = *order[end - 1].frame;
        if (live) {
            liveFrames.push_back({last.offset, last.length});
            m_index.emplace_hint(m_index.end(), std::move(last.key), std::move(*last.value));
        }
        i = end;
    }
    return deadFrames;
}

Box::Box(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

Box::~Box() {
    close();
}

void Box::open(const QString &directory, const BoxAdapterRegistry *registry) {
    m_registry = registry;
    m_repair.reset();
    const QDir dir(directory);
    const QString base = m_name.toLower();
    const QString boxPath = dir.filePath(base + u'.' + QLatin1String(kBoxExtension));
    const QString compactionPath = dir.filePath(base + u'.' + QLatin1String(kCompactionExtension));

    // Locked before anything else is touched, so a box another process has open
    // (and may be compacting) is never cleaned up under it.
    m_lock = std::make_unique<BoxLockFile>();
    m_lock->acquire(dir.filePath(base + u'.' + QLatin1String(kLockExtension)), m_name);
    try {
        cleanUpCompaction(boxPath, compactionPath);
        FdGuard fd(BoxFiles::openReadWrite(boxPath, true));
        BoxFileParser::Report report;
        BoxParsedChunks parsed;
        qint64 length = 0;
        {
            const BoxFileMap file(fd.get(), boxPath);
            length = file.bytes().size();
            const BoxFileParser parser(registry,
                                       [&file](qint64 from, qint64 to) { file.release(from, to); });
            parsed = parser.parseAll(file.bytes(), report);
        }
        std::vector<BoxFrameSlot> liveFrames;
        const qint64 deadFrames = buildIndex(parsed, liveFrames);

        if (!report.skipped.isEmpty()) {
            const QString aside =
                boxPath + QLatin1String(kDamagedInfix) +
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            if (!QFile::copy(boxPath, aside) ||
                !QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner)) {
                throw BoxError(
                    QStringLiteral("Cannot copy damaged box \"%1\" to %2.").arg(m_name, aside));
            }
            qCWarning(lcBoxStore).noquote()
                << QStringLiteral(
                       "[BoxStore] Box \"%1\": skipped %2 damaged bytes in %3 "
                       "place(s) and kept the intact frames after them; the original "
                       "file is saved as %4.")
                       .arg(m_name)
                       .arg(report.skippedBytes())
                       .arg(report.skipped.size())
                       .arg(aside);
            m_repair = BoxRepair{m_name, report.skippedBytes(), report.skipped.size(), aside};
        } else if (report.tornTailOffset >= 0) {
            qCWarning(lcBoxStore).noquote() << QStringLiteral("Recovering corrupted box.");
            if (::ftruncate(fd.get(), report.tornTailOffset) != 0 || ::fdatasync(fd.get()) != 0) {
                throw BoxError(QStringLiteral("Cannot repair box \"%1\": %2")
                                   .arg(m_name, BoxFiles::errnoText(errno)));
            }
            length = report.tornTailOffset;
        }

        m_writer = std::make_unique<BoxFileWriter>(m_name, boxPath, fd.release(), length,
                                                   static_cast<qint64>(m_index.size()), deadFrames,
                                                   registry);
        if (!report.skipped.isEmpty()) {
            // Rewriting leaves only intact live frames, so the damage is not met again.
            m_writer->compactNow(std::move(liveFrames));
        }
    } catch (...) {
        m_writer.reset();
        m_index.clear();
        m_lock->release();
        throw;
    }
    m_writer->start([this](QList<BoxFileWriter::Outcome> &&outcomes) {
        QList<Outcome> converted;
        converted.reserve(outcomes.size());
        for (BoxFileWriter::Outcome &o : outcomes) {
            converted.append({o.ticket, std::move(o.error)});
        }
        receiveOutcomes(std::move(converted));
    });
    m_open = true;
}

void Box::ensureOpen() const {
    if (!m_open) {
        throw BoxError(kClosedMessage);
    }
}

qsizetype Box::length() const {
    ensureOpen();
    return static_cast<qsizetype>(m_index.size());
}

bool Box::containsKey(const BoxKey &key) const {
    ensureOpen();
    return m_index.contains(key);
}

std::optional<BoxValue> Box::get(const BoxKey &key) const {
    ensureOpen();
    const auto it = m_index.find(key);
    if (it == m_index.end()) {
        return std::nullopt;
    }
    return it->second;
}

QList<BoxKey> Box::keys() const {
    ensureOpen();
    QList<BoxKey> out;
    out.reserve(static_cast<qsizetype>(m_index.size()));
    for (const auto &entry : m_index) {
        out.append(entry.first);
    }
    return out;
}

QList<BoxValue> Box::values() const {
    ensureOpen();
    QList<BoxValue> out;
    out.reserve(static_cast<qsizetype>(m_index.size()));
    for (const auto &entry : m_index) {
        out.append(entry.second);
    }
    return out;
}

const BoxIndex &Box::entries() const {
    ensureOpen();
    return m_index;
}

QList<BoxValue> Box::valuesAfter(const std::optional<BoxKey> &after, qsizetype count) const {
    ensureOpen();
    QList<BoxValue> out;
    out.reserve(std::min(count, static_cast<qsizetype>(m_index.size())));
    auto it = after ? m_index.upper_bound(*after) : m_index.begin();
    for (; it != m_index.end() && out.size() < count; ++it) {
        out.append(it->second);
    }
    return out;
}

QFuture<void> Box::put(const BoxKey &key, const BoxValue &value) {
    const std::pair<const BoxKey *, const BoxValue *> change{&key, &value};
    return write({&change, 1});
}

QFuture<void> Box::putAll(const QList<std::pair<BoxKey, BoxValue>> &entries) {
    std::vector<std::pair<const BoxKey *, const BoxValue *>> changes;
    changes.reserve(static_cast<size_t>(entries.size()));
    for (const auto &[key, value] : entries) {
        changes.emplace_back(&key, &value);
    }
    return write(changes);
}

QFuture<void> Box::remove(const BoxKey &key) {
    return removeAll({key});
}

QFuture<void> Box::removeAll(const QList<BoxKey> &keys) {
    ensureOpen();
    std::vector<std::pair<const BoxKey *, const BoxValue *>> changes;
    for (const BoxKey &key : keys) {
        if (m_index.contains(key)) {
            changes.emplace_back(&key, nullptr);
        }
    }
    return write(changes);
}

QFuture<void> Box::write(std::span<const std::pair<const BoxKey *, const BoxValue *>> changes) {
    ensureOpen();
    if (changes.empty()) {
        return QtFuture::makeReadyFuture();
    }
    // Checked first: a key or value the format cannot hold fails before anything changed.
    // The frames themselves are encoded on the box's thread.
    for (const auto &[key, value] : changes) {
        BoxWriter::check(m_registry, *key, value);
    }

    PendingWrite &pending = m_pending.emplace_back();
    pending.ticket = m_nextTicket++;
    pending.undo.reserve(static_cast<qsizetype>(changes.size()));
    m_changes.clear();
    for (const auto &[key, value] : changes) {
        Undo undo{*key, std::nullopt};
        // One search of the index per change: sync imports put thousands of memos in a row.
        auto it = m_index.lower_bound(*key);
        const bool present = it != m_index.end() && it->first == *key;
        if (present) {
            undo.previous = value ? std::exchange(it->second, *value) : std::move(it->second);
            if (!value) {
                m_index.erase(it);
            }
        } else if (value) {
            m_index.emplace_hint(it, *key, *value);
        }
        pending.undo.push_back(std::move(undo));
        m_changes.push_back(
            {*key, value ? std::optional<BoxValue>(*value) : std::nullopt, present});
    }
    pending.promise.start();
    QFuture<void> future = pending.promise.future();
    m_writer->append(pending.ticket, m_changes);
    return future;
}

quint64 Box::startPending(PendingWrite pending, QFuture<void> &future) {
    pending.ticket = m_nextTicket++;
    pending.promise.start();
    future = pending.promise.future();
    return m_pending.emplace_back(std::move(pending)).ticket;
}

QFuture<void> Box::compact() {
    ensureOpen();
    QFuture<void> future;
    m_writer->compact(startPending({}, future));
    return future;
}

QFuture<void> Box::clear() {
    ensureOpen();
    m_index.clear();
    QFuture<void> future;
    PendingWrite pending;
    // Earlier writes that still fail have nothing left to restore.
    pending.clears = true;
    m_writer->clear(startPending(std::move(pending), future));
    return future;
}

QFuture<void> Box::flush() {
    ensureOpen();
    QFuture<void> future;
    m_writer->flush(startPending({}, future));
    return future;
}

void Box::receiveOutcomes(QList<Outcome> &&outcomes) {
    bool wasEmpty;
    {
        std::lock_guard lock(m_outcomesMutex);
        wasEmpty = m_outcomes.isEmpty();
        m_outcomes.append(std::move(outcomes));
    }
    if (wasEmpty) {
        QMetaObject::invokeMethod(this, &Box::deliverOutcomes, Qt::QueuedConnection);
    }
}

std::deque<Box::PendingWrite>::iterator Box::laterWrites(quint64 ticket) {
    return std::upper_bound(
        m_pending.begin(), m_pending.end(), ticket,
        [](quint64 t, const PendingWrite &pending) { return t < pending.ticket; });
}

Box::LaterChanges Box::pendingChanges() {
    LaterChanges changes;
    for (PendingWrite &pending : m_pending) {
        for (Undo &undo : pending.undo) {
            auto &writes = changes[undo.key];
            if (writes.empty() || writes.back().first != pending.ticket) {
                writes.emplace_back(pending.ticket, &undo);
            }
        }
    }
    return changes;
}

void Box::rollBack(const PendingWrite &pending, const LaterChanges &later) {
    const quint64 ticket = pending.ticket;
    const auto clear = std::find_if(laterWrites(ticket), m_pending.end(),
                                    [](const PendingWrite &p) { return p.clears; });
    const quint64 clearTicket = clear == m_pending.end() ? 0 : clear->ticket;
    // Newest change first, so a key changed twice by this write ends at its first previous.
    for (auto undo = pending.undo.rbegin(); undo != pending.undo.rend(); ++undo) {
        Undo *next = nullptr;
        quint64 nextTicket = 0;
        if (const auto writes = later.constFind(undo->key); writes != later.cend()) {
            const auto after = std::upper_bound(
                writes->begin(), writes->end(), ticket,
                [](quint64 t, const std::pair<quint64, Undo *> &w) { return t < w.first; });
            if (after != writes->end()) {
                std::tie(nextTicket, next) = *after;
            }
        }
        if (clearTicket && (!next || clearTicket < nextTicket)) {
            continue;  // the clear already emptied the index
        }
        if (next) {
            // A later write changed the key again; this write's value never reached the
            // file, so that write is the one to restore what came before.
            next->previous = undo->previous;
            continue;
        }
        if (undo->previous) {
            m_index.insert_or_assign(undo->key, *undo->previous);
        } else {
            m_index.erase(undo->key);
        }
    }
}

void Box::deliverOutcomes() {
    QList<Outcome> outcomes;
    {
        std::lock_guard lock(m_outcomesMutex);
        outcomes.swap(m_outcomes);
    }
    // Outcomes come in the order the writes were issued, so a failed write still finds
    // every later write of its keys pending.
    std::optional<LaterChanges> later;
    std::vector<QPromise<void>> finished;
    finished.reserve(static_cast<size_t>(outcomes.size()));
    for (const Outcome &o : outcomes) {
        // Almost always the oldest: outcomes arrive in issue order.
        const auto it = !m_pending.empty() && m_pending.front().ticket == o.ticket
                            ? m_pending.begin()
                            : laterWrites(o.ticket - 1);
        if (it == m_pending.end() || it->ticket != o.ticket) {
            continue;
        }
        if (!o.error.isEmpty()) {
            if (!later) {
                later = pendingChanges();
            }
            rollBack(*it, *later);
            it->promise.setException(std::make_exception_ptr(BoxError(o.error)));
        }
        finished.push_back(std::move(it->promise));
        // Only the front leaves, so the undo entries `later` points to stay in place.
        if (it == m_pending.begin()) {
            m_pending.pop_front();
        } else {
            m_pending.erase(it);
            later.reset();
        }
    }
    // Callers may react to a finished future by writing again; the bookkeeping above is
    // complete before any of them runs.
    for (QPromise<void> &promise : finished) {
        promise.finish();
    }
}

void Box::close() {
    if (!m_open) {
        return;
    }
    m_writer->stop();
    deliverOutcomes();
    for (PendingWrite &pending : m_pending) {
        pending.promise.setException(std::make_exception_ptr(BoxError(kClosedMessage)));
        pending.promise.finish();
    }
    m_pending.clear();
    m_writer.reset();
    m_lock->release();
    m_index.clear();
    m_open = false;
}
