#pragma once

#include "core/platform/credential_store.h"

#include <QHash>

// An in-memory credential store; `failing` makes every call fail like an unreachable
// secret service.
class FakeCredentialStore : public CredentialStore {
public:
    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;

    QHash<QString, QString> entries;
    bool failing = false;
};
