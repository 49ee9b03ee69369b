#include "core/tailnet/tailscale_service.h"

#include "core/common/value_notifier.h"
#include "core/platform/path_service.h"
#include "core/settings/api_config.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_ffi.h"
#include "core/tailnet/tailscale_status.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

namespace {

Q_LOGGING_CATEGORY(lcTailscale, "tarno.tailscale")

#if defined(Q_OS_MACOS)
const QString kPlatformWord = QStringLiteral("macos");
#elif defined(Q_OS_WIN)
const QString kPlatformWord = QStringLiteral("windows");
#else
const QString kPlatformWord = QStringLiteral("linux");
#endif

constexpr int kCloseDelayMs = 200;  // lets the listener's last exchange wind down

struct State {
    std::shared_ptr<const TailscaleFFI> binding;
    int64_t node = 0;
};

State &state() {
    static State s;
    return s;
}

void log(const QString &line) {
    qCWarning(lcTailscale).noquote() << "[TailscaleService]" << line;
}

void fail(const QString &error) {
    TailscaleService::errorNotifier().setValue(error);
    TailscaleService::statusNotifier().setValue(TailscaleStatus::error);
}

QObject *mainContext() {
    return QCoreApplication::instance();
}

}  // namespace

bool TailscaleService::initBindings() {
    QString error;
    state().binding = TailscaleFFI::load(&error);
    if (!state().binding) {
        log(QStringLiteral("Failed to load dylib: ") + error);
    }
    return isBound();
}

bool TailscaleService::isBound() {
    return state().binding != nullptr;
}

std::shared_ptr<const TailscaleFFI> TailscaleService::binding() {
    return state().binding;
}

int64_t TailscaleService::nodeHandle() {
    return state().node;
}

TailscaleStatusNotifier &TailscaleService::statusNotifier() {
    static TailscaleStatusNotifier n;
    return n;
}

OptionalTextNotifier &TailscaleService::ipNotifier() {
    static OptionalTextNotifier n;
    return n;
}

OptionalTextNotifier &TailscaleService::errorNotifier() {
    static OptionalTextNotifier n;
    return n;
}

QString TailscaleService::hostname() {
    QString id = PeerDirectory::getDeviceId();
    id.remove(u'-');
    return QStringLiteral("tarno-") + kPlatformWord + u'-' + id.left(8);
}

QString TailscaleService::stateDirectory() {
    return QDir(PathService::basePath()).filePath(PathService::kTailscaleStateDir);
}

QFuture<void> TailscaleService::connect(const QString &authKey) {
    const auto binding = state().binding;
    if (!binding) {
        return QtFuture::makeReadyFuture();
    }
    statusNotifier().setValue(TailscaleStatus::connecting);
    errorNotifier().setValue(std::nullopt);
    const int64_t node = binding->calls.newNode();
    if (node == 0) {
        fail(QStringLiteral("the bridge created no node"));
        return QtFuture::makeReadyFuture();
    }
    state().node = node;
    const QString dir = stateDirectory();
    if (!PathService::makePrivateDirectory(dir)) {
        fail(QStringLiteral("cannot create ") + dir);
        return QtFuture::makeReadyFuture();
    }
    binding->setDir(node, dir);
    binding->setHostname(node, hostname());
    binding->setControlUrl(node, ApiConfig::controlUrl().toString());
    binding->setAuthKey(node, authKey);

    // The worker shares the process's binding: the calls are immutable and thread-safe,
    // and the handles are valid in every thread.
    return QtConcurrent::run([binding, node]() -> QString {
               return binding->calls.up(node) == 0
                          ? QStringLiteral("ok:") + binding->ips(node)
                          : QStringLiteral("error:") + binding->errorMessage(node);
           })
        .then(mainContext(), [node](const QString &outcome) {
            if (state().node != node) {
                return;  // disconnected while starting; that node is closed already
            }
            if (outcome.startsWith(QLatin1String("ok:"))) {
                const QString ips = outcome.mid(3);
                ipNotifier().setValue(ips.isEmpty() ? std::nullopt : std::optional(ips));
                statusNotifier().setValue(TailscaleStatus::connected);
            } else {
                fail(outcome.mid(6));
            }
        });
}

QFuture<void> TailscaleService::disconnect() {
    const auto binding = state().binding;
    const int64_t node = state().node;
    if (!binding || node == 0) {
        return QtFuture::makeReadyFuture();
    }
    state().node = 0;
    ipNotifier().setValue(std::nullopt);
    errorNotifier().setValue(std::nullopt);
    statusNotifier().setValue(TailscaleStatus::disconnected);

    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> closed = promise->future();
    promise->start();
    QTimer::singleShot(kCloseDelayMs, mainContext(), [binding, node, promise] {
        QtConcurrent::run([binding, node] {
            return binding->calls.close(node);
        }).then(mainContext(), [promise](int32_t rc) {
            if (rc != 0) {
                log(QStringLiteral("tsClose error: the bridge answered ") + QString::number(rc));
            }
            promise->finish();
        });
    });
    return closed;
}
