#include "core/settings/app_settings.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/platform/credential_store.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/settings_box.h"
#include "core/settings/settings_change_notifier.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tarno.settings")

QFuture<void> put(const QString &key, const BoxValue &value) {
    QFuture<void> write = SettingsBox::box().put(key, value);
    Q_EMIT AppSettings::changes().changed(key);
    return write;
}

// A removal only appends a deletion frame; the frames that held the secret stay readable
// in the file until it is compacted, so it is compacted at once.
void removeSecretSetting(const QString &key) {
    Box &box = SettingsBox::box();
    if (!box.containsKey(key)) {
        return;
    }
    box.remove(key);
    box.compact().onFailed([key](const BoxError &error) {
        qCWarning(lcSettings).noquote() << "[AppSettings] compacting settings after removing" << key
                                        << "failed:" << error.message();
    });
}

}  // namespace

SettingsChangeNotifier &AppSettings::changes() {
    static SettingsChangeNotifier notifier;
    return notifier;
}

bool AppSettings::getTailscaleEnabled() {
    return SettingsBox::flag(kTailscaleEnabled, false);
}
QFuture<void> AppSettings::setTailscaleEnabled(bool enabled) {
    return put(kTailscaleEnabled, enabled);
}

QFuture<std::optional<QString>> AppSettings::getTailscaleAuthKey() {
    // Older installations kept the key in the settings box; it moves to the credential
    // store on first read, and leaves the box only once the store has it.
    return PlatformPlugins::credentialStore()
        .read(kTailscaleAuthKey)
        .then(QCoreApplication::instance(),
              [](std::optional<QString> stored) -> QFuture<std::optional<QString>> {
                  if (stored) {
                      return QtFuture::makeReadyFuture(stored);
                  }
                  const auto legacy = SettingsBox::text(kTailscaleAuthKey);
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

QFuture<void> AppSettings::setTailscaleAuthKey(const std::optional<QString> &key) {
    CredentialStore &credentials = PlatformPlugins::credentialStore();
    if (!key) {
        removeSecretSetting(kTailscaleAuthKey);
        return credentials.remove(kTailscaleAuthKey);
    }
    return credentials.write(kTailscaleAuthKey, *key);
}

std::optional<QString> AppSettings::getTailscaleUserId() {
    return SettingsBox::text(kTailscaleUserId);
}
QFuture<void> AppSettings::setTailscaleUserId(const QString &userId) {
    return put(kTailscaleUserId, userId);
}

std::optional<QString> AppSettings::getAppleUserId() {
    return SettingsBox::text(kAppleUserId);
}
std::optional<QString> AppSettings::getAppleEmail() {
    return SettingsBox::text(kAppleEmail);
}
std::optional<QString> AppSettings::getAppleDisplayName() {
    return SettingsBox::text(kAppleDisplayName);
}
QFuture<void> AppSettings::setAppleUserId(const QString &v) {
    return put(kAppleUserId, v);
}
QFuture<void> AppSettings::setAppleEmail(const QString &v) {
    return put(kAppleEmail, v);
}
QFuture<void> AppSettings::setAppleDisplayName(const QString &v) {
    return put(kAppleDisplayName, v);
}
QFuture<void> AppSettings::clearAppleSession() {
    const QList<BoxKey> keys = {kAppleUserId, kAppleEmail, kAppleDisplayName};
    QFuture<void> write = SettingsBox::box().removeAll(keys);
    for (const BoxKey &key : keys) {
        Q_EMIT changes().changed(key.toString());
    }
    return write;
}

QString AppSettings::getThemeMode() {
    return SettingsBox::text(kThemeMode, QStringLiteral("system"));
}
QFuture<void> AppSettings::setThemeMode(const QString &mode) {
    return put(kThemeMode, mode);
}

std::optional<QString> AppSettings::getLocale() {
    return SettingsBox::text(kLocale);
}
QFuture<void> AppSettings::setLocale(const std::optional<QString> &locale) {
    if (locale) {
        return put(kLocale, *locale);
    }
    QFuture<void> write = SettingsBox::box().remove(kLocale);
    Q_EMIT changes().changed(kLocale);
    return write;
}

bool AppSettings::getShowCalendarEvents() {
    return SettingsBox::flag(kShowCalendarEvents, true);
}
QFuture<void> AppSettings::setShowCalendarEvents(bool show) {
    return put(kShowCalendarEvents, show);
}

bool AppSettings::getSensitiveDetection(const QString &type) {
    const bool fallback = type == u"nationalId" || type == u"cardNumber" || type == u"bankAccount";
    return SettingsBox::flag(kSensitivePrefix + type, fallback);
}
QFuture<void> AppSettings::setSensitiveDetection(const QString &type, bool enabled) {
    return put(QString(kSensitivePrefix + type), enabled);
}

QString AppSettings::getDownloadNamingRule() {
    return SettingsBox::text(kDownloadNamingRule, QStringLiteral("date"));
}
QFuture<void> AppSettings::setDownloadNamingRule(const QString &rule) {
    return put(kDownloadNamingRule, rule);
}

QString AppSettings::getDownloadCustomPrefix() {
    return SettingsBox::text(kDownloadCustomPrefix, QStringLiteral("Tarno"));
}
QFuture<void> AppSettings::setDownloadCustomPrefix(const QString &prefix) {
    return put(kDownloadCustomPrefix, prefix);
}
