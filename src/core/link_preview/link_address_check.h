#pragma once

#include <QHostAddress>
#include <QUrl>

// Which web addresses link previews may fetch: http(s) only, and never this machine,
// a private network or the tailnet, so that a memo's link cannot make the app probe them.
class LinkAddressCheck {
public:
    // Refused: other schemes; an empty host; "localhost" (with or without a final
    // dot); hosts that are refused addresses (isRefusedAddress). Other names pass here
    // and are judged by the addresses they resolve to.
    static bool isSafeUrl(const QUrl &url);

    // IPv4 in 0/8, 10/8, 100.64/10 (shared address space, where tailnet peers live),
    // 127/8, 169.254/16, 172.16/12 and 192.168/16; IPv6 that is unspecified, loopback,
    // link-local, site-local or unique local, or IPv4-mapped in a refused IPv4 range.
    static bool isRefusedAddress(const QHostAddress &address);
};
