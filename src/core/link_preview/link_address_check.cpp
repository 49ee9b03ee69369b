/*
 * Screens URLs by scheme and host and passes literal IP addresses on to range checks by family; no
 * name is looked up here, so resolved addresses need their own isRefusedAddress call.
 */
#include "core/link_preview/link_address_check.h"

#include <QHostAddress>
#include <QStringList>

namespace {

// QUrl has already normalised the short and numeric IPv4 spellings ("127.1",
// "2130706433", "0x7f.0.0.1") to dotted quads.
bool isRefusedIpv4(quint32 address) {
    const quint32 a = address >> 24;
    const quint32 b = (address >> 16) & 0xFF;
    return a == 0 || a == 10 || (a == 100 && b >= 64 && b <= 127) || a == 127 ||
           (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

bool isRefusedIpv6(const QHostAddress &address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        return isRefusedIpv4(v4);
    }
    return address.isNull() || address == QHostAddress(QHostAddress::AnyIPv6) ||
           address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() ||
           address.isUniqueLocalUnicast();
}

}  // namespace

bool LinkAddressCheck::isSafeUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host.isEmpty() || host == QLatin1String("localhost") ||
        host == QLatin1String("localhost.")) {
        return false;
    }
    QHostAddress address;
    // A failed parse means the host is taken as a name, which passes; only a parsed address is
    // range-checked.
    return !address.setAddress(host) || !isRefusedAddress(address);
}

bool LinkAddressCheck::isRefusedAddress(const QHostAddress &address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return isRefusedIpv4(address.toIPv4Address());
    }
    return isRefusedIpv6(address);
}
