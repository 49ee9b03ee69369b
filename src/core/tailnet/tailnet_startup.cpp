#include "core/tailnet/tailnet_startup.h"

#include "core/settings/app_settings.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPromise>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTailnetStartup, "tarno.tailscale.startup")

QObject *mainContext() {
    return QCoreApplication::instance();
}

void connectAndRegister(const QString &key, const std::shared_ptr<QPromise<void>> &done) {
    TailscaleService::connect(key).then(mainContext(), [done] {
        if (TailscaleService::statusNotifier().value() != TailscaleStatus::connected) {
            done->finish();
            return;
        }
        TailscaleAuthService::autoRegisterPeers().then(mainContext(),
                                                       [done](int) { done->finish(); });
    });
}

}  // namespace

QFuture<void> TailnetStartup::run() {
    if (!TailscaleService::isBound() || !AppSettings::getTailscaleEnabled()) {
        return QtFuture::makeReadyFuture();
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    AppSettings::getTailscaleAuthKey().then(
        mainContext(), [done](QFuture<std::optional<QString>> stored) {
            std::optional<QString> key;
            try {
                key = stored.result();
            } catch (const std::exception &e) {
                qCInfo(lcTailnetStartup).noquote()
                    << "[TailscaleService] stored key unreadable:" << e.what();
            }
            if (key && !key->isEmpty()) {
                connectAndRegister(*key, done);
                return;
            }
            TailscaleAuthService::obtainAuthKey().then(
                mainContext(), [done](QFuture<QString> obtained) {
                    QString fresh;
                    try {
                        fresh = obtained.result();
                    } catch (const std::exception &) {
                        done->finish();  // no key: the node stays down until sync is enabled again
                        return;
                    }
                    AppSettings::setTailscaleAuthKey(fresh).then(
                        mainContext(), [done, fresh](QFuture<void> written) {
                            try {
                                written.waitForFinished();
                            } catch (const std::exception &) {
                                done->finish();
                                return;
                            }
                            connectAndRegister(fresh, done);
                        });
                });
        });
    return done->future();
}
