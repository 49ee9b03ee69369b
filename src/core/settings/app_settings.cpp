/*
 * Reads settings from the settings box, with defaults for some keys, and sends ordinary writes
 * through put, which also announces the key. Calls that remove ordinary settings bypass put and
 * announce the keys themselves. The tailnet key takes a separate route through the credential
 * store, and a copy still in the box is moved there or deleted.
 */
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

// A removal only appends a deletion frame; the frames that held the secret stay readable
// in the file until it is compacted, so it is compacted at once.
void removeSecret(Box &box, const QString &key) {
    // Stopping here spares a compaction when the box holds no such key.
    if (!box.containsKey(key)) {
        return;
    }
    box.remove(key);
    // A failure is only logged, because callers of this function get no future to watch.
    box.compact().onFailed([key](const BoxError &error) {
        qCWarning(lcSettings).noquote() << "[AppSettings] compacting settings after removing" << key
                                        << "failed:" << error.message();
    });
}

}  // namespace

AppSettings::AppSettings(SettingsBox &box, PlatformPlugins &platform)
    : m_box(box), m_platform(platform) {}

// The write starts before the signal, so a listener that reads the key back sees the new value.
// The signal does not mean that the value is on disk; only the returned future tells that.
QFuture<void> AppSettings::put(const QString &key, const BoxValue &value) {
    QFuture<void> write = m_box.box().put(key, value);
    Q_EMIT m_changes.changed(key);
    return write;
}

void AppSettings::removeSecretSetting(const QString &key) {
    removeSecret(m_box.box(), key);
}

bool AppSettings::getTailscaleEnabled() const {
    return m_box.flag(kTailscaleEnabled, false);
}
QFuture<void> AppSettings::setTailscaleEnabled(bool enabled) {
    return put(kTailscaleEnabled, enabled);
}

// The continuations run on the application object's thread, since the box belongs to the
// user-interface thread. They hold references to the box and the platform rather than to this
// object, so those two must live until the future finishes.
QFuture<std::optional<QString>> AppSettings::getTailscaleAuthKey() {
    // Older installations kept the key in the settings box; it moves to the credential
    // store on first read, and leaves the box only once the store has it.
    return m_platform.credentialStore()
        .read(kTailscaleAuthKey)
        .then(QCoreApplication::instance(),
              [&settings = m_box, &platform = m_platform](
                  std::optional<QString> stored) -> QFuture<std::optional<QString>> {
                  // A key in the credential store wins, and the box is then not looked at.
                  if (stored) {
                      return QtFuture::makeReadyFuture(stored);
                  }
                  const auto legacy = settings.text(kTailscaleAuthKey);
                  if (!legacy) {
                      return QtFuture::makeReadyFuture(std::optional<QString>());
                  }
                  // The box copy is removed only after the write has succeeded. If the write
                  // fails, the caller still gets the key and the copy stays, so the next read
                  // tries the move again.
                  return platform.credentialStore()
                      .write(kTailscaleAuthKey, *legacy)
                      .then(QCoreApplication::instance(),
                            [&settings, legacy] {
                                removeSecret(settings.box(), kTailscaleAuthKey);
                                return legacy;
                            })
                      .onFailed([legacy] { return legacy; });
              })
        .unwrap();
}

QFuture<void> AppSettings::setTailscaleAuthKey(const std::optional<QString> &key) {
    CredentialStore &credentials = m_platform.credentialStore();
    if (!key) {
        // The box copy has to go as well: with only the store cleared, the next read would find
        // the old key in the box and move it back.
        removeSecretSetting(kTailscaleAuthKey);
        return credentials.remove(kTailscaleAuthKey);
    }
    return credentials.write(kTailscaleAuthKey, *key);
}

std::optional<QString> AppSettings::getTailscaleUserId() const {
    return m_box.text(kTailscaleUserId);
}
QFuture<void> AppSettings::setTailscaleUserId(const QString &userId) {
    return put(kTailscaleUserId, userId);
}

std::optional<QString> AppSettings::getAppleUserId() const {
    return m_box.text(kAppleUserId);
}
std::optional<QString> AppSettings::getAppleEmail() const {
    return m_box.text(kAppleEmail);
}
std::optional<QString> AppSettings::getAppleDisplayName() const {
    return m_box.text(kAppleDisplayName);
}
// Each Apple value is written and announced on its own, so a listener told of one may still find
// old values in the others.
QFuture<void> AppSettings::setAppleUserId(const QString &v) {
    return put(kAppleUserId, v);
}
QFuture<void> AppSettings::setAppleEmail(const QString &v) {
    return put(kAppleEmail, v);
}
QFuture<void> AppSettings::setAppleDisplayName(const QString &v) {
    return put(kAppleDisplayName, v);
}
// All three keys are removed before the first signal, so a listener does not meet a half-cleared
// account. Each key is announced whether or not it was set.
QFuture<void> AppSettings::clearAppleSession() {
    const QList<BoxKey> keys = {kAppleUserId, kAppleEmail, kAppleDisplayName};
    QFuture<void> write = m_box.box().removeAll(keys);
    for (const BoxKey &key : keys) {
        Q_EMIT m_changes.changed(key.toString());
    }
    return write;
}

QString AppSettings::getThemeMode() const {
    return m_box.text(kThemeMode, QStringLiteral("system"));
}
QFuture<void> AppSettings::setThemeMode(const QString &mode) {
    return put(kThemeMode, mode);
}

std::optional<QString> AppSettings::getLocale() const {
    return m_box.text(kLocale);
}
// No locale is stored as a missing key, which getLocale reports as no value.
QFuture<void> AppSettings::setLocale(const std::optional<QString> &locale) {
    if (locale) {
        return put(kLocale, *locale);
    }
    QFuture<void> write = m_box.box().remove(kLocale);
    Q_EMIT m_changes.changed(kLocale);
    return write;
}

bool AppSettings::getShowCalendarEvents() const {
    return m_box.flag(kShowCalendarEvents, true);
}
QFuture<void> AppSettings::setShowCalendarEvents(bool show) {
    return put(kShowCalendarEvents, show);
}

// Until the user saves a choice, the three listed types are on and phone and email are off. The
// names must match sensitiveCategoryName exactly; an unknown type reads as off.
bool AppSettings::getSensitiveDetection(const QString &type) const {
    const bool fallback = type == u"nationalId" || type == u"cardNumber" || type == u"bankAccount";
    return m_box.flag(kSensitivePrefix + type, fallback);
}
QFuture<void> AppSettings::setSensitiveDetection(const QString &type, bool enabled) {
    return put(QString(kSensitivePrefix + type), enabled);
}

QString AppSettings::getDownloadNamingRule() const {
    return m_box.text(kDownloadNamingRule, QStringLiteral("date"));
}
// The text is stored unchecked, so whoever reads the rule must cope with a value it does not know.
QFuture<void> AppSettings::setDownloadNamingRule(const QString &rule) {
    return put(kDownloadNamingRule, rule);
}

QString AppSettings::getDownloadCustomPrefix() const {
    return m_box.text(kDownloadCustomPrefix, QStringLiteral("Tarno"));
}
QFuture<void> AppSettings::setDownloadCustomPrefix(const QString &prefix) {
    return put(kDownloadCustomPrefix, prefix);
}
