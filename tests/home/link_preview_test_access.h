#pragma once

#include "local_http_server.h"
#include "services/link_preview_service.h"

// Lets the tests' loopback servers past the address check; the App library has no
// definition of this class, so nothing else can.
class LinkPreviewServiceTestAccess {
public:
    static void allow(const LocalHttpServer &server) {
        LinkPreviewService::testOrigins().insert(QStringLiteral("127.0.0.1:") +
                                                 QString::number(server.port()));
    }
    static void clear() { LinkPreviewService::testOrigins().clear(); }
};
