#pragma once

#include "core/settings/settings_change_notifier.h"

#include <QFuture>
#include <QString>

#include <optional>

class BoxValue;
class PlatformPlugins;
class SettingsBox;

// The user's settings in the settings box: appearance and behaviour, the tailnet and the
// Apple account. Reads come from memory; a setter's change shows in the next read at
// once and its future finishes once it is on disk. User-interface thread only. The
// application makes one over the journal's settings box; the tailnet key goes to the
// credential store of `platform`. Both must outlive it.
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

    AppSettings(SettingsBox &box, PlatformPlugins &platform);
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    // Tells each key a setter changed. The tailnet key lives in the credential store and
    // is not told.
    SettingsChangeNotifier &changes() { return m_changes; }

    // Tailnet. The key lives in the credential store under "tailscaleAuthKey".
    bool getTailscaleEnabled() const;
    QFuture<void> setTailscaleEnabled(bool enabled);
    QFuture<std::optional<QString>> getTailscaleAuthKey();
    QFuture<void> setTailscaleAuthKey(const std::optional<QString> &key);
    std::optional<QString> getTailscaleUserId() const;
    QFuture<void> setTailscaleUserId(const QString &userId);

    // Apple account.
    std::optional<QString> getAppleUserId() const;
    std::optional<QString> getAppleEmail() const;
    std::optional<QString> getAppleDisplayName() const;
    QFuture<void> setAppleUserId(const QString &v);
    QFuture<void> setAppleEmail(const QString &v);
    QFuture<void> setAppleDisplayName(const QString &v);
    QFuture<void> clearAppleSession();

    // Appearance and behaviour.
    QString getThemeMode() const;
    QFuture<void> setThemeMode(const QString &mode);
    std::optional<QString> getLocale() const;
    QFuture<void> setLocale(const std::optional<QString> &locale);
    bool getShowCalendarEvents() const;
    QFuture<void> setShowCalendarEvents(bool show);
    bool getSensitiveDetection(const QString &type) const;
    QFuture<void> setSensitiveDetection(const QString &type, bool enabled);
    QString getDownloadNamingRule() const;
    QFuture<void> setDownloadNamingRule(const QString &rule);
    QString getDownloadCustomPrefix() const;
    QFuture<void> setDownloadCustomPrefix(const QString &prefix);

private:
    QFuture<void> put(const QString &key, const BoxValue &value);
    void removeSecretSetting(const QString &key);

    SettingsBox &m_box;
    PlatformPlugins &m_platform;
    SettingsChangeNotifier m_changes;
};
