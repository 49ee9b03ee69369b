#pragma once

#include "core/link_preview/link_preview_service.h"
#include "support/local_http_server.h"

// Lets the tests' loopback servers past the address check; the App library has no
// definition of this class, so nothing else can.
class LinkPreviewServiceTestAccess {
public:
    static void allow(const LocalHttpServer &server) { allow(QStringLiteral("127.0.0.1"), server); }
    // A name for the server; it may resolve to ::1 as well, which is let through so
    // that the fetch can go to 127.0.0.1.
    static void allowName(const QString &name, const LocalHttpServer &server) {
        allow(server);
        allow(name, server);
        allow(QStringLiteral("::1"), server);
    }
    static void clear() { LinkPreviewService::testOrigins().clear(); }

private:
    static void allow(const QString &host, const LocalHttpServer &server) {
        LinkPreviewService::testOrigins().insert(host + QLatin1Char(':') +
                                                 QString::number(server.port()));
    }
};
