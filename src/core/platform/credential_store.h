#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// The platform's secure credential store (keychain): one text entry per key.
// Every call may fail with PlatformError (no secret service, access denied).
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // None when the entry does not exist. The text shares its buffer with no string
    // the store keeps: the caller overwrites it once it has decoded it.
    virtual QFuture<std::optional<QString>> read(const QString &key) = 0;
    virtual QFuture<void> write(const QString &key, const QString &value) = 0;
    // Deleting a missing entry succeeds.
    virtual QFuture<void> remove(const QString &key) = 0;
};
