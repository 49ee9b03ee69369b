#pragma once

#include <QUrl>

// Which web addresses link previews may fetch: http(s) only, and never this machine
// or a private network, so that a memo's link cannot make the app probe them.
class LinkAddressCheck {
public:
    // Refused: other schemes; an empty host; "localhost" (with or without a final
    // dot); IPv4 hosts in 0/8, 10/8, 127/8, 169.254/16, 172.16/12 and 192.168/16;
    // IPv6 hosts that are unspecified, loopback, link-local, site-local or unique
    // local, and IPv4-mapped IPv6 hosts in a refused IPv4 range. Other names pass.
    static bool isSafeUrl(const QUrl &url);
};
