#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The tailnet control server's state, in memory: auth keys issued to accounts and the
// nodes registered with them. Every node gets a tailnet address in a /24 block of
// 127.100.0.0/16 that each server picks at random, so that servers running side by side
// on one machine hand out different addresses.
class TailnetControl {
public:
    TailnetControl();

    // "127.100.<n>.0/24".
    QString block() const;

    struct Node {
        QString nodeId;
        QString nodeKey;  // the node's secret identity, kept in its state directory
        QString subject;  // the account the node belongs to
        QString hostname;
        QString address;
        bool online = false;
        QString lastSeen;                    // UTC ISO-8601
        QHash<quint16, quint16> localPorts;  // tailnet port → 127.0.0.1 port (macOS nodes)
    };

    struct Registration {
        QString address;  // empty on failure
        QString error;
    };

    // A reusable key that registers nodes for `subject`.
    QString issueAuthKey(const QString &subject);

    // A known node key is taken back with its address; a new one needs a valid auth
    // key and gets `preferredAddress` when that is a free tailnet address.
    Registration registerNode(const QString &nodeKey, const QString &authKey,
                              const QString &hostname, const QString &preferredAddress);
    bool logout(const QString &nodeKey);
    bool mapPort(const QString &nodeKey, quint16 port, quint16 localPort);
    std::optional<quint16> lookupPort(const QString &address, quint16 port) const;

    QList<Node> nodesOf(const QString &subject) const;  // in registration order
    bool deleteNode(const QString &subject, const QString &nodeId);

private:
    Node *byKey(const QString &nodeKey);
    bool addressTaken(const QString &address) const;
    QString nextAddress();

    QHash<QString, QString> m_authKeys;  // key → subject
    QList<Node> m_nodes;
    quint32 m_block;  // the block's first address
    quint32 m_nextHost = 1;
};
