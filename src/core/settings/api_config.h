#pragma once

#include <QString>
#include <QUrl>

// Deployment settings: fixed for an installation, not changeable by the user, never
// in the source. Read from "tarno.conf" next to the executable, then from the user's
// configuration directory ("Tarno/tarno.conf"), each later source overriding the
// earlier; environment variables override both.
class ApiConfig {
public:
    static void load();
    // Loads from one file only, then applies the environment (tests).
    static void loadFrom(const QString &file);

    static QUrl registryUrl();        // TARNO_REGISTRY_URL       [registry] url
    static QString registryApiKey();  // TARNO_REGISTRY_API_KEY   [registry] apiKey
    static QUrl controlUrl();         // TARNO_CONTROL_URL        [tailnet] controlUrl
    static QString googleClientId();  // TARNO_GOOGLE_CLIENT_ID   [google] clientId
    // Sent with the authorization code when set; desktop clients' secret is no secret.
    static QString googleClientSecret();  // TARNO_GOOGLE_CLIENT_SECRET [google] clientSecret
    // Google's addresses; Google's own unless set (tests and the demo point them at the
    // development server).
    static QUrl googleAuthUrl();      // TARNO_GOOGLE_AUTH_URL     [google] authUrl
    static QUrl googleTokenUrl();     // TARNO_GOOGLE_TOKEN_URL    [google] tokenUrl
    static QUrl googleUserInfoUrl();  // TARNO_GOOGLE_USERINFO_URL [google] userInfoUrl
    // The Calendar API root, ending in "calendar/v3/".
    static QUrl googleCalendarUrl();  // TARNO_GOOGLE_CALENDAR_URL [google] calendarUrl
    static QUrl privacyPolicyUrl();   // TARNO_PRIVACY_URL        [legal] privacyUrl
    static QUrl termsOfServiceUrl();  // TARNO_TERMS_URL          [legal] termsUrl
    // The information page of the link-preview crawler named in its User-Agent.
    static QUrl crawlerInfoUrl();  // TARNO_CRAWLER_INFO_URL   [linkPreview] crawlerInfoUrl
};
