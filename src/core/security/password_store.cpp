/*
 * Keeps the password data as text entries of the settings box, one key for each field. Getters go
 * through SettingsBox::text and setters through the box beneath it; nothing is cached here, so a
 * reader sees whatever the box holds at that moment.
 */
#include "core/security/password_store.h"

#include "core/box/box.h"
#include "core/settings/settings_box.h"

PasswordStore::PasswordStore(SettingsBox &box) : m_box(box) {}

std::optional<QString> PasswordStore::getPbkdf2Salt() const {
    return m_box.text(kPbkdf2Salt);
}
std::optional<QString> PasswordStore::getPasswordHash() const {
    return m_box.text(kPasswordHash);
}
std::optional<QString> PasswordStore::getPasswordChangedAt() const {
    return m_box.text(kPasswordChangedAt);
}
QFuture<void> PasswordStore::setPbkdf2Salt(const QString &salt) {
    return m_box.box().put(kPbkdf2Salt, salt);
}
QFuture<void> PasswordStore::setPasswordHash(const QString &hash) {
    return m_box.box().put(kPasswordHash, hash);
}
QFuture<void> PasswordStore::setPasswordChangedAt(const QString &time) {
    return m_box.box().put(kPasswordChangedAt, time);
}
std::optional<QString> PasswordStore::getRetiredPasswords() const {
    return m_box.text(kRetiredPasswords);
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
        // An absent field adds no entry, so its stored value survives, while a present but empty
        // string is still written. With only `retiredPasswords` given, the batch holds one entry.
        if (value) {
            entries.append({key, *value});
        }
    }
    return m_box.box().putAll(entries);
}
