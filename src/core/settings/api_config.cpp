/*
 * Resolves a deployment setting each time its getter is called: the environment variable first,
 * then the value read from the files, then a built-in address where the entry has one. Loading
 * fills one process-wide table that the getters read without a lock, so it must not run beside
 * them. Before any load, only the environment and the built-in addresses answer.
 */
#include "core/settings/api_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Ties together the names one setting goes by; a null fallback means that an unset value comes
// back empty.
struct Entry {
    const char *settingsKey;
    const char *environment;
    const char *fallback = nullptr;
};

const Entry kRegistryUrl{"registry/url", "TARNO_REGISTRY_URL"};
const Entry kRegistryApiKey{"registry/apiKey", "TARNO_REGISTRY_API_KEY"};
const Entry kControlUrl{"tailnet/controlUrl", "TARNO_CONTROL_URL"};
const Entry kGoogleClientId{"google/clientId", "TARNO_GOOGLE_CLIENT_ID"};
const Entry kGoogleClientSecret{"google/clientSecret", "TARNO_GOOGLE_CLIENT_SECRET"};
const Entry kGoogleAuthUrl{"google/authUrl", "TARNO_GOOGLE_AUTH_URL",
                           "https://accounts.google.com/o/oauth2/v2/auth"};
const Entry kGoogleTokenUrl{"google/tokenUrl", "TARNO_GOOGLE_TOKEN_URL",
                            "https://oauth2.googleapis.com/token"};
const Entry kGoogleUserInfoUrl{"google/userInfoUrl", "TARNO_GOOGLE_USERINFO_URL",
                               "https://openidconnect.googleapis.com/v1/userinfo"};
const Entry kGoogleCalendarUrl{"google/calendarUrl", "TARNO_GOOGLE_CALENDAR_URL",
                               "https://www.googleapis.com/calendar/v3/"};
const Entry kPrivacyUrl{"legal/privacyUrl", "TARNO_PRIVACY_URL"};
const Entry kTermsUrl{"legal/termsUrl", "TARNO_TERMS_URL"};
const Entry kCrawlerInfoUrl{"linkPreview/crawlerInfoUrl", "TARNO_CRAWLER_INFO_URL"};

QHash<QString, QString> &values() {
    static QHash<QString, QString> v;
    return v;
}

// A missing file is no error and leaves the table as it was. A key present in the file replaces
// the earlier value even when it is empty, while an absent key leaves that value alone.
void readFile(const QString &path) {
    if (!QFile::exists(path)) {
        return;
    }
    QSettings file(path, QSettings::IniFormat);
    // A new Entry must be added to this list too, or its value in the files is never read.
    for (const Entry &e : {kRegistryUrl, kRegistryApiKey, kControlUrl, kGoogleClientId,
                           kGoogleClientSecret, kGoogleAuthUrl, kGoogleTokenUrl, kGoogleUserInfoUrl,
                           kGoogleCalendarUrl, kPrivacyUrl, kTermsUrl, kCrawlerInfoUrl}) {
        const QString key = QString::fromLatin1(e.settingsKey);
        if (file.contains(key)) {
            values().insert(key, file.value(key).toString());
        }
    }
}

QString value(const Entry &e) {
    // An empty variable counts as unset, so it cannot be used to blank out a value from a file.
    const QByteArray env = qgetenv(e.environment);
    if (!env.isEmpty()) {
        return QString::fromUtf8(env);
    }
    const QString stored = values().value(QString::fromLatin1(e.settingsKey));
    if (stored.isEmpty() && e.fallback != nullptr) {
        return QString::fromLatin1(e.fallback);
    }
    return stored;
}

// Strict parsing turns a malformed address into an invalid QUrl instead of repairing it; an unset
// one gives an empty QUrl.
QUrl urlValue(const Entry &e) {
    return QUrl(value(e), QUrl::StrictMode);
}

}  // namespace

void ApiConfig::load() {
    values().clear();
    // Qt knows the executable's directory only once an application object exists; without one,
    // this source is skipped.
    if (QCoreApplication::instance() != nullptr) {
        readFile(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarno.conf")));
    }
    const QString configDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Read last so that the user's file wins: if both files set registry/url, this insert replaces
    // the first.
    readFile(QDir(configDir).filePath(QStringLiteral("Tarno/tarno.conf")));
}

void ApiConfig::loadFrom(const QString &file) {
    values().clear();
    readFile(file);
}

QUrl ApiConfig::registryUrl() {
    return urlValue(kRegistryUrl);
}
QString ApiConfig::registryApiKey() {
    return value(kRegistryApiKey);
}
QUrl ApiConfig::controlUrl() {
    return urlValue(kControlUrl);
}
QString ApiConfig::googleClientId() {
    return value(kGoogleClientId);
}
QString ApiConfig::googleClientSecret() {
    return value(kGoogleClientSecret);
}
QUrl ApiConfig::googleAuthUrl() {
    return urlValue(kGoogleAuthUrl);
}
QUrl ApiConfig::googleTokenUrl() {
    return urlValue(kGoogleTokenUrl);
}
QUrl ApiConfig::googleUserInfoUrl() {
    return urlValue(kGoogleUserInfoUrl);
}
QUrl ApiConfig::googleCalendarUrl() {
    return urlValue(kGoogleCalendarUrl);
}
QUrl ApiConfig::privacyPolicyUrl() {
    return urlValue(kPrivacyUrl);
}
QUrl ApiConfig::termsOfServiceUrl() {
    return urlValue(kTermsUrl);
}
QUrl ApiConfig::crawlerInfoUrl() {
    return urlValue(kCrawlerInfoUrl);
}
