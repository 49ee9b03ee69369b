/*
 * Answers credential calls from a hash held in the object and returns futures that are already
 * finished, so callers get their result without waiting for an event loop.
 */
#include "memory_credential_store.h"

#include <QFuture>

QFuture<std::optional<QString>> MemoryCredentialStore::read(const QString &key) {
    // A missing key gives nullopt, a stored empty value an empty string.
    const auto it = m_entries.constFind(key);
    // A copy of its own: the caller overwrites what it reads.
    return QtFuture::makeReadyFuture(
        it == m_entries.cend() ? std::nullopt
                               : std::optional<QString>(QString(it->constData(), it->size())));
}

QFuture<void> MemoryCredentialStore::write(const QString &key, const QString &value) {
    m_entries.insert(key, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemoryCredentialStore::remove(const QString &key) {
    m_entries.remove(key);
    return QtFuture::makeReadyFuture();
}
