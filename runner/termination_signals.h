#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT, as sent at logout or by Ctrl+C in a terminal, turned into a
// signal on the event loop, so the program ends through its normal quit path.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers: from then on a signal is remembered, and delivered once an
    // object of this class exists and the event loop runs.
    static bool install();

    explicit TerminationSignals(QObject *parent = nullptr);

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *m_notifier;
};
