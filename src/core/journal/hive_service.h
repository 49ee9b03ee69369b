#pragma once

#include "core/journal/memo.h"
#include "core/sync/peer_device.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class Box;
class BoxStore;
class MemoChangeNotifier;

// The single facade over the local boxes: memos, sync and calendar tombstones, and
// every persistent setting. Reads are served from memory; writes show in the next read
// at once and their futures finish once the change is on disk. Used only from the
// user-interface thread. Storage errors are not caught here: they reach the caller.
class HiveService {
public:
    // Box names.
    static inline const QString kMemosBox = QStringLiteral("memos");
    static inline const QString kSettingsBox = QStringLiteral("settings");
    static inline const QString kSyncTombstonesBox = QStringLiteral("syncTombstones");
    static inline const QString kCalendarTombstonesBox = QStringLiteral("calendarTombstones");

    // Opens the boxes in `directory`, in the order memos, settings, syncTombstones,
    // calendarTombstones. Throws BoxError when one cannot be opened.
    static void init(const QString &directory);
    // Closes every box (tests and shutdown).
    static void close();
    static bool isOpen();
    static BoxStore &store();

    // Memos.
    static Box &getMemoBox();
    // Tells every change of the memo box, for indexes kept beside it.
    static MemoChangeNotifier &memoChanges();
    static QFuture<void> addMemo(const Memo &memo);
    static QFuture<void> updateMemo(Memo memo);
    static QFuture<void> deleteMemo(const QString &id);
    static std::optional<Memo> getMemoById(const QString &id);
    static QList<Memo> getAllMemos();
    static QList<Memo> getMemosForDate(const QDate &day);
    static std::optional<Memo> findMemoByOriginId(const QString &originId);

    // Sync tombstones.
    static QFuture<void> addTombstone(const QString &id);
    static bool isTombstoned(const QString &id);
    static QMap<QString, QString> getAllTombstones();
    static void cleanupOldTombstones();

    // Calendar tombstones.
    static QFuture<void> addCalendarTombstone(const QString &id);
    static QSet<QString> getCalendarTombstones();

    // Peer devices.
    static QList<PeerDevice> getPeerDevices();
    static QFuture<void> setPeerDevices(const QList<PeerDevice> &devices);
    static QFuture<void> addPeerDevice(const PeerDevice &device);
    static QFuture<void> removePeerDevice(const QString &deviceId);
    static QFuture<void> updatePeerDeviceLastSync(const QString &deviceId, const QString &time);
    static QFuture<void> migratePeerIp();

    // Device identity.
    static QString getDeviceId();
    static QString getDeviceName();

    static std::optional<QString> getLastSyncTime();
    static QFuture<void> setLastSyncTime(const QString &time);

    // Security data.
    static std::optional<QString> getPbkdf2Salt();
    static std::optional<QString> getPasswordHash();
    static std::optional<QString> getPasswordChangedAt();
    static QFuture<void> setPbkdf2Salt(const QString &salt);
    static QFuture<void> setPasswordHash(const QString &hash);
    static QFuture<void> setPasswordChangedAt(const QString &time);
    // Salts and verifiers of keys that are no longer in force but may still open
    // segments: a JSON array of {"salt", "hash"} objects.
    static std::optional<QString> getRetiredPasswords();
    // Security data written together, so that no crash leaves half of it; absent
    // members are left as they are.
    struct SecurityData {
        std::optional<QString> salt;
        std::optional<QString> hash;
        std::optional<QString> changedAt;
        std::optional<QString> retiredPasswords;
    };
    static QFuture<void> setSecurityData(const SecurityData &data);

    // Tailnet. The key lives in the credential store under "tailscaleAuthKey".
    static bool getTailscaleEnabled();
    static QFuture<void> setTailscaleEnabled(bool enabled);
    static QFuture<std::optional<QString>> getTailscaleAuthKey();
    static QFuture<void> setTailscaleAuthKey(const std::optional<QString> &key);
    static std::optional<QString> getTailscaleUserId();
    static QFuture<void> setTailscaleUserId(const QString &userId);

    // Apple account.
    static std::optional<QString> getAppleUserId();
    static std::optional<QString> getAppleEmail();
    static std::optional<QString> getAppleDisplayName();
    static QFuture<void> setAppleUserId(const QString &v);
    static QFuture<void> setAppleEmail(const QString &v);
    static QFuture<void> setAppleDisplayName(const QString &v);
    static QFuture<void> clearAppleSession();

    // Appearance and behaviour.
    static QString getThemeMode();
    static QFuture<void> setThemeMode(const QString &mode);
    static std::optional<QString> getLocale();
    static QFuture<void> setLocale(const std::optional<QString> &locale);
    static bool getShowCalendarEvents();
    static QFuture<void> setShowCalendarEvents(bool show);
    static bool getSensitiveDetection(const QString &type);
    static QFuture<void> setSensitiveDetection(const QString &type, bool enabled);
    static QString getDownloadNamingRule();
    static QFuture<void> setDownloadNamingRule(const QString &rule);
    static QString getDownloadCustomPrefix();
    static QFuture<void> setDownloadCustomPrefix(const QString &prefix);

    // The local-time text of deletion times and sync times.
    static QString localTimeText(const DateTime &time);
};
