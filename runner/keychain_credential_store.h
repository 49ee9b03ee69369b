#pragma once

#include "core/platform/credential_store.h"

// The platform keychain through QtKeychain, service "Tarno". Without a reachable
// secret service every call fails; nothing falls back to a plain file.
class KeychainCredentialStore : public CredentialStore {
public:
    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;
};
