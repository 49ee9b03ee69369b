/*
 * Obtains Google tokens over two routes, a browser consent and a stored refresh token, and turns
 * either into a signed-in account. Both routes meet in postToken, takeTokens and fetchAccount, in
 * that order, because the account lookup sends the access token that takeTokens has just kept.
 * Each step is asynchronous and hands a Done callback to the next, so every path must end by
 * calling it once or the caller's future never finishes. The account, access token and ID token
 * are shared state: they change as answers arrive and are dropped together by clear.
 */
#include "core/calendar/google_sign_in.h"

#include "core/calendar/loopback_redirect.h"
#include "core/common/when_finished.h"
#include "core/platform/credential_store.h"
#include "core/platform/url_launcher.h"
#include "core/settings/api_config.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPromise>
#include <QRandomGenerator>

#include <memory>

Q_LOGGING_CATEGORY(lcGoogleSignIn, "tarno.calendar.signin")

namespace {

// The URL-safe alphabet without '=' padding, so that the values can stand in a query, and the form
// in which PKCE expects its challenge.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Gives `bytes` random bytes from the system generator as text, four characters for three bytes:
// 48 bytes become 64 characters and 16 bytes become 22.
QString randomUrlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(kBase64Url));
}

// The S256 challenge is the hash of the verifier's encoded text, not of the raw bytes behind it.
// The 32-byte digest becomes 43 characters.
QString challengeOf(const QString &verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(kBase64Url));
}

// A missing key or a value that is not a string gives an empty string, so callers test only for
// emptiness.
QString text(const QJsonObject &object, const char *key) {
    return object.value(QLatin1String(key)).toString();
}

// What a failed token or user-information answer says, without anything it was sent.
QString failureOf(const JsonHttp::Reply &reply) {
    // A network error text comes first, since there is then no HTTP answer to describe. Otherwise
    // status 400 with the error "invalid_grant" reads "HTTP 400 invalid_grant", and without an
    // error field just "HTTP 400".
    if (!reply.errorText.isEmpty()) {
        return reply.errorText;
    }
    const QString error = text(reply.body, "error");
    return QStringLiteral("HTTP %1%2")
        .arg(reply.status)
        .arg(error.isEmpty() ? QString() : u' ' + error);
}

// Shared ownership is needed because QPromise can only be moved, while the std::function callbacks
// that capture it must be copyable. The promise lives as long as some callback still holds it.
std::shared_ptr<QPromise<bool>> startedPromise() {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

// The result has to be added before finishing; a finished promise takes no more results.
void complete(QPromise<bool> &promise, bool result) {
    promise.addResult(result);
    promise.finish();
}

}  // namespace

GoogleSignIn::GoogleSignIn(QNetworkAccessManager &network, CredentialStore &credentials,
                           UrlLauncher &launcher, QObject *parent)
    : QObject(parent), m_network(network), m_credentials(credentials), m_launcher(launcher) {}

std::optional<QString> GoogleSignIn::accountId() const {
    if (!m_account) {
        return std::nullopt;
    }
    return m_account->id;
}

// Needs an account as well as a token: after a first token answer, the ID token is held back until
// the account lookup has succeeded.
QFuture<std::optional<QString>> GoogleSignIn::idToken() {
    if (!m_account || m_idToken.isEmpty()) {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    return QtFuture::makeReadyFuture(std::optional<QString>(m_idToken));
}

bool GoogleSignIn::ensureConfigured() {
    // An empty optional means not checked yet, which differs from a stored false. The outcome is
    // kept for the life of the object, so the warning appears at most once and a client id set
    // later is not noticed.
    if (!m_configured) {
        m_configured = !ApiConfig::googleClientId().isEmpty();
        if (!*m_configured) {
            qCWarning(lcGoogleSignIn) << "[GoogleSignIn] no Google client id is configured";
        }
    }
    return *m_configured;
}

// Prepares the listener, the one-time secrets and the consent address, then opens the browser. The
// future finishes later, through finishConsent and the token exchange.
QFuture<bool> GoogleSignIn::signIn() {
    if (!ensureConfigured()) {
        return QtFuture::makeReadyFuture(false);
    }
    auto promise = startedPromise();
    QFuture<bool> future = promise->future();
    const Done done = [promise](bool ok) { complete(*promise, ok); };

    // The listener must be bound before the address is built, because the redirect address
    // contains the port it was given.
    auto *redirect = new LoopbackRedirect(this);
    if (!redirect->listen()) {
        qCWarning(lcGoogleSignIn) << "[GoogleSignIn] sign-in: cannot listen on 127.0.0.1";
        redirect->deleteLater();
        done(false);
        return future;
    }
    // Both values are new for each attempt. Only the verifier's challenge goes through the
    // browser; the verifier itself is kept back for the token request, which proves that both
    // requests come from the same client.
    const QString verifier = randomUrlSafe(48);
    const QString state = randomUrlSafe(16);
    const QUrl redirectUri = redirect->redirectUri();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), ApiConfig::googleClientId());
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri.toString());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"),
                       QStringLiteral("openid email profile ") + kCalendarScope);
    query.addQueryItem(QStringLiteral("code_challenge"), challengeOf(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    // A refresh token comes only with offline access, and again only after consent.
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    QUrl authorize = ApiConfig::googleAuthUrl();
    authorize.setQuery(query);

    // The verifier, state and redirect address are captured by value because they are needed long
    // after this method has returned. A query future that ends without a result counts as no
    // answer.
    whenFinished(redirect->query(), this,
                 [this, redirect, state, verifier, redirectUri,
                  done](QFuture<std::optional<QUrlQuery>> answer) {
                     redirect->deleteLater();
                     const std::optional<QUrlQuery> result =
                         answer.resultCount() > 0 ? answer.result() : std::nullopt;
                     finishConsent(result, state, verifier, redirectUri, done);
                 });
    if (!m_launcher.openUrl(authorize)) {
        qCWarning(lcGoogleSignIn) << "[GoogleSignIn] sign-in: the browser could not be opened";
        // Cancelling finishes the query with no value, which leads through the handler above to
        // done(false). Calling done here as well would complete the promise twice.
        redirect->cancel();
    }
    return future;
}

// Checks the browser's answer and exchanges its code for tokens. A missing answer, a different
// state or an empty code ends the sign-in with false before anything is sent.
void GoogleSignIn::finishConsent(const std::optional<QUrlQuery> &answer, const QString &state,
                                 const QString &verifier, const QUrl &redirectUri,
                                 const Done &done) {
    if (!answer) {
        qCWarning(lcGoogleSignIn) << "[GoogleSignIn] sign-in: no answer from the browser";
        done(false);
        return;
    }
    const QString code = answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The state guards against an answer to a request this process did not make.
    if (answer->queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state ||
        code.isEmpty()) {
        qCWarning(lcGoogleSignIn).noquote()
            << "[GoogleSignIn] sign-in: consent not given"
            << answer->queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        done(false);
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    // The token endpoint compares this address with the one in the consent request, so it must be
    // the same string, port included.
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri.toString());
    postToken(form, [this, done](const JsonHttp::Reply &reply) {
        const QString refreshToken = text(reply.body, "refresh_token");
        // The order of the tests matters: takeTokens changes the members, so it runs only once the
        // answer is known to be successful and to hold a refresh token. A rejected exchange leaves
        // the earlier tokens in place.
        if (!reply.ok() || refreshToken.isEmpty() || !takeTokens(reply)) {
            qCWarning(lcGoogleSignIn).noquote()
                << "[GoogleSignIn] sign-in: token exchange failed:" << failureOf(reply);
            done(false);
            return;
        }
        // An exception thrown by the store itself is turned into a failed future, so that
        // immediate and later failures are handled in the one place below.
        QFuture<void> stored;
        try {
            stored = m_credentials.write(kRefreshTokenKey, refreshToken);
        } catch (...) {
            stored = QtFuture::makeExceptionalFuture(std::current_exception());
        }
        whenFinished(stored, this, [this, done](QFuture<void> written) {
            try {
                written.waitForFinished();
            } catch (const std::exception &e) {
                // Signed in for this run; the next start asks again.
                qCWarning(lcGoogleSignIn).noquote()
                    << "[GoogleSignIn] sign-in: refresh token not stored:" << e.what();
            }
            fetchAccount(done);
        });
    });
}

QFuture<bool> GoogleSignIn::signInSilently() {
    if (!ensureConfigured()) {
        return QtFuture::makeReadyFuture(false);
    }
    return refresh();
}

// Reads the stored refresh token and trades it for new tokens. A read failure or an absent or
// empty token gives false without a network request and leaves the tokens in memory as they were.
QFuture<bool> GoogleSignIn::refresh() {
    auto promise = startedPromise();
    QFuture<bool> future = promise->future();
    const Done done = [promise](bool ok) { complete(*promise, ok); };
    QFuture<std::optional<QString>> stored;
    try {
        stored = m_credentials.read(kRefreshTokenKey);
    } catch (...) {
        stored = QtFuture::makeExceptionalFuture<std::optional<QString>>(std::current_exception());
    }
    whenFinished(stored, this, [this, done](QFuture<std::optional<QString>> read) {
        std::optional<QString> token;
        try {
            token = read.result();
        } catch (const std::exception &e) {
            qCWarning(lcGoogleSignIn).noquote()
                << "[GoogleSignIn] refresh token unreadable:" << e.what();
            done(false);
            return;
        }
        if (!token || token->isEmpty()) {
            done(false);
            return;
        }
        refreshWith(*token, done);
        token->fill(QLatin1Char('\0'));
    });
    return future;
}

void GoogleSignIn::refreshWith(const QString &refreshToken, const Done &done) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), refreshToken);
    postToken(form, [this, done](const JsonHttp::Reply &reply) {
        // True needs both the token answer and the account lookup that follows it.
        if (reply.ok() && takeTokens(reply)) {
            fetchAccount(done);
            return;
        }
        qCWarning(lcGoogleSignIn).noquote() << "[GoogleSignIn] refresh failed:" << failureOf(reply);
        // A refused refresh token was revoked or has expired: it will never work again.
        if (text(reply.body, "error") == QLatin1String("invalid_grant")) {
            // Only this error ends the session. After others, such as a time-out or a server
            // error, the account and the stored token stay, so a later refresh can succeed.
            clear();
            try {
                m_credentials.remove(kRefreshTokenKey);
            } catch (const std::exception &e) {
                qCWarning(lcGoogleSignIn).noquote()
                    << "[GoogleSignIn] refresh token not removed:" << e.what();
            }
        }
        done(false);
    });
}

// Sends a token request for either grant. The form is taken by value because the client id, and
// the secret if one is configured, are added to it here.
void GoogleSignIn::postToken(QUrlQuery form,
                             const std::function<void(const JsonHttp::Reply &)> &then) {
    form.addQueryItem(QStringLiteral("client_id"), ApiConfig::googleClientId());
    const QString secret = ApiConfig::googleClientSecret();
    if (!secret.isEmpty()) {
        form.addQueryItem(QStringLiteral("client_secret"), secret);
    }
    QNetworkRequest request(ApiConfig::googleTokenUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Query encoding leaves '+' and '&' inside values as they are; a form needs them escaped.
    QByteArray body;
    // Values are fully decoded first and then encoded once, so that nothing is escaped twice. A
    // value "a+b&c" is sent as "a%2Bb%26c"; a bare '+' would be read as a space and '&' as the
    // start of another field.
    for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded)) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    whenFinished(JsonHttp::send(m_network, request, "POST", body), this,
                 [then](QFuture<JsonHttp::Reply> reply) { then(reply.result()); });
}

// The access token is checked before any member is set, so a false return changes nothing. An
// answer without an ID token keeps the previous one.
bool GoogleSignIn::takeTokens(const JsonHttp::Reply &reply) {
    const QString accessToken = text(reply.body, "access_token");
    if (accessToken.isEmpty()) {
        return false;
    }
    m_accessToken = accessToken;
    const QString idToken = text(reply.body, "id_token");
    if (!idToken.isEmpty()) {
        m_idToken = idToken;
    }
    return true;
}

// Asks who the access token belongs to; takeTokens must have run before. Only the "sub" id is
// required, while email and name may stay empty. On failure the earlier account, if there was one,
// remains.
void GoogleSignIn::fetchAccount(const Done &done) {
    QNetworkRequest request(ApiConfig::googleUserInfoUrl());
    request.setRawHeader("Authorization", "Bearer " + m_accessToken.toLatin1());
    whenFinished(JsonHttp::send(m_network, request, "GET"), this,
                 [this, done](QFuture<JsonHttp::Reply> answer) {
                     const JsonHttp::Reply reply = answer.result();
                     const QString id = text(reply.body, "sub");
                     if (!reply.ok() || id.isEmpty()) {
                         qCWarning(lcGoogleSignIn).noquote()
                             << "[GoogleSignIn] account lookup failed:" << failureOf(reply);
                         done(false);
                         return;
                     }
                     m_account = Account{id, text(reply.body, "email"), text(reply.body, "name")};
                     done(true);
                 });
}

// Memory is cleared first, so the object is signed out even when removing the stored token fails.
// That failure reaches the caller through the future, also when the store throws at once.
QFuture<void> GoogleSignIn::signOut() {
    clear();
    try {
        return m_credentials.remove(kRefreshTokenKey);
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

// Forgets only what is in memory; the stored refresh token is left to the callers, and the
// client-id check stays valid.
void GoogleSignIn::clear() {
    m_account.reset();
    m_accessToken.clear();
    m_idToken.clear();
}
