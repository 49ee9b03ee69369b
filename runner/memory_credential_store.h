#pragma once

#include "core/platform/credential_store.h"

#include <QHash>

// Keeps credentials in memory for the life of the process. Only for tests and demos,
// chosen by an explicit command-line switch; never a fallback.
class MemoryCredentialStore : public CredentialStore {
public:
    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;

private:
    QHash<QString, QString> m_entries;
};
