/*
 * Brings the tailnet node up and then registers peers, as a chain of continuations on the owner's
 * thread. A usable stored key goes straight to connectAndRegister(); otherwise a new key is
 * obtained, stored and only then used. One shared promise travels through the steps, and each path
 * that ends the chain early finishes it.
 */
#include "core/tailnet/tailnet_startup.h"

#include "core/settings/app_settings.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"

#include <QLoggingCategory>
#include <QPromise>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTailnetStartup, "tarno.tailscale.startup")

void connectAndRegister(TailscaleService &tailnet, TailscaleAuthService &registry, QObject *owner,
                        const QString &key, const std::shared_ptr<QPromise<void>> &done) {
    tailnet.connect(key).then(owner, [&tailnet, &registry, owner, done] {
        // A finished connect() does not by itself mean the node is up, so the status decides
        // whether peers are registered.
        if (tailnet.statusNotifier().value() != TailscaleStatus::connected) {
            done->finish();
            return;
        }
        registry.autoRegisterPeers().then(owner, [done](int) { done->finish(); });
    });
}

}  // namespace

QFuture<void> TailnetStartup::run(AppSettings &settings, TailscaleService &tailnet,
                                  TailscaleAuthService &registry, QObject *owner) {
    if (!tailnet.isBound() || !settings.getTailscaleEnabled()) {
        return QtFuture::makeReadyFuture();
    }
    // QPromise can only be moved, while several nested lambdas need it, hence the shared pointer.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The continuation takes the future, not its value, so that a failed read still enters the
    // lambda and is caught there.
    settings.getTailscaleAuthKey().then(owner, [&settings, &tailnet, &registry, owner,
                                                done](QFuture<std::optional<QString>> stored) {
        std::optional<QString> key;
        try {
            key = stored.result();
        } catch (const std::exception &e) {
            // An unreadable key is treated like a missing one: `key` stays empty and a new one is
            // obtained below.
            qCInfo(lcTailnetStartup).noquote()
                << "[TailscaleService] stored key unreadable:" << e.what();
        }
        if (key && !key->isEmpty()) {
            connectAndRegister(tailnet, registry, owner, *key, done);
            return;
        }
        registry.obtainAuthKey().then(
            owner, [&settings, &tailnet, &registry, owner, done](QFuture<QString> obtained) {
                QString fresh;
                try {
                    fresh = obtained.result();
                } catch (const std::exception &) {
                    done->finish();  // no key: the node stays down until sync is enabled again
                    return;
                }
                settings.setTailscaleAuthKey(fresh).then(
                    owner, [&tailnet, &registry, owner, done, fresh](QFuture<void> written) {
                        try {
                            // This returns at once, as the future is already finished; it is
                            // called to rethrow a failed write, in which case the new key is not
                            // used.
                            written.waitForFinished();
                        } catch (const std::exception &) {
                            done->finish();
                            return;
                        }
                        connectAndRegister(tailnet, registry, owner, fresh, done);
                    });
            });
    });
    return done->future();
}
