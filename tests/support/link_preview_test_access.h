#pragma once

#include "core/link_preview/link_preview_service.h"
#include "support/local_http_server.h"

// Lets the tests' loopback servers past a service's address check; the App library has
// no definition of this class, so nothing else can.
class LinkPreviewServiceTestAccess {
public:
    static void allow(LinkPreviewService &service, const LocalHttpServer &server) {
        allow(service, QStringLiteral("127.0.0.1"), server);
    }
    // A name for the server; it may resolve to ::1 as well, which is let through so
    // that the fetch can go to 127.0.0.1.
    static void allowName(LinkPreviewService &service, const QString &name,
                          const LocalHttpServer &server) {
        allow(service, server);
        allow(service, name, server);
        allow(service, QStringLiteral("::1"), server);
    }

private:
    static void allow(LinkPreviewService &service, const QString &host,
                      const LocalHttpServer &server) {
        service.m_testOrigins.insert(host + QLatin1Char(':') + QString::number(server.port()));
    }
};
