#include "core/security/password_store.h"

#include "core/box/box.h"
#include "core/settings/settings_box.h"

std::optional<QString> PasswordStore::getPbkdf2Salt() const {
    return SettingsBox::text(kPbkdf2Salt);
}
std::optional<QString> PasswordStore::getPasswordHash() const {
    return SettingsBox::text(kPasswordHash);
}
std::optional<QString> PasswordStore::getPasswordChangedAt() const {
    return SettingsBox::text(kPasswordChangedAt);
}
QFuture<void> PasswordStore::setPbkdf2Salt(const QString &salt) {
    return SettingsBox::box().put(kPbkdf2Salt, salt);
}
QFuture<void> PasswordStore::setPasswordHash(const QString &hash) {
    return SettingsBox::box().put(kPasswordHash, hash);
}
QFuture<void> PasswordStore::setPasswordChangedAt(const QString &time) {
    return SettingsBox::box().put(kPasswordChangedAt, time);
}
std::optional<QString> PasswordStore::getRetiredPasswords() const {
    return SettingsBox::text(kRetiredPasswords);
}
QFuture<void> PasswordStore::setSecurityData(const SecurityData &data) {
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
    return SettingsBox::box().putAll(entries);
}
