#pragma once

#include <QObject>

// The number of completed exchanges, incoming or outgoing, as a change-notifying value;
// views reload their memos when it changes. Lives on the user-interface thread.
class SyncCompletionCounter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(int value);
    // Counts one more completed exchange: emits changed(), then incomingCompleted() when
    // a peer started the exchange.
    void addCompleted(bool incoming);

Q_SIGNALS:
    void changed();
    // An exchange a peer started has completed and its changes are applied.
    void incomingCompleted();

private:
    int m_value = 0;
};
