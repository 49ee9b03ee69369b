/*
 * Runs each button's work as a chain of asynchronous steps, where whenFinished() starts the next
 * step once the future before it has finished. A connect goes through sign-in, closing a leftover
 * node, obtaining the key, storing it, storing the enabled flag, starting the node and registering
 * devices, in that order. One shared promise travels along that chain and is finished once, by the
 * step that ends it early or by the last one. Outcomes that should not stop a chain are dropped or
 * logged, and the next step runs regardless.
 */
#include "core/sync/sync_connection.h"

#include "core/calendar/google_sign_in.h"
#include "core/common/when_finished.h"
#include "core/settings/app_settings.h"
#include "core/sync/sync_service.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"

#include <QLoggingCategory>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcSyncConnection, "tarno.sync.connection")

const QString kRegistryPrefix = QStringLiteral("hs-");

QString textOf(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The result goes in first: a promise that is already finished accepts no more results.
void finish(QPromise<SyncConnection::ConnectResult> &promise,
            const SyncConnection::ConnectResult &result) {
    promise.addResult(result);
    promise.finish();
}

// Shared because QPromise can only be moved while the continuations that hold it are copied.
// Dropping the last reference before finish() cancels the future.
std::shared_ptr<QPromise<void>> startedVoid() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

}  // namespace

SyncConnection::SyncConnection(GoogleSignIn &signIn, AppSettings &settings, PeerDirectory &peers,
                               TailscaleService &tailnet, TailscaleAuthService &registry,
                               SyncService &sync, QObject *parent)
    : QObject(parent),
      m_signIn(signIn),
      m_settings(settings),
      m_peers(peers),
      m_tailnet(tailnet),
      m_registry(registry),
      m_sync(sync) {}

QFuture<SyncConnection::ConnectResult> SyncConnection::connectWithGoogle() {
    auto result = std::make_shared<QPromise<ConnectResult>>();
    result->start();
    QFuture<ConnectResult> future = result->future();
    const auto afterSignIn = [this, result] {
        // Handle 0 means no node is open, so there is nothing to close first.
        if (m_tailnet.nodeHandle() == 0) {
            obtainKeyAndConnect(result);
            return;
        }
        // A node whose start failed is still open; connect() needs none running.
        whenFinished(m_tailnet.disconnect(), this,
                     [this, result](QFuture<void>) { obtainKeyAndConnect(result); });
    };
    if (m_signIn.isSignedIn()) {
        afterSignIn();
        return future;
    }
    whenFinished(m_signIn.signIn(), this, [result, afterSignIn](QFuture<bool> signedIn) {
        // The count is tested first: a cancelled sign-in leaves no result, and result() must not
        // be called on such a future.
        if (signedIn.resultCount() == 0 || !signedIn.result()) {
            finish(*result, SignInRefused{});
            return;
        }
        afterSignIn();
    });
    return future;
}

void SyncConnection::obtainKeyAndConnect(const ResultPromise &result) {
    whenFinished(m_registry.obtainAuthKey(), this, [this, result](QFuture<QString> obtained) {
        QString key;
        try {
            // result() rethrows what the registry call failed with. Nothing has been stored at
            // this point.
            key = obtained.result();
        } catch (const std::exception &e) {
            finish(*result, Failed{textOf(e)});
            return;
        }
        QFuture<void> stored;
        try {
            stored = m_settings.setTailscaleAuthKey(key);
        } catch (...) {
            // A setter that throws at once is turned into a failed future, so the handler below
            // deals with both kinds of failure in one place.
            stored = QtFuture::makeExceptionalFuture(std::current_exception());
        }
        whenFinished(stored, this, [this, key, result](QFuture<void> written) {
            try {
                // Does not block, as the future has already finished; it is called to rethrow a
                // stored exception.
                written.waitForFinished();
            } catch (const std::exception &e) {
                // No keyring: the node runs on the key in memory until the
                // program quits.
                qCWarning(lcSyncConnection).noquote()
                    << "[SyncConnection] connect: tailnet key not stored:" << textOf(e);
            }
            bringUp(key, result);
        });
    });
}

// Unlike a key that could not be stored, a flag that could not be stored ends the connect: the
// node is not started, and a key stored earlier stays.
void SyncConnection::bringUp(const QString &key, const ResultPromise &result) {
    QFuture<void> enabled;
    try {
        enabled = m_settings.setTailscaleEnabled(true);
    } catch (...) {
        enabled = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    whenFinished(enabled, this, [this, key, result](QFuture<void> written) {
        try {
            written.waitForFinished();
        } catch (const std::exception &e) {
            finish(*result, Failed{textOf(e)});
            return;
        }
        whenFinished(m_tailnet.connect(key), this, [this, result](QFuture<void>) {
            // Success is judged by the published status; the future only tells that the attempt is
            // over.
            if (m_tailnet.statusNotifier().value() != TailscaleStatus::connected) {
                finish(*result, NodeFailed{});
                return;
            }
            registerDevices(result);
        });
    });
}

void SyncConnection::registerDevices(const ResultPromise &result) {
    whenFinished(m_registry.autoRegisterPeers(), this, [result](QFuture<int> added) {
        // Without a count from the registration the connect still succeeds, with 0 new devices.
        finish(*result, Connected{added.resultCount() > 0 ? added.result() : 0});
    });
}

QFuture<void> SyncConnection::disconnect() {
    m_settings.setTailscaleEnabled(false);
    return m_tailnet.disconnect();
}

QFuture<void> SyncConnection::removeDevice(const QString &deviceId) {
    auto done = startedVoid();
    const auto removeLocally = [this, deviceId, done] {
        whenFinished(m_peers.removePeerDevice(deviceId), this, [this, done](QFuture<void>) {
            // Refreshed only after the local removal has finished, so the refresh starts from a
            // stored list that no longer holds the device.
            m_registry.refreshPeerDevices();
            done->finish();
        });
    };
    // An id such as "hs-42" goes through the registry first; one without the prefix is only
    // removed locally.
    if (deviceId.startsWith(kRegistryPrefix)) {
        whenFinished(m_registry.deleteDevice(deviceId), this,
                     [removeLocally](QFuture<bool>) { removeLocally(); });
    } else {
        removeLocally();
    }
    return done->future();
}

QFuture<void> SyncConnection::syncWithAllDevices() {
    auto done = startedVoid();
    // The pass waits for the registration, so devices added by it are known when the pass starts.
    // A failed registration does not prevent the pass.
    whenFinished(m_registry.autoRegisterPeers(), this, [this, done](QFuture<int>) {
        whenFinished(m_sync.triggerSync(), this, [done](QFuture<void>) { done->finish(); });
    });
    return done->future();
}
