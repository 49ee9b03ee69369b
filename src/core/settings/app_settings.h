#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class SettingsChangeNotifier;

// The user's settings in the settings box: appearance and behaviour, the tailnet and the
// Apple account. Reads come from memory; a setter's change shows in the next read at
// once and its future finishes once it is on disk. User-interface thread only.
class AppSettings {
public:
    // Settings keys.
    static inline const QString kThemeMode = QStringLiteral("themeMode");
    static inline const QString kLocale = QStringLiteral("locale");
    static inline const QString kShowCalendarEvents = QStringLiteral("showCalendarEvents");
    static inline const QString kDownloadNamingRule = QStringLiteral("downloadNamingRule");
    static inline const QString kDownloadCustomPrefix = QStringLiteral("downloadCustomPrefix");
    // Followed by the detector type, e.g. "sensitive_phone".
    static inline const QString kSensitivePrefix = QStringLiteral("sensitive_");
    static inline const QString kTailscaleEnabled = QStringLiteral("tailscaleEnabled");
    static inline const QString kTailscaleAuthKey = QStringLiteral("tailscaleAuthKey");
    static inline const QString kTailscaleUserId = QStringLiteral("tailscaleUserId");
    static inline const QString kAppleUserId = QStringLiteral("appleUserId");
    static inline const QString kAppleEmail = QStringLiteral("appleEmail");
    static inline const QString kAppleDisplayName = QStringLiteral("appleDisplayName");

    // Tells each key a setter changed. The tailnet key lives in the credential store and
    // is not told.
    static SettingsChangeNotifier &changes();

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
};
