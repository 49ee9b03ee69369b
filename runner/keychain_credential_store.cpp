/*
 * Keeps credentials in the system keychain under one service name. Each operation creates a
 * QKeychain job, and runJob starts it and ties its end to a future. The callers supply only the
 * step that turns the finished job into a result or a PlatformError, which reaches the caller
 * through the future.
 */
#include "keychain_credential_store.h"

#include "core/platform/platform_error.h"
#include "core/security/secret_text.h"

#include <qt6keychain/keychain.h>
#include <QPromise>

#include <memory>

namespace {

const QString kService = QStringLiteral("Tarno");

// The promise is shared because the connected lambda must own it until the job ends, after this
// function has returned. The job deletes itself after `finished`, so onDone must not keep the
// pointer.
template <typename Job, typename T, typename OnDone>
QFuture<T> runJob(Job *job, OnDone onDone) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, [promise, onDone](QKeychain::Job *finished) {
        onDone(static_cast<Job *>(finished), *promise);
        promise->finish();
    });
    // Started only after the signal is connected, so its end cannot be missed.
    job->start();
    return future;
}

void fail(QPromise<void> &promise, QKeychain::Job *job) {
    promise.setException(
        std::make_exception_ptr(PlatformError(QStringLiteral("keychain: ") + job->errorString())));
}

}  // namespace

QFuture<std::optional<QString>> KeychainCredentialStore::read(const QString &key) {
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    return runJob<QKeychain::ReadPasswordJob, std::optional<QString>>(
        job, [](QKeychain::ReadPasswordJob *j, QPromise<std::optional<QString>> &promise) {
            // Three outcomes are kept apart: a found entry, a missing one as an empty optional,
            // and any other error as an exception.
            if (j->error() == QKeychain::NoError) {
                promise.addResult(std::optional<QString>(j->textData()));
                // The job keeps the raw bytes until it is deleted after this call.
                SecretText::overwrite(j->binaryData());
            } else if (j->error() == QKeychain::EntryNotFound) {
                promise.addResult(std::optional<QString>());
            } else {
                promise.setException(std::make_exception_ptr(
                    PlatformError(QStringLiteral("keychain: ") + j->errorString())));
            }
        });
}

QFuture<void> KeychainCredentialStore::write(const QString &key, const QString &value) {
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(value);
    return runJob<QKeychain::WritePasswordJob, void>(
        job, [](QKeychain::WritePasswordJob *j, QPromise<void> &promise) {
            if (j->error() != QKeychain::NoError) {
                fail(promise, j);
            }
        });
}

QFuture<void> KeychainCredentialStore::remove(const QString &key) {
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    return runJob<QKeychain::DeletePasswordJob, void>(
        job, [](QKeychain::DeletePasswordJob *j, QPromise<void> &promise) {
            // A missing entry counts as removed, so removing the same key twice succeeds.
            if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound) {
                fail(promise, j);
            }
        });
}
