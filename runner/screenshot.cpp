/*
 * Brings the window into the requested state, waits for it to settle, then saves a picture and
 * ends the event loop. The screens are driven through their own signals and methods, and a step
 * whose widget is absent is skipped. The exit code tells the caller whether the file was written.
 */
#include "screenshot.h"

#include "ui/calendar/calendar_widget.h"
#include "ui/home/home_screen.h"
#include "ui/settings/options_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for images that cards decode off the user-interface thread.
constexpr int kSettleMs = 800;
constexpr double kLogicalDpi = 96;
constexpr double kMetersPerInch = 0.0254;
}  // namespace

void Screenshot::takeWhenDrawn(QMainWindow *window, const QString &path, View view) {
    auto *home = qobject_cast<HomeScreen *>(window->centralWidget());
    if (home && view.timelinePage) {
        home->setCurrentPage(1);
    }
    auto *calendar = home ? home->findChild<CalendarWidget *>() : nullptr;
    // The format is only toggled, so a calendar already showing the month must be left alone.
    if (calendar && view.monthCalendar && calendar->format() != CalendarWidget::Format::month) {
        calendar->toggleFormat();
    }
    if (home && !view.searchQuery.isEmpty()) {
        Q_EMIT home->searchRequested(view.searchQuery);
    }
    if (home && view.open && view.openInSidePanel) {
        home->showInSidePanel(*view.open);
    } else if (home && view.open) {
        home->openFullWindow(*view.open);
    }
    if (calendar && view.settingsSection) {
        Q_EMIT calendar->settingsRequested();
        // The central widget is fetched again, because the request just emitted may have replaced
        // it.
        if (auto *settings = qobject_cast<OptionsScreen *>(window->centralWidget())) {
            settings->selectSection(*view.settingsSection);
            QWidget *panel = settings->panel(*view.settingsSection);
            // The name is tested too, because a search with an empty name could still find a
            // button.
            if (auto *button = panel->findChild<QAbstractButton *>(view.settingsButton);
                button && !view.settingsButton.isEmpty()) {
                // Once the screen is laid out, so the dialog centres over it.
                QTimer::singleShot(0, button, &QAbstractButton::click);
            }
        }
    }
    // With the window as context, the timer is dropped if the window goes first. The delay also
    // lets the click queued above open its dialog.
    QTimer::singleShot(kSettleMs, window, [window, path] {
        // Dialogs are windows of their own: they are drawn over the window where they sit.
        QPixmap picture = window->grab();
        {
            // The inner scope ends the painter before the picture is converted.
            QPainter painter(&picture);
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog *>(top) && top->isVisible() && top->window() != window &&
                    top->parentWidget() && top->parentWidget()->window() == window) {
                    // Both positions are on the screen, so their difference is the dialog's place
                    // within the window.
                    painter.drawPixmap(top->geometry().topLeft() - window->geometry().topLeft(),
                                       top->grab());
                }
            }
        }
        // Marked with its density, so that viewers which read it show a 2× picture at the
        // window's logical size.
        QImage image = picture.toImage();
        // At ratio 1, 96 / 0.0254 rounds to 3780 dots per meter; at ratio 2 it is 7559.
        const int dotsPerMeter = qRound(kLogicalDpi / kMetersPerInch * image.devicePixelRatio());
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        const bool saved = image.save(path, "PNG");
        if (!saved) {
            std::fprintf(stderr, "tarno: cannot write screenshot %s\n", qPrintable(path));
        }
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// Takes two to five digits on each side: "800x600" gives 800 by 600, while "5x900" gives an
// invalid size for the caller to test.
QSize Screenshot::parseSize(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto m = form.match(text);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}
