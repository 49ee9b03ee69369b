/*
 * Runs the life of one tailnet node and reports it through the status, address and error
 * notifiers. initBindings() has to succeed first, as connect() and disconnect() do nothing without
 * a binding. connect() creates and configures the node on the calling thread, starts it on a
 * worker and takes the outcome back through m_context. disconnect() resets the visible state at
 * once and closes the node later on another worker. The two meet in m_node, which tells a late
 * start outcome whether its node is still the current one.
 */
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

void log(const QString &line) {
    qCWarning(lcTailscale).noquote() << "[TailscaleService]" << line;
}

// Continuations given this receiver run in the application object's thread and do not depend on
// the service being alive.
QObject *mainContext() {
    return QCoreApplication::instance();
}

}  // namespace

// The text is set before the status, so code reacting to the error status already finds the
// reason.
void TailscaleService::fail(const QString &error) {
    m_error.setValue(error);
    m_status.setValue(TailscaleStatus::error);
}

bool TailscaleService::initBindings() {
    QString error;
    m_binding = TailscaleFFI::load(&error);
    if (!m_binding) {
        log(QStringLiteral("Failed to load dylib: ") + error);
    }
    return isBound();
}

bool TailscaleService::isBound() const {
    return m_binding != nullptr;
}

std::shared_ptr<const TailscaleFFI> TailscaleService::binding() const {
    return m_binding;
}

int64_t TailscaleService::nodeHandle() const {
    return m_node;
}

// Both arguments are kept as references, so they must outlive the service.
TailscaleService::TailscaleService(PeerDirectory &peers, const PathService &tree)
    : m_peers(peers), m_tree(tree) {}

// On Linux "3f2a-9c41-77" loses its dashes, is cut to "3f2a9c41" and gives "tarno-linux-3f2a9c41".
// An id with fewer than 8 characters left is used whole.
QString TailscaleService::hostname(const QString &deviceId) {
    QString id = deviceId;
    id.remove(u'-');
    return QStringLiteral("tarno-") + kPlatformWord + u'-' + id.left(8);
}

QString TailscaleService::stateDirectory() const {
    return QDir(m_tree.basePath()).filePath(PathService::kTailscaleStateDir);
}

QFuture<void> TailscaleService::connect(const QString &authKey) {
    // The local copy is what the worker captures, so the library binding stays alive through a
    // start that outlasts the service.
    const auto binding = m_binding;
    if (!binding) {
        return QtFuture::makeReadyFuture();
    }
    m_status.setValue(TailscaleStatus::connecting);
    m_error.setValue(std::nullopt);
    const int64_t node = binding->calls.newNode();
    if (node == 0) {
        fail(QStringLiteral("the bridge created no node"));
        return QtFuture::makeReadyFuture();
    }
    // Recorded before the start runs, so that a disconnect() during connecting finds the node and
    // can close it.
    m_node = node;
    const QString dir = stateDirectory();
    if (!PathService::makePrivateDirectory(dir)) {
        fail(QStringLiteral("cannot create ") + dir);
        return QtFuture::makeReadyFuture();
    }
    // All four settings are handed over before the worker calls up, which starts the node with
    // them.
    binding->setDir(node, dir);
    binding->setHostname(node, hostname(m_peers.getDeviceId()));
    binding->setControlUrl(node, ApiConfig::controlUrl().toString());
    binding->setAuthKey(node, authKey);

    // The worker shares the process's binding: the calls are immutable and thread-safe,
    // and the handles are valid in every thread.
    return QtConcurrent::run([binding, node]() -> QString {
               // The result code and its text are read together on the worker and travel back as
               // one string, with the prefix telling the two cases apart.
               return binding->calls.up(node) == 0
                          ? QStringLiteral("ok:") + binding->ips(node)
                          : QStringLiteral("error:") + binding->errorMessage(node);
           })
        .then(&m_context, [this, node](const QString &outcome) {
            // disconnect() sets m_node to 0, and a later connect() stores another handle; in both
            // cases this outcome belongs to a node that is no longer current.
            if (m_node != node) {
                return;  // disconnected while starting; that node is closed already
            }
            if (outcome.startsWith(QLatin1String("ok:"))) {
                // Skips the 3 characters of "ok:"; the failure branch skips the 6 of "error:". A
                // node without addresses still counts as connected, with no value in the address
                // notifier.
                const QString ips = outcome.mid(3);
                m_ip.setValue(ips.isEmpty() ? std::nullopt : std::optional(ips));
                m_status.setValue(TailscaleStatus::connected);
            } else {
                fail(outcome.mid(6));
            }
        });
}

QFuture<void> TailscaleService::disconnect() {
    const auto binding = m_binding;
    const int64_t node = m_node;
    if (!binding || node == 0) {
        return QtFuture::makeReadyFuture();
    }
    // Cleared first, so a start still in flight drops its outcome and a second disconnect()
    // returns at once instead of closing the node twice.
    m_node = 0;
    m_ip.setValue(std::nullopt);
    m_error.setValue(std::nullopt);
    m_status.setValue(TailscaleStatus::disconnected);

    // Shared because QPromise cannot be copied and nested lambdas hold it in turn until the close
    // has ended.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> closed = promise->future();
    promise->start();
    // Not tied to this object: the node is closed even when the service goes first.
    QTimer::singleShot(kCloseDelayMs, mainContext(), [binding, node, promise] {
        // Closing blocks, so the timer's callback only hands it to a worker and the result comes
        // back to the application's thread.
        QtConcurrent::run([binding, node] {
            return binding->calls.close(node);
        }).then(mainContext(), [promise](int32_t rc) {
            // A failed close is only logged; the future finishes either way, so nobody waiting on
            // it hangs.
            if (rc != 0) {
                log(QStringLiteral("tsClose error: the bridge answered ") + QString::number(rc));
            }
            promise->finish();
        });
    });
    return closed;
}
