/*
 * Talks to the device registry on behalf of the signed-in Google user: it obtains node keys, lists
 * and deletes devices, and merges the listed ones into the stored peers. Each request first gets
 * an id token through getIdToken() and then goes through post(); andThen() joins the two so that a
 * failure of either reaches the caller. obtainAuthKey() and discoverDevices() pass failures on,
 * while autoRegisterPeers() and deleteDevice() log them and return a fallback. Code that changes
 * the stored list calls refreshPeerDevices() afterwards to publish it.
 */
#include "core/tailnet/tailscale_auth_service.h"

#include "core/calendar/google_account.h"
#include "core/common/tarno_error.h"
#include "core/common/value_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/settings/api_config.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_device.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_service.h"

#include <QDir>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcTailscaleAuth, "tarno.tailscale.auth")

constexpr int kRequestTimeoutMs = 15000;
// Marks peers that came from the registry: node "12" is stored as "hs-12". autoRegisterPeers()
// replaces only peers with this prefix, so changing it would make those already stored count as
// added by hand.
const QString kRegistryPrefix = QStringLiteral("hs-");

void log(const QString &operation, const QString &error) {
    qCWarning(lcTailscaleAuth).noquote()
        << "[TailscaleAuthService]" << operation + QStringLiteral(": ") + error;
}

// An exception_ptr can be inspected only by rethrowing it. TarnoError is matched first because its
// message is already a QString.
QString errorText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TarnoError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Runs `next` on the first future's value and finishes with the future `next` returns;
// a failure of either step is the result's failure.
// Both steps continue on `context`'s thread; once it is gone, the result is cancelled.
template <typename B, typename A, typename F>
QFuture<B> andThen(QObject *context, QFuture<A> first, F next) {
    auto promise = std::make_shared<QPromise<B>>();
    promise->start();
    QFuture<B> out = promise->future();
    // Taking the future instead of its value lets a failure of the first step enter the lambda,
    // where result() rethrows it.
    first.then(context, [context, promise, next](QFuture<A> done) {
        // Covers both a failed first step and an exception thrown by `next` itself before it
        // returns a future, as getIdToken() does when the silent sign-in is refused.
        try {
            next(done.result()).then(context, [promise](QFuture<B> second) {
                try {
                    promise->addResult(second.result());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
        }
    });
    return out;
}

// The value of `future`, or `fallback` with the failure logged under `operation`.
template <typename T>
QFuture<T> orFallback(QObject *context, QFuture<T> future, T fallback, const QString &operation) {
    return future.then(context, [fallback, operation](QFuture<T> done) {
        try {
            return done.result();
        } catch (...) {
            log(operation, errorText(std::current_exception()));
            return fallback;
        }
    });
}

struct RegistryReply {
    int status = 0;
    QJsonObject body;
};

// POSTs `body` to the registry's `path`. Fails when no answer arrives within 15
// seconds, the connection fails, or a 200 answer is not a JSON object; other statuses
// are answers (their body an empty object when it is not JSON).
QFuture<RegistryReply> post(QNetworkAccessManager &network, const QString &path,
                            const QJsonObject &body) {
    QUrl url = ApiConfig::registryUrl();
    QString basePath = url.path();
    // The paths passed in begin with a slash, so a base path of "/api/" must lose its own: "/api"
    // + "/devices" gives "/api/devices".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-API-Key", ApiConfig::registryApiKey().toUtf8());
    QNetworkReply *reply =
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));

    auto promise = std::make_shared<QPromise<RegistryReply>>();
    promise->start();
    // Shared by the timer and the finished handler. It is set before abort(), because abort()
    // emits finished() and the handler must already see that the timeout was the cause.
    auto timedOut = std::make_shared<bool>(false);
    // With `reply` as the context, the timer does nothing once the reply has been deleted.
    QTimer::singleShot(kRequestTimeoutMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, timedOut, path] {
        // The reply is still emitting its signal here, so it may be deleted only after control
        // returns to the event loop.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        try {
            if (*timedOut) {
                throw TarnoError(path + QStringLiteral(": no answer within 15 seconds"));
            }
            // Without a status no HTTP answer arrived. A 403, say, does have one and goes on as an
            // answer, although Qt reports it as a reply error too.
            if (!status.isValid()) {
                throw TarnoError(path + QStringLiteral(": ") + reply->errorString());
            }
            RegistryReply r;
            r.status = status.toInt();
            QJsonParseError parseError{};
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
            if (r.status == 200 &&
                (parseError.error != QJsonParseError::NoError || !doc.isObject())) {
                throw TarnoError(path + QStringLiteral(": answer is not a JSON object (") +
                                 parseError.errorString() + u')');
            }
            r.body = doc.object();
            promise->addResult(r);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<QString> tokenOf(QObject *context, const std::shared_ptr<GoogleAccount> &account) {
    // Being signed in does not guarantee a token. The exception thrown here becomes the failure of
    // the returned future.
    return account->idToken().then(context, [](const std::optional<QString> &token) {
        if (!token || token->isEmpty()) {
            throw TarnoError(AppLocalizations::current().syncIdTokenFailed());
        }
        return *token;
    });
}

}  // namespace

TailscaleAuthService::TailscaleAuthService(TailscaleService &tailnet, AppSettings &settings,
                                           PeerDirectory &directory)
    : m_tailnet(tailnet), m_settings(settings), m_directory(directory) {}

TailscaleAuthService::~TailscaleAuthService() = default;

QNetworkAccessManager &TailscaleAuthService::network() {
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
    }
    return *m_network;
}

void TailscaleAuthService::setGoogleAccount(std::shared_ptr<GoogleAccount> account) {
    m_account = std::move(account);
}

QFuture<QString> TailscaleAuthService::getIdToken() {
    // The local copy, captured below, keeps this account alive and in use until the sign-in ends,
    // even if setGoogleAccount() replaces the member meanwhile.
    const auto account = m_account;
    if (!account) {
        // Returned as a failed future, so callers handle a missing account like any later failure.
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
            TarnoError(AppLocalizations::current().syncGoogleSignInRequired())));
    }
    if (account->isSignedIn()) {
        return tokenOf(&m_context, account);
    }
    QObject *context = &m_context;
    return andThen<QString>(context, account->signInSilently(), [context, account](bool signedIn) {
        if (!signedIn) {
            throw TarnoError(AppLocalizations::current().syncGoogleSignInRequired());
        }
        return tokenOf(context, account);
    });
}

QFuture<QString> TailscaleAuthService::obtainAuthKey() {
    return andThen<QString>(&m_context, getIdToken(), [this](const QString &token) {
        const std::optional<QString> accountId = m_account->accountId();
        const std::optional<QString> previous = m_settings.getTailscaleUserId();
        // Both ids must be known and differ; a first sign-in, with no previous id, wipes nothing.
        if (accountId && !accountId->isEmpty() && previous && !previous->isEmpty() &&
            *accountId != *previous) {
            // Another Google user: the old node identity, key and peers belong to the
            // previous user's tailnet.
            QDir(m_tailnet.stateDirectory()).removeRecursively();
            m_settings.setTailscaleAuthKey(std::nullopt);
            m_directory.setPeerDevices({});
            refreshPeerDevices();
        }
        if (accountId && !accountId->isEmpty()) {
            // Stored only after the comparison above; done earlier, the ids would be equal and the
            // previous user's data would stay.
            m_settings.setTailscaleUserId(*accountId);
        }
        return post(network(), QStringLiteral("/tailscale-auth"),
                    {{QStringLiteral("googleIdToken"), token}})
            .then(&m_context, [](const RegistryReply &reply) {
                if (reply.status == 200) {
                    const QString key = reply.body.value(QStringLiteral("authKey")).toString();
                    // A missing or non-text "authKey" also reads as empty, so a 200 answer without
                    // a key counts as a failure.
                    if (key.isEmpty()) {
                        throw TarnoError(AppLocalizations::current().syncEmptyAuthKey());
                    }
                    return key;
                }
                const QJsonValue reason = reply.body.value(QStringLiteral("error"));
                const AppLocalizations &texts = AppLocalizations::current();
                throw TarnoError(texts.syncAuthFailed(
                    reason.isString() ? reason.toString() : texts.syncUnknownError()));
            });
    });
}

QFuture<QList<DiscoveredDevice>> TailscaleAuthService::discoverDevices() {
    return andThen<QList<DiscoveredDevice>>(&m_context, getIdToken(), [this](const QString &token) {
        return post(network(), QStringLiteral("/devices"),
                    {{QStringLiteral("googleIdToken"), token}})
            .then(&m_context, [](const RegistryReply &reply) {
                // A refused request gives an empty list, not a failure, so callers cannot tell it
                // from an account without devices.
                return reply.status == 200 ? DiscoveredDevice::fromDevicesResponse(reply.body)
                                           : QList<DiscoveredDevice>();
            });
    });
}

QFuture<int> TailscaleAuthService::autoRegisterPeers() {
    const auto registered =
        discoverDevices().then(&m_context, [this](const QList<DiscoveredDevice> &found) {
            // An empty answer may mean a refused request, so the stored peers are left as they
            // are.
            if (found.isEmpty()) {
                return 0;
            }
            QStringList own;
            // The node's addresses come as one comma-separated text. Without a value the split
            // gives a single empty entry, which matches nothing because devices without an address
            // were already left out.
            for (const QString &a :
                 m_tailnet.ipNotifier().value().value_or(QString()).split(u',')) {
                own << a.trimmed();
            }
            const QList<PeerDevice> stored = m_directory.getPeerDevices();
            QHash<QString, PeerDevice> registered;
            QList<PeerDevice> kept;  // added by hand or migrated
            for (const PeerDevice &p : stored) {
                if (p.deviceId.startsWith(kRegistryPrefix)) {
                    registered.insert(p.deviceId, p);
                } else {
                    kept.append(p);
                }
            }
            QList<PeerDevice> discovered;
            for (const DiscoveredDevice &d : found) {
                // This device is in the registry's list too and must not become its own peer.
                if (own.contains(d.address)) {
                    continue;
                }
                PeerDevice peer{kRegistryPrefix + d.nodeId, d.name, d.address, std::nullopt};
                // The registry entry carries no sync time, so it is copied from the stored peer;
                // otherwise each registration would make known peers look never synced.
                if (const auto r = registered.constFind(peer.deviceId); r != registered.cend()) {
                    peer.lastSyncTime = r->lastSyncTime;
                }
                // fromDevicesResponse() removes duplicate names, not duplicate node ids; here the
                // later device with the same id takes the earlier one's place.
                const auto same =
                    std::find_if(discovered.begin(), discovered.end(),
                                 [&](const PeerDevice &p) { return p.deviceId == peer.deviceId; });
                if (same == discovered.end()) {
                    discovered.append(peer);
                } else {
                    *same = peer;
                }
            }
            int added = 0;
            bool changed = false;
            for (const PeerDevice &p : std::as_const(discovered)) {
                const auto r = registered.constFind(p.deviceId);
                if (r == registered.cend()) {
                    ++added;
                } else if (r->tailscaleIp != p.tailscaleIp || r->deviceName != p.deviceName) {
                    changed = true;
                }
            }
            const QList<PeerDevice> updated = kept + discovered;
            // Equal sizes alone prove nothing. With one manual peer, "hs-1" and "hs-2" stored and
            // nodes 1 and 3 found, `updated` also has three entries, but `added` is 1, so the list
            // is written, "hs-2" drops out and 1 is returned.
            if (updated.size() == stored.size() && added == 0 &&
                discovered.size() == registered.size() && !changed) {
                return 0;
            }
            m_directory.setPeerDevices(updated);
            // The write is not awaited: the directory's next read already shows the new list.
            refreshPeerDevices();
            return added;
        });
    return orFallback(&m_context, registered, 0, QStringLiteral("autoRegisterPeers"));
}

QFuture<bool> TailscaleAuthService::deleteDevice(const QString &deviceId) {
    // "hs-12" is sent as "12"; an id without the prefix is sent unchanged.
    const QString nodeId =
        deviceId.startsWith(kRegistryPrefix) ? deviceId.mid(kRegistryPrefix.size()) : deviceId;
    const auto deleted =
        andThen<bool>(&m_context, getIdToken(), [this, nodeId](const QString &token) {
            return post(network(), QStringLiteral("/delete-device"),
                        {{QStringLiteral("googleIdToken"), token},
                         {QStringLiteral("nodeId"), nodeId}})
                .then(&m_context, [](const RegistryReply &reply) { return reply.status == 200; });
        });
    // False stands for both a refusal by the registry and a failed request, but only the latter is
    // logged. The stored peer list is not touched here.
    return orFallback(&m_context, deleted, false, QStringLiteral("deleteDevice"));
}

void TailscaleAuthService::refreshPeerDevices() {
    m_peers.setValue(m_directory.getPeerDevices());
}
