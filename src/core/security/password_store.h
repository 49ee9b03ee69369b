#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class SettingsBox;

// The password data in the settings box: the salt, the key verifier, the time of the
// last change and the keys no longer in force. Reads come from memory; writes show in
// the next read at once and their futures finish once they are on disk. The security
// service owns the one the application uses.
class PasswordStore {
public:
    // Settings keys.
    static inline const QString kPbkdf2Salt = QStringLiteral("pbkdf2Salt");
    static inline const QString kPasswordHash = QStringLiteral("passwordHash");
    static inline const QString kPasswordChangedAt = QStringLiteral("passwordChangedAt");
    static inline const QString kRetiredPasswords = QStringLiteral("retiredPasswords");

    // Over the journal's settings box, which must outlive it.
    explicit PasswordStore(SettingsBox &box);
    PasswordStore(const PasswordStore &) = delete;
    PasswordStore &operator=(const PasswordStore &) = delete;

    std::optional<QString> getPbkdf2Salt() const;
    std::optional<QString> getPasswordHash() const;
    std::optional<QString> getPasswordChangedAt() const;
    QFuture<void> setPbkdf2Salt(const QString &salt);
    QFuture<void> setPasswordHash(const QString &hash);
    QFuture<void> setPasswordChangedAt(const QString &time);
    // Salts and verifiers of keys that are no longer in force but may still open
    // segments: a JSON array of {"salt", "hash"} objects.
    std::optional<QString> getRetiredPasswords() const;
    // Security data written together, so that no crash leaves half of it; absent
    // members are left as they are.
    struct SecurityData {
        std::optional<QString> salt;
        std::optional<QString> hash;
        std::optional<QString> changedAt;
        std::optional<QString> retiredPasswords;
    };
    QFuture<void> setSecurityData(const SecurityData &data);

private:
    SettingsBox &m_box;
};
