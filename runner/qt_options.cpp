/*
 * Filters a command line by two fixed name lists, dropping Qt's options along with their values
 * and keeping everything else in its order, so that a parser which does not know them can read the
 * rest.
 */
#include "qt_options.h"

namespace {

// Qt 6's QGuiApplication and QApplication options, and those of its X11 platform plug-in.
const QStringList &withValue() {
    static const QStringList names{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("title"),           QStringLiteral("name"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"),   QStringLiteral("visual")};
    return names;
}

const QStringList &withoutValue() {
    static const QStringList names{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                   QStringLiteral("sync"),    QStringLiteral("testability")};
    return names;
}

}  // namespace

QStringList QtOptions::removedFrom(const QStringList &arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program name and plain words stay. After "--" the rest is copied unexamined, since
        // nothing there is an option.
        if (i == 0 || !argument.startsWith(u'-') || argument == u"--") {
            kept.append(argument);
            if (argument == u"--") {
                kept.append(arguments.mid(i + 1));
                break;
            }
            continue;
        }
        // For "--style=fusion" the body is "style=fusion" and the name "style"; "-style" gives the
        // same name.
        const QString body = argument.mid(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = body.indexOf(u'=');
        const QString name = equals < 0 ? body : body.left(equals);
        if (withValue().contains(name)) {
            // With "-style fusion" both arguments go. If "-style" comes last, the index passes the
            // end and the loop stops.
            if (equals < 0) {
                ++i;  // the value is the next argument
            }
        } else if (!withoutValue().contains(name) || equals >= 0) {
            // A switch written with a value, such as "-reverse=1", is kept for the caller's parser
            // to judge.
            kept.append(argument);
        }
    }
    return kept;
}

QString QtOptions::summary() {
    return QStringLiteral("Qt's own options (-platform, -style, -reverse, ...) are accepted too.");
}
