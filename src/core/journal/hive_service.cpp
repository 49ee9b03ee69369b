#include "core/journal/hive_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_store.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/memo_change_notifier.h"
#include "core/platform/credential_store.h"
#include "core/platform/platform_plugins.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcHive, "tarno.hive")

const QString kThemeMode = QStringLiteral("themeMode");
const QString kLocale = QStringLiteral("locale");
const QString kShowCalendarEvents = QStringLiteral("showCalendarEvents");
const QString kDownloadNamingRule = QStringLiteral("downloadNamingRule");
const QString kDownloadCustomPrefix = QStringLiteral("downloadCustomPrefix");
const QString kSensitivePrefix = QStringLiteral("sensitive_");
const QString kPbkdf2Salt = QStringLiteral("pbkdf2Salt");
const QString kPasswordHash = QStringLiteral("passwordHash");
const QString kPasswordChangedAt = QStringLiteral("passwordChangedAt");
const QString kRetiredPasswords = QStringLiteral("retiredPasswords");
const QString kDeviceId = QStringLiteral("deviceId");
const QString kDeviceName = QStringLiteral("deviceName");
const QString kSyncPeerDevices = QStringLiteral("syncPeerDevices");
const QString kLastSyncTime = QStringLiteral("lastSyncTime");
const QString kSyncPeerIp = QStringLiteral("syncPeerIp");
const QString kTailscaleEnabled = QStringLiteral("tailscaleEnabled");
const QString kTailscaleAuthKey = QStringLiteral("tailscaleAuthKey");
const QString kTailscaleUserId = QStringLiteral("tailscaleUserId");
const QString kAppleUserId = QStringLiteral("appleUserId");
const QString kAppleEmail = QStringLiteral("appleEmail");
const QString kAppleDisplayName = QStringLiteral("appleDisplayName");

const QString kDefaultDeviceName = QStringLiteral("Tarno Device");
constexpr qint64 kTombstoneLifetimeSecs = 30LL * 24 * 60 * 60;

// Memo ids by calendar day, so a day view does not scan the whole box. Entries are
// only hints: a lookup re-checks each memo against the box, and a failed write marks
// the index stale so it is rebuilt from the box on the next lookup.
class DayIndex {
public:
    void rebuild(const Box &box) {
        m_days.clear();
        for (const auto &[key, value] : box.entries()) {
            if (const Memo *memo = value.recordAs<Memo>()) {
                m_days[memo->date.date()].insert(memo->id);
            }
        }
        m_stale = false;
    }
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }
    void add(const Memo &memo) { m_days[memo.date.date()].insert(memo.id); }
    void remove(const Memo &memo) {
        auto it = m_days.find(memo.date.date());
        if (it != m_days.end()) {
            it->remove(memo.id);
            if (it->isEmpty()) {
                m_days.erase(it);
            }
        }
    }
    QSet<QString> idsOn(const QDate &day) const { return m_days.value(day); }
    void clear() { m_days.clear(); }

private:
    QHash<QDate, QSet<QString>> m_days;
    bool m_stale = true;
};

struct State {
    std::unique_ptr<BoxStore> store;
    Box *memos = nullptr;
    Box *settings = nullptr;
    Box *syncTombstones = nullptr;
    Box *calendarTombstones = nullptr;
    DayIndex dayIndex;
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
Box &settings() {
    return requireBox(state().settings);
}
Box &syncTombstones() {
    return requireBox(state().syncTombstones);
}
Box &calendarTombstones() {
    return requireBox(state().calendarTombstones);
}

std::optional<QString> settingText(const QString &key) {
    const auto value = settings().get(key);
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    return value->toString();
}

QString settingText(const QString &key, const QString &fallback) {
    return settingText(key).value_or(fallback);
}

// A removal only appends a deletion frame; the frames that held the secret stay readable
// in the file until it is compacted, so it is compacted at once.
void removeSecretSetting(const QString &key) {
    Box &box = settings();
    if (!box.containsKey(key)) {
        return;
    }
    box.remove(key);
    box.compact().onFailed([key](const BoxError &error) {
        qCWarning(lcHive).noquote() << "[HiveService] compacting settings after removing" << key
                                    << "failed:" << error.message();
    });
}

bool settingBool(const QString &key, bool fallback) {
    const auto value = settings().get(key);
    if (!value || value->isNull()) {
        return fallback;
    }
    return value->toBool();
}

std::optional<Memo> memoFrom(const std::optional<BoxValue> &value) {
    if (!value) {
        return std::nullopt;
    }
    const Memo *memo = value->recordAs<Memo>();
    if (memo == nullptr) {
        throw BoxError(QStringLiteral("Value in box \"memos\" is not a Memo."));
    }
    return *memo;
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

QJsonArray toJsonArray(const QList<PeerDevice> &devices) {
    QJsonArray array;
    for (const PeerDevice &d : devices) {
        array.append(d.toJson());
    }
    return array;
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
    s.settings = store->openBox(kSettingsBox);
    s.syncTombstones = store->openBox(kSyncTombstonesBox);
    s.calendarTombstones = store->openBox(kCalendarTombstonesBox);
    s.store = std::move(store);
    s.dayIndex.rebuild(*s.memos);
    Q_EMIT memoChanges().memosReset();
}

void HiveService::close() {
    State &s = state();
    if (s.store) {
        s.store->closeAll();
    }
    s.store.reset();
    s.memos = s.settings = s.syncTombstones = s.calendarTombstones = nullptr;
    s.dayIndex.clear();
    s.dayIndex.markStale();
    Q_EMIT memoChanges().memosReset();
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
    QFuture<void> write = box.put(memo.id, BoxValue::record(MemoAdapter::kTypeId, memo));
    state().dayIndex.add(memo);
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
    QList<Memo> result;
    for (const QString &id : index.idsOn(day)) {
        const auto value = box.get(id);
        const Memo *memo = value ? value->recordAs<Memo>() : nullptr;
        if (memo != nullptr && memo->isOnDate(day)) {
            result.append(*memo);
        }
    }
    std::sort(result.begin(), result.end(),
              [](const Memo &a, const Memo &b) { return a.timestamp.isBefore(b.timestamp); });
    return result;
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
        const auto deletedAt = value.kind() == BoxValue::Kind::String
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

QList<PeerDevice> HiveService::getPeerDevices() {
    const QString text = settingText(kSyncPeerDevices, QString());
    QList<PeerDevice> devices;
    if (text.isEmpty()) {
        return devices;
    }
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &v : array) {
        devices.append(PeerDevice::fromJson(v.toObject()));
    }
    return devices;
}

QFuture<void> HiveService::setPeerDevices(const QList<PeerDevice> &devices) {
    const QByteArray json = QJsonDocument(toJsonArray(devices)).toJson(QJsonDocument::Compact);
    return settings().put(kSyncPeerDevices, QString::fromUtf8(json));
}

QFuture<void> HiveService::addPeerDevice(const PeerDevice &device) {
    QList<PeerDevice> devices = getPeerDevices();
    devices.removeIf([&](const PeerDevice &d) { return d.deviceId == device.deviceId; });
    devices.append(device);
    return setPeerDevices(devices);
}

QFuture<void> HiveService::removePeerDevice(const QString &deviceId) {
    QList<PeerDevice> devices = getPeerDevices();
    devices.removeIf([&](const PeerDevice &d) { return d.deviceId == deviceId; });
    return setPeerDevices(devices);
}

QFuture<void> HiveService::updatePeerDeviceLastSync(const QString &deviceId, const QString &time) {
    QList<PeerDevice> devices = getPeerDevices();
    for (PeerDevice &d : devices) {
        if (d.deviceId == deviceId) {
            d.lastSyncTime = time;
            break;
        }
    }
    return setPeerDevices(devices);
}

QFuture<void> HiveService::migratePeerIp() {
    const QString address = settingText(kSyncPeerIp, QString());
    if (address.isEmpty()) {
        return QtFuture::makeReadyFuture();
    }
    if (getPeerDevices().isEmpty()) {
        PeerDevice legacy;
        legacy.deviceId = QStringLiteral("legacy_") + QString(address).replace(u'.', u'_');
        legacy.deviceName = QStringLiteral("Device (") + address + u')';
        legacy.tailscaleIp = address;
        addPeerDevice(legacy);
    }
    return settings().remove(kSyncPeerIp);
}

QString HiveService::getDeviceId() {
    if (auto id = settingText(kDeviceId)) {
        return *id;
    }
    const QString id = Memo::newId();
    settings().put(kDeviceId, id);
    return id;
}

QString HiveService::getDeviceName() {
    if (auto name = settingText(kDeviceName)) {
        return *name;
    }
    settings().put(kDeviceName, kDefaultDeviceName);
    return kDefaultDeviceName;
}

std::optional<QString> HiveService::getLastSyncTime() {
    return settingText(kLastSyncTime);
}
QFuture<void> HiveService::setLastSyncTime(const QString &time) {
    return settings().put(kLastSyncTime, time);
}

std::optional<QString> HiveService::getPbkdf2Salt() {
    return settingText(kPbkdf2Salt);
}
std::optional<QString> HiveService::getPasswordHash() {
    return settingText(kPasswordHash);
}
std::optional<QString> HiveService::getPasswordChangedAt() {
    return settingText(kPasswordChangedAt);
}
QFuture<void> HiveService::setPbkdf2Salt(const QString &salt) {
    return settings().put(kPbkdf2Salt, salt);
}
QFuture<void> HiveService::setPasswordHash(const QString &hash) {
    return settings().put(kPasswordHash, hash);
}
QFuture<void> HiveService::setPasswordChangedAt(const QString &time) {
    return settings().put(kPasswordChangedAt, time);
}
std::optional<QString> HiveService::getRetiredPasswords() {
    return settingText(kRetiredPasswords);
}
QFuture<void> HiveService::setSecurityData(const SecurityData &data) {
    QList<std::pair<BoxKey, BoxValue>> entries;
    const std::pair<const QString &, const std::optional<QString> &> fields[] = {
        {kPbkdf2Salt, data.salt},
        {kPasswordHash, data.hash},
        {kPasswordChangedAt, data.changedAt},
        {kRetiredPasswords, data.retiredPasswords},
    };
    for (const auto &[key, value] : fields) {
        if (value) {
            entries.append({key, *value});
        }
    }
    return settings().putAll(entries);
}

bool HiveService::getTailscaleEnabled() {
    return settingBool(kTailscaleEnabled, false);
}
QFuture<void> HiveService::setTailscaleEnabled(bool enabled) {
    return settings().put(kTailscaleEnabled, enabled);
}

QFuture<std::optional<QString>> HiveService::getTailscaleAuthKey() {
    // Older installations kept the key in the settings box; it moves to the credential
    // store on first read, and leaves the box only once the store has it.
    return PlatformPlugins::credentialStore()
        .read(kTailscaleAuthKey)
        .then(QCoreApplication::instance(),
              [](std::optional<QString> stored) -> QFuture<std::optional<QString>> {
                  if (stored) {
                      return QtFuture::makeReadyFuture(stored);
                  }
                  const auto legacy = settingText(kTailscaleAuthKey);
                  if (!legacy) {
                      return QtFuture::makeReadyFuture(std::optional<QString>());
                  }
                  return PlatformPlugins::credentialStore()
                      .write(kTailscaleAuthKey, *legacy)
                      .then(QCoreApplication::instance(),
                            [legacy] {
                                removeSecretSetting(kTailscaleAuthKey);
                                return legacy;
                            })
                      .onFailed([legacy] { return legacy; });
              })
        .unwrap();
}

QFuture<void> HiveService::setTailscaleAuthKey(const std::optional<QString> &key) {
    CredentialStore &credentials = PlatformPlugins::credentialStore();
    if (!key) {
        removeSecretSetting(kTailscaleAuthKey);
        return credentials.remove(kTailscaleAuthKey);
    }
    return credentials.write(kTailscaleAuthKey, *key);
}

std::optional<QString> HiveService::getTailscaleUserId() {
    return settingText(kTailscaleUserId);
}
QFuture<void> HiveService::setTailscaleUserId(const QString &userId) {
    return settings().put(kTailscaleUserId, userId);
}

std::optional<QString> HiveService::getAppleUserId() {
    return settingText(kAppleUserId);
}
std::optional<QString> HiveService::getAppleEmail() {
    return settingText(kAppleEmail);
}
std::optional<QString> HiveService::getAppleDisplayName() {
    return settingText(kAppleDisplayName);
}
QFuture<void> HiveService::setAppleUserId(const QString &v) {
    return settings().put(kAppleUserId, v);
}
QFuture<void> HiveService::setAppleEmail(const QString &v) {
    return settings().put(kAppleEmail, v);
}
QFuture<void> HiveService::setAppleDisplayName(const QString &v) {
    return settings().put(kAppleDisplayName, v);
}
QFuture<void> HiveService::clearAppleSession() {
    return settings().removeAll({kAppleUserId, kAppleEmail, kAppleDisplayName});
}

QString HiveService::getThemeMode() {
    return settingText(kThemeMode, QStringLiteral("system"));
}
QFuture<void> HiveService::setThemeMode(const QString &mode) {
    return settings().put(kThemeMode, mode);
}

std::optional<QString> HiveService::getLocale() {
    return settingText(kLocale);
}
QFuture<void> HiveService::setLocale(const std::optional<QString> &locale) {
    return locale ? settings().put(kLocale, *locale) : settings().remove(kLocale);
}

bool HiveService::getShowCalendarEvents() {
    return settingBool(kShowCalendarEvents, true);
}
QFuture<void> HiveService::setShowCalendarEvents(bool show) {
    return settings().put(kShowCalendarEvents, show);
}

bool HiveService::getSensitiveDetection(const QString &type) {
    const bool fallback = type == u"nationalId" || type == u"cardNumber" || type == u"bankAccount";
    return settingBool(kSensitivePrefix + type, fallback);
}
QFuture<void> HiveService::setSensitiveDetection(const QString &type, bool enabled) {
    return settings().put(QString(kSensitivePrefix + type), enabled);
}

QString HiveService::getDownloadNamingRule() {
    return settingText(kDownloadNamingRule, QStringLiteral("date"));
}
QFuture<void> HiveService::setDownloadNamingRule(const QString &rule) {
    return settings().put(kDownloadNamingRule, rule);
}

QString HiveService::getDownloadCustomPrefix() {
    return settingText(kDownloadCustomPrefix, QStringLiteral("Tarno"));
}
QFuture<void> HiveService::setDownloadCustomPrefix(const QString &prefix) {
    return settings().put(kDownloadCustomPrefix, prefix);
}

QString HiveService::localTimeText(const DateTime &time) {
    return time.toLocal().toIsoString();
}
