/*
 * Turns lines from standard input into actions on the live widgets and prints the results. The
 * notifier calls readInput() when bytes arrive; it gathers them in m_pending and hands each
 * complete line to run(). Widgets are looked up afresh for each command, so no pointer to one is
 * kept between commands.
 */
#include "test_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

namespace {

// A line break inside a label would split one answer into two, so it becomes a space. The flush
// matters because stdout is block-buffered when it is a pipe, and the test would wait for text
// still in the buffer.
void answer(const QString &line) {
    QString oneLine = line;
    oneLine.replace(u'\n', u' ');
    std::fputs(qPrintable(oneLine + u'\n'), stdout);
    std::fflush(stdout);
}

template <typename T>
QList<T *> visibleWidgets() {
    QList<T *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        // findChildren() returns descendants only, so the window itself is tested separately.
        if (auto *self = qobject_cast<T *>(top)) {
            found.append(self);
        }
        for (T *child : top->findChildren<T *>()) {
            if (child->isVisible()) {
                found.append(child);
            }
        }
    }
    return found;
}

}  // namespace

TestControl::TestControl(QObject *parent)
    : QObject(parent), m_input(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_input, &QSocketNotifier::activated, this, &TestControl::readInput);
}

void TestControl::readInput() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        m_input->setEnabled(false);  // the test closed its end
        return;
    }
    // A read can end in the middle of a line: "cli" followed by "ck OK\n" still runs the single
    // command "click OK".
    m_pending.append(buffer, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // Trimming also removes the "\r" of a Windows line ending; blank lines get no answer.
        const QString command = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!command.isEmpty()) {
            run(command);
        }
    }
}

void TestControl::run(const QString &command) {
    if (command == u"texts") {
        for (QLabel *label : visibleWidgets<QLabel>()) {
            if (!label->text().isEmpty()) {
                answer(QStringLiteral("label: ") + label->text());
            }
        }
        for (QAbstractButton *button : visibleWidgets<QAbstractButton>()) {
            if (!button->text().isEmpty()) {
                answer((button->isEnabled() ? QStringLiteral("button: ")
                                            : QStringLiteral("button (disabled): ")) +
                       button->text());
            }
        }
        answer(QStringLiteral("end"));
        return;
    }
    static const QString kClick = QStringLiteral("click ");
    if (command.startsWith(kClick)) {
        // The label must match in full, including case and any "&" that marks a shortcut.
        const QString text = command.mid(kClick.size());
        for (QAbstractButton *button : visibleWidgets<QAbstractButton>()) {
            if (button->text() == text && button->isEnabled()) {
                // click() runs directly connected slots before it returns, so "ok" follows their
                // work. They may have deleted widgets in the list, and returning here keeps the
                // loop from touching those.
                button->click();
                answer(QStringLiteral("ok"));
                return;
            }
        }
        answer(QStringLiteral("error: no visible, enabled button ") + text);
        return;
    }
    answer(QStringLiteral("error: unknown command ") + command);
}
