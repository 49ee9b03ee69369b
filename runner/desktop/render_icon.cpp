// Renders the application icon's SVG into the PNG sizes of the hicolor icon theme:
// render_icon SOURCE.svg OUTPUT_DIR NAME SIZE... writes OUTPUT_DIR/SIZExSIZE/apps/NAME.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[]) {
    // Must come before the application object, which picks its platform plugin when constructed.
    // With "offscreen" the tool runs without a display, as on a build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program name counts as the first argument, so 5 means three fixed arguments and at least
    // one size.
    if (arguments.size() < 5) {
        std::fputs("usage: render_icon SOURCE.svg OUTPUT_DIR NAME SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (const QString &sizeText : arguments.mid(4)) {
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        const QString file = dir + u'/' + arguments.at(3) + QStringLiteral(".png");
        // Text that is not a number becomes size 0 and is refused here. The first failure stops
        // the run; PNGs already written stay.
        if (size <= 0 || !QDir().mkpath(dir) || !image.save(file)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
