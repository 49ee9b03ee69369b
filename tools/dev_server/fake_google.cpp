/*
 * Imitates Google's sign-in, token, user info and calendar endpoints with hash tables as the only
 * storage. A sign-in starts in authorize, which files a grant under a random code; token trades
 * that code for a refresh token and an access token; bearer then maps the access token back to an
 * e-mail address for the user info and calendar calls. Calendar data hangs on that address, in
 * lower case, so sign-in and seeding must both normalise it to meet in the same account. Test
 * routes fill the calendar and drop access tokens without any sign-in.
 */
#include "fake_google.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace {

using Status = QHttpServerResponse::StatusCode;

// PKCE's S256 challenge is unpadded base64url, so the hash computed in token must use these
// options to compare equal.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int kDefaultPageSize = 250;
// Only reported to the client as expires_in. Entries in m_accessTokens carry no time and stay
// until the expire route clears the table.
constexpr qint64 kAccessLifetimeSeconds = 3600;

// Gives 32 characters: 24 bytes divide evenly into groups of three, each encoded as four
// characters. The alphabet needs no escaping in a URL or form.
QString randomToken() {
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

// The OAuth endpoints answer with a flat error code, {"error": "invalid_grant"}, unlike the nested
// object apiError builds for the calendar and user info calls.
QHttpServerResponse oauthError(const QString &error, Status status = Status::BadRequest) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), error}}, status);
}

// Repeats the HTTP status inside the body, so a 401 reads {"error": {"code": 401, "message":
// "Invalid Credentials"}}.
QHttpServerResponse apiError(Status status, const QString &message) {
    return QHttpServerResponse(
        QJsonObject{{QStringLiteral("error"),
                     QJsonObject{{QStringLiteral("code"), static_cast<int>(status)},
                                 {QStringLiteral("message"), message}}}},
        status);
}

QString displayNameOf(const QString &email) {
    return email.left(email.indexOf(QLatin1Char('@')));
}

// The start or end of an event as an instant; all-day dates count as UTC midnights.
QDateTime instantOf(const QJsonObject &time) {
    // dateTime wins if both fields are present. A date such as "2024-03-05" becomes
    // 2024-03-05T00:00Z, which lets timed and all-day events be compared and sorted together.
    if (time.contains(QStringLiteral("dateTime"))) {
        return QDateTime::fromString(time.value(QStringLiteral("dateTime")).toString(),
                                     Qt::ISODateWithMs);
    }
    return QDateTime(QDate::fromString(time.value(QStringLiteral("date")).toString(), Qt::ISODate),
                     QTime(0, 0), Qt::UTC);
}

}  // namespace

// Only a reference to idTokens is kept, so that object must outlive this one.
FakeGoogle::FakeGoogle(const FakeGoogleTokens &idTokens, QString consentEmail)
    : m_consentEmail(std::move(consentEmail)), m_idTokens(idTokens) {}

// The handlers capture this, so the object must live as long as the server can call them.
void FakeGoogle::addRoutes(QHttpServer &server) {
    server.route(QStringLiteral("/google/o/oauth2/auth"), QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest &r) { return authorize(r); });
    server.route(QStringLiteral("/google/token"), QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest &r) { return token(r); });
    server.route(QStringLiteral("/google/oauth2/v3/userinfo"), QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest &r) { return userInfo(r); });
    // One path serves both listing and inserting; events tells them apart by the request method.
    server.route(QStringLiteral("/google/calendar/v3/calendars/primary/events"),
                 QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest &r) { return events(r); });
    server.route(
        QStringLiteral("/google/calendar/v3/calendars/primary/events/<arg>"),
        QHttpServerRequest::Method::Delete,
        [this](const QString &id, const QHttpServerRequest &r) { return deleteEvent(id, r); });
    server.route(QStringLiteral("/google/test/events"), QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest &r) { return seed(r); });
    // Refresh tokens are left alone, so a client sees a 401 on its next call and can then recover
    // with a refresh_token grant.
    server.route(QStringLiteral("/google/test/expire"), QHttpServerRequest::Method::Post, [this] {
        m_accessTokens.clear();
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}, Status::Ok);
    });
}

// Validates the request, settles which account consents, then redirects with a code. The account
// is the email parameter if given, else m_consentEmail; if neither holds an '@', the form is shown
// and its submission comes back here with the email parameter added.
QHttpServerResponse FakeGoogle::authorize(const QHttpServerRequest &request) {
    const QUrlQuery query(request.url());
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // Like Google for desktop clients: answers go back to the loopback address only.
    if (redirect.scheme() != QLatin1String("http") ||
        redirect.host() != QLatin1String("127.0.0.1") ||
        query.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code") ||
        query.queryItemValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256") ||
        query.queryItemValue(QStringLiteral("client_id")).isEmpty()) {
        return oauthError(QStringLiteral("invalid_request"));
    }
    QString email = query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
    if (email.isEmpty()) {
        email = m_consentEmail;
    }
    if (!email.contains(QLatin1Char('@'))) {
        QString fields;
        // Submitting a GET form replaces the query string, so the original parameters must travel
        // as hidden fields or the second request would fail the checks above. Both values go into
        // a single arg call, so a "%2" inside a key is not taken for a placeholder.
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            fields += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                          .arg(key.toHtmlEscaped(), value.toHtmlEscaped());
        }
        const QString page = QStringLiteral(
                                 "<html><body><form method=\"get\">%1"
                                 "<p>Sign in to the development Google as "
                                 "<input name=\"email\" value=\"dev@example.com\">"
                                 "<button>Allow</button></p></form></body></html>")
                                 .arg(fields);
        return QHttpServerResponse(QByteArrayLiteral("text/html"), page.toUtf8(), Status::Ok);
    }
    const QString code = randomToken();
    // The challenge, redirect URI and client id are kept because token must see the same client
    // finish what it started here. The address is lower-cased to match the keys of m_accounts.
    m_codes.insert(
        code,
        Grant{email.trimmed().toLower(), query.queryItemValue(QStringLiteral("code_challenge")),
              redirect.toString(), query.queryItemValue(QStringLiteral("client_id"))});
    QUrl target = redirect;
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), code);
    // The client's state is handed back so it can match the answer to its own request.
    answer.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state")));
    target.setQuery(answer);
    QHttpServerResponse response(Status::Found);
    response.setHeader(QByteArrayLiteral("Location"), target.toEncoded());
    return response;
}

// Tells the two request kinds apart by the body: a form does not parse as a JSON object, so it
// falls through to the grant handling. The JSON form issues an ID token directly, with no code and
// no entry in the token tables.
QHttpServerResponse FakeGoogle::token(const QHttpServerRequest &request) {
    const QJsonDocument json = QJsonDocument::fromJson(request.body());
    if (json.isObject()) {
        const QString email = json.object().value(QStringLiteral("email")).toString().trimmed();
        if (!email.contains(QLatin1Char('@'))) {
            return oauthError(QStringLiteral("invalid_request"));
        }
        return QHttpServerResponse(
            QJsonObject{{QStringLiteral("id_token"), m_idTokens.issue(email)},
                        {QStringLiteral("sub"), FakeGoogleTokens::subjectOf(email)},
                        {QStringLiteral("email"), email.toLower()}},
            Status::Ok);
    }
    // Forms encode a space as '+', which QUrlQuery leaves alone. The swap must come before
    // percent-decoding, since a real plus sign arrives as "%2B" and would otherwise be turned into
    // a space too.
    const QUrlQuery form(
        QString::fromUtf8(request.body()).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const auto field = [&form](const char *name) {
        return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    const QString grantType = field("grant_type");
    if (grantType == QLatin1String("authorization_code")) {
        const auto grant = m_codes.find(field("code"));
        if (grant == m_codes.end()) {
            return oauthError(QStringLiteral("invalid_grant"));
        }
        // Copied first because erase invalidates the iterator. Erasing before the checks means a
        // wrong verifier, redirect URI or client id also uses up the code.
        const Grant g = *grant;
        m_codes.erase(grant);
        // Recomputes the challenge from the verifier: the 32-byte SHA-256 hash becomes 43 unpadded
        // characters, which must equal what the client sent to authorize.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(field("code_verifier").toLatin1(), QCryptographicHash::Sha256)
                .toBase64(kBase64Url));
        if (challenge != g.challenge || field("redirect_uri") != g.redirectUri ||
            field("client_id") != g.clientId) {
            return oauthError(QStringLiteral("invalid_grant"));
        }
        const QString refreshToken = randomToken();
        m_refreshTokens.insert(refreshToken, g.email);
        return tokensFor(g.email, refreshToken);
    }
    if (grantType == QLatin1String("refresh_token")) {
        const auto email = m_refreshTokens.constFind(field("refresh_token"));
        if (email == m_refreshTokens.cend()) {
            return oauthError(QStringLiteral("invalid_grant"));
        }
        // No refresh token is passed, so the answer omits one and the client goes on using the
        // token it has. The reference into m_refreshTokens stays valid because tokensFor only
        // inserts into m_accessTokens.
        return tokensFor(*email, {});
    }
    return oauthError(QStringLiteral("unsupported_grant_type"));
}

// Adds a new access token on each call without removing earlier ones, so several can be valid for
// one account. An empty refreshToken means the field is left out of the answer.
QHttpServerResponse FakeGoogle::tokensFor(const QString &email, const QString &refreshToken) {
    const QString accessToken = randomToken();
    m_accessTokens.insert(accessToken, email);
    QJsonObject body{{QStringLiteral("access_token"), accessToken},
                     {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                     {QStringLiteral("expires_in"), kAccessLifetimeSeconds},
                     {QStringLiteral("id_token"), m_idTokens.issue(email)}};
    if (!refreshToken.isEmpty()) {
        body.insert(QStringLiteral("refresh_token"), refreshToken);
    }
    return QHttpServerResponse(body, Status::Ok);
}

std::optional<QString> FakeGoogle::bearer(const QHttpServerRequest &request) const {
    const QByteArray header = request.value(QByteArrayLiteral("Authorization"));
    if (!header.startsWith("Bearer ")) {
        return std::nullopt;
    }
    // 7 is the length of "Bearer ", so only the token itself is looked up.
    const auto email = m_accessTokens.constFind(QString::fromLatin1(header.mid(7)));
    if (email == m_accessTokens.cend()) {
        return std::nullopt;
    }
    return *email;
}

// sub comes from the same function that fills the ID token's sub, so both name the same account
// id.
QHttpServerResponse FakeGoogle::userInfo(const QHttpServerRequest &request) {
    const auto email = bearer(request);
    if (!email) {
        return apiError(Status::Unauthorized, QStringLiteral("Invalid Credentials"));
    }
    return QHttpServerResponse(
        QJsonObject{{QStringLiteral("sub"), FakeGoogleTokens::subjectOf(*email)},
                    {QStringLiteral("email"), *email},
                    {QStringLiteral("name"), displayNameOf(*email)}},
        Status::Ok);
}

QHttpServerResponse FakeGoogle::events(const QHttpServerRequest &request) {
    const auto email = bearer(request);
    if (!email) {
        return apiError(Status::Unauthorized, QStringLiteral("Invalid Credentials"));
    }
    // Creates an empty account on first use. It must be a reference, since the insert below
    // changes nextId and events in place.
    Account &account = m_accounts[*email];
    if (request.method() == QHttpServerRequest::Method::Post) {
        // A body that is not a JSON object becomes an empty one and is refused for lacking start
        // and end.
        QJsonObject event = QJsonDocument::fromJson(request.body()).object();
        if (!event.value(QStringLiteral("start")).isObject() ||
            !event.value(QStringLiteral("end")).isObject()) {
            return apiError(Status::BadRequest, QStringLiteral("Missing start or end"));
        }
        // insert replaces any id or updated value the client sent. The ids run evt1, evt2 and so
        // on per account, and seeding does not restart the count.
        event.insert(QStringLiteral("id"), QStringLiteral("evt%1").arg(account.nextId++));
        event.insert(QStringLiteral("updated"),
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        account.events.append(event);
        return QHttpServerResponse(event, Status::Ok);
    }
    const QUrlQuery query(request.url());
    // A missing token reads as 0, the first page. Its meaning depends on the mode: an index into
    // pages when raw pages are seeded, an offset into the sorted list otherwise.
    const int pageToken = query.queryItemValue(QStringLiteral("pageToken")).toInt();
    QJsonObject page;
    // Raw pages go out as seeded, ignoring the time window and maxResults. An empty page omits
    // items altogether but still carries nextPageToken if more follow, so tests can exercise both
    // cases. With two pages, token 0 answers "1" as the next and token 1 answers none.
    if (account.pages) {
        const QJsonArray items = account.pages->at(pageToken).toArray();
        if (!items.isEmpty()) {
            page.insert(QStringLiteral("items"), items);
        }
        if (pageToken + 1 < account.pages->size()) {
            page.insert(QStringLiteral("nextPageToken"), QString::number(pageToken + 1));
        }
        return QHttpServerResponse(page, Status::Ok);
    }
    const QDateTime timeMin =
        QDateTime::fromString(query.queryItemValue(QStringLiteral("timeMin")), Qt::ISODateWithMs);
    const QDateTime timeMax =
        QDateTime::fromString(query.queryItemValue(QStringLiteral("timeMax")), Qt::ISODateWithMs);
    QList<QJsonObject> listed;
    for (const QJsonValue &value : std::as_const(account.events)) {
        const QJsonObject event = value.toObject();
        const QDateTime start = instantOf(event.value(QStringLiteral("start")).toObject());
        const QDateTime end = instantOf(event.value(QStringLiteral("end")).toObject());
        // An absent or unreadable bound is invalid and so sets no limit. Events touching the
        // window only at its edge are left out: with timeMin at 10:00, one from 9:00 to 10:00 is
        // skipped and one from 9:30 to 10:30 is listed.
        if ((!timeMin.isValid() || end > timeMin) && (!timeMax.isValid() || start < timeMax)) {
            listed.append(event);
        }
    }
    // The list is rebuilt and sorted for each request, so events with equal starts must keep their
    // stored order or an offset could point to a different event on the next page.
    std::stable_sort(listed.begin(), listed.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return instantOf(a.value(QStringLiteral("start")).toObject()) <
               instantOf(b.value(QStringLiteral("start")).toObject());
    });
    int pageSize = query.queryItemValue(QStringLiteral("maxResults")).toInt();
    if (pageSize <= 0) {
        pageSize = kDefaultPageSize;
    }
    QJsonArray items;
    for (qsizetype i = pageToken; i < listed.size() && items.size() < pageSize; ++i) {
        items.append(listed.at(i));
    }
    page.insert(QStringLiteral("items"), items);
    // With 5 events and maxResults 2, the tokens run "2" then "4"; at offset 4 the sum is 6, so
    // the last page carries none.
    if (pageToken + pageSize < listed.size()) {
        page.insert(QStringLiteral("nextPageToken"), QString::number(pageToken + pageSize));
    }
    return QHttpServerResponse(page, Status::Ok);
}

// Works on the stored events only; seeded raw pages are not changed by a delete.
QHttpServerResponse FakeGoogle::deleteEvent(const QString &id, const QHttpServerRequest &request) {
    const auto email = bearer(request);
    if (!email) {
        return apiError(Status::Unauthorized, QStringLiteral("Invalid Credentials"));
    }
    QJsonArray &events = m_accounts[*email].events;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events.at(i).toObject().value(QStringLiteral("id")).toString() == id) {
            // Returning straight after the removal keeps the loop from running on with shifted
            // indexes.
            events.removeAt(i);
            return QHttpServerResponse(Status::NoContent);
        }
    }
    return apiError(Status::NotFound, QStringLiteral("Not Found"));
}

// Needs no access token; the account is named in the body and created if new.
QHttpServerResponse FakeGoogle::seed(const QHttpServerRequest &request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    Account &account = m_accounts[body.value(QStringLiteral("email")).toString().toLower()];
    if (body.contains(QStringLiteral("pages"))) {
        account.pages = body.value(QStringLiteral("pages")).toArray();
    } else {
        // Without the reset, events would go on serving the old raw pages and the new events would
        // not be listed. Seeding pages, in contrast, leaves the stored events in place.
        account.pages.reset();
        account.events = body.value(QStringLiteral("events")).toArray();
    }
    return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}, Status::Ok);
}
