#pragma once

#include <QStringList>

// The command-line options QApplication reads itself (-platform, -style, -reverse, ...),
// in Qt's single- or double-dash forms. Tarno parses its own options before the
// application object exists, so that --help and --version work without a display; these
// are taken out of that parse and left in argv for QApplication.
class QtOptions {
public:
    static QStringList removedFrom(const QStringList &arguments);
    // One line for --help.
    static QString summary();
};
