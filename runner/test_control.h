#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Lets a test drive the running program: reads commands from standard input, one a line,
// and answers on standard output.
//   click <text>   presses the visible, enabled button labelled <text>; answers "ok" or
//                  "error: " and the reason
//   texts          one line per visible label ("label: ...") and button ("button: ...",
//                  "button (disabled): ...") of every window, then "end"
// The program reads no input otherwise; the option that enables this warns on stderr.
class TestControl : public QObject {
    Q_OBJECT

public:
    explicit TestControl(QObject *parent = nullptr);

private:
    void readInput();
    void run(const QString &command);

    QSocketNotifier *m_input;
    QByteArray m_pending;  // input read past the last full line
};
