#include "screenshot.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
// Long enough for images that cards decode off the user-interface thread.
constexpr int kSettleMs = 800;
}  // namespace

void Screenshot::takeWhenDrawn(QWidget *window, const QString &path) {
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
