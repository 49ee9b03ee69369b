#include "screenshot.h"

#include "ui/calendar/calendar_widget.h"
#include "ui/home/home_screen.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for images that cards decode off the user-interface thread.
constexpr int kSettleMs = 800;
}  // namespace

void Screenshot::takeWhenDrawn(QMainWindow *window, const QString &path, View view) {
    auto *home = qobject_cast<HomeScreen *>(window->centralWidget());
    if (home && view.timelinePage) {
        home->setCurrentPage(1);
    }
    auto *calendar = home ? home->findChild<CalendarWidget *>() : nullptr;
    if (calendar && view.monthCalendar && calendar->format() != CalendarWidget::Format::month) {
        calendar->toggleFormat();
    }
    if (home && !view.searchQuery.isEmpty()) {
        Q_EMIT home->searchRequested(view.searchQuery);
    }
    QTimer::singleShot(kSettleMs, window, [window, path] {
        const bool saved = window->grab().save(path, "PNG");
        if (!saved) {
            std::fprintf(stderr, "tarno: cannot write screenshot %s\n", qPrintable(path));
        }
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

QSize Screenshot::parseSize(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto m = form.match(text);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}
