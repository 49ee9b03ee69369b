#pragma once

#include <QList>
#include <QObject>

struct PeerDevice;

// The stored peer list as last published, as a change-notifying value; lives on the
// user-interface thread.
class PeerDevicesNotifier : public QObject {
    Q_OBJECT
public:
    explicit PeerDevicesNotifier(QObject *parent = nullptr);
    ~PeerDevicesNotifier() override;

    const QList<PeerDevice> &value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(const QList<PeerDevice> &value);

Q_SIGNALS:
    void changed();

private:
    QList<PeerDevice> m_value;
};
