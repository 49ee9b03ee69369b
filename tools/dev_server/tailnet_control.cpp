/*
 * Hands out auth keys, admits nodes that present one, and resolves a tailnet address and port to a
 * local port. issueAuthKey files a random key under its subject, registerNode checks it and
 * appends a node to m_nodes, mapPort fills that node's port table and lookupPort reads it. That
 * one list also decides which addresses are taken. Nothing here locks, so calls must not overlap
 * between threads.
 */
#include "tailnet_control.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRandomGenerator>

namespace {

constexpr quint32 kTailnetPrefix = 0x7f640000;  // 127.100.0.0/16
constexpr quint32 kBlockMask = 0xffffff00;      // a /24 block of it

QString randomHex(int bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(b.begin(), b.end());
    return QString::fromLatin1(b.toHex());
}

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool isHostOf(quint32 block, const QString &text) {
    QHostAddress a;
    return a.setAddress(text) && a.protocol() == QHostAddress::IPv4Protocol &&
           (a.toIPv4Address() & kBlockMask) == block && (a.toIPv4Address() & 0xff) != 0 &&
           (a.toIPv4Address() & 0xff) != 0xff;
}

}  // namespace

// The upper bound is exclusive, so the third octet is 1 to 254; a draw of 7 gives 0x7f640700,
// 127.100.7.0.
TailnetControl::TailnetControl()
    : m_block(kTailnetPrefix | QRandomGenerator::system()->bounded(1u, 255u) << 8) {}

QString TailnetControl::block() const {
    return QHostAddress(m_block).toString() + QStringLiteral("/24");
}

QString TailnetControl::issueAuthKey(const QString &subject) {
    const QString key = QStringLiteral("tskey-auth-") + randomHex(24);
    m_authKeys.insert(key, subject);
    return key;
}

// The pointer aims into m_nodes and must not be kept across an append or a removal.
TailnetControl::Node *TailnetControl::byKey(const QString &nodeKey) {
    for (Node &n : m_nodes) {
        if (n.nodeKey == nodeKey) {
            return &n;
        }
    }
    return nullptr;
}

// Offline nodes count too, so a logout keeps the address reserved.
bool TailnetControl::addressTaken(const QString &address) const {
    for (const Node &n : m_nodes) {
        if (n.address == address) {
            return true;
        }
    }
    return false;
}

// Tries hosts 1 to 254 and skips those taken as preferred addresses. The counter never goes back;
// once it reaches 255 the result is empty.
QString TailnetControl::nextAddress() {
    while (m_nextHost < 0xff) {
        const QString a = QHostAddress(m_block | m_nextHost++).toString();
        if (!addressTaken(a)) {
            return a;
        }
    }
    return {};
}

TailnetControl::Registration TailnetControl::registerNode(const QString &nodeKey,
                                                          const QString &authKey,
                                                          const QString &hostname,
                                                          const QString &preferredAddress) {
    if (nodeKey.size() != 64) {
        return {{}, QStringLiteral("invalid node key")};
    }
    // Comes before the auth key check, so a node that logged out can return without a key.
    if (Node *known = byKey(nodeKey)) {
        if (!hostname.isEmpty()) {
            known->hostname = hostname;
        }
        known->online = true;
        known->lastSeen = nowText();
        return {known->address, {}};
    }
    const auto subject = m_authKeys.constFind(authKey);
    if (authKey.isEmpty() || subject == m_authKeys.cend()) {
        return {{}, QStringLiteral("invalid auth key")};
    }
    Node n;
    n.nodeId = QStringLiteral("n") + randomHex(8);
    n.nodeKey = nodeKey;
    n.subject = *subject;
    n.hostname = hostname;
    // nextAddress runs only when the preference is unusable, so an accepted preference does not
    // move the counter.
    n.address = isHostOf(m_block, preferredAddress) && !addressTaken(preferredAddress)
                    ? preferredAddress
                    : nextAddress();
    // Returning before the append leaves no node behind.
    if (n.address.isEmpty()) {
        return {{}, QStringLiteral("no free tailnet address")};
    }
    n.online = true;
    n.lastSeen = nowText();
    m_nodes.append(n);
    return {n.address, {}};
}

bool TailnetControl::logout(const QString &nodeKey) {
    Node *n = byKey(nodeKey);
    if (n == nullptr) {
        return false;
    }
    n->online = false;
    n->lastSeen = nowText();
    n->localPorts.clear();
    return true;
}

// Mapping the same port again replaces its target.
bool TailnetControl::mapPort(const QString &nodeKey, quint16 port, quint16 localPort) {
    Node *n = byKey(nodeKey);
    if (n == nullptr || !n->online) {
        return false;
    }
    n->localPorts.insert(port, localPort);
    return true;
}

std::optional<quint16> TailnetControl::lookupPort(const QString &address, quint16 port) const {
    for (const Node &n : m_nodes) {
        if (n.address == address && n.online && n.localPorts.contains(port)) {
            return n.localPorts.value(port);
        }
    }
    return std::nullopt;
}

QList<TailnetControl::Node> TailnetControl::nodesOf(const QString &subject) const {
    QList<Node> out;
    for (const Node &n : m_nodes) {
        if (n.subject == subject) {
            out.append(n);
        }
    }
    return out;
}

// Both values must match, so a node id under another subject deletes nothing.
bool TailnetControl::deleteNode(const QString &subject, const QString &nodeId) {
    return m_nodes.removeIf(
               [&](const Node &n) { return n.subject == subject && n.nodeId == nodeId; }) > 0;
}
