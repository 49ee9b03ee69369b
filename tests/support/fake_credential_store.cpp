/*
 * Keeps credentials in a hash and answers with futures that are already finished, so no event loop
 * is needed. While `failing` is set, calls leave the entries untouched.
 */
#include "support/fake_credential_store.h"

#include "core/platform/platform_error.h"

#include <QFuture>

namespace {
// The error travels inside the future, so it surfaces when the result is taken.
template <typename T>
QFuture<T> failed() {
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(PlatformError(QStringLiteral("no secret service"))));
}
}  // namespace

QFuture<std::optional<QString>> FakeCredentialStore::read(const QString &key) {
    if (failing) {
        return failed<std::optional<QString>>();
    }
    // A missing key gives nullopt, while a stored empty string gives an optional holding one.
    const auto it = entries.constFind(key);
    // A copy of its own: the caller overwrites what it reads.
    return QtFuture::makeReadyFuture(
        it == entries.cend() ? std::nullopt
                             : std::optional<QString>(QString(it->constData(), it->size())));
}

QFuture<void> FakeCredentialStore::write(const QString &key, const QString &value) {
    if (failing) {
        return failed<void>();
    }
    entries.insert(key, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeCredentialStore::remove(const QString &key) {
    if (failing) {
        return failed<void>();
    }
    entries.remove(key);
    return QtFuture::makeReadyFuture();
}
