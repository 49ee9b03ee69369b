/*
 * Checks that pictures, line icons and secured chips suit the pixel ratio of the screen they are
 * on. The main function describes two offscreen screens, the second at twice the ratio, before the
 * application starts. The picture tests build a widget on the first screen, move its window to the
 * second and count the pixels that break a one-pixel checkerboard, which any scaling would blur.
 * The other tests call the decoder directly, compare icons drawn at several ratios, and compare a
 * label's logical size with a chip rendered at ratio two.
 */
#include "support/memo_view_fixture.h"

#include "ui/common/line_icon_label.h"
#include "ui/common/line_icons.h"
#include "ui/composer/attachment_tile.h"
#include "ui/media/image_loader.h"
#include "ui/memo_list/image_tile.h"
#include "ui/memo_list/link_card_image.h"
#include "ui/memo_list/link_label.h"
#include "ui/memo_list/memo_card_content.h"
#include "ui/memo_list/secured_chip.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace {

// Two side-by-side screens under the offscreen platform, the second at twice the ratio.
constexpr QSize kScreen(1000, 800);

// One pixel black, the next white, in both directions: any smoothing turns it grey.
QImage checkerboard(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The RGB32 format stores each pixel in four bytes, so a scan line can be written as an
        // array of QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return image;
}

// PNG is lossless, so the pattern comes through encoding and decoding unchanged. A lossy format
// would add greys of its own.
QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How many device pixels of `area` (logical, in `shot`) break the checkerboard.
int blurredPixels(const QPixmap &shot, const QRect &area) {
    const qreal ratio = shot.devicePixelRatio();
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    // Scales the logical area to device pixels. At ratio 2 an area of 100 by 100 at (10, 10)
    // becomes 200 by 200 at (20, 20).
    const QRect device(area.topLeft() * ratio, area.size() * ratio);
    // The first pixel decides which colour the pattern starts with, so a picture cropped at an odd
    // offset still counts as sharp.
    const int phase = qGray(image.pixel(device.topLeft())) > 127 ? 1 : 0;
    int wrong = 0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            const bool white = (x - device.left() + y - device.top() + phase) % 2 == 1;
            // Small rounding differences are allowed: white may drop to 224 and black may rise to
            // 32. A smoothed checkerboard lies near 128 and fails on every pixel.
            wrong += white ? grey < 224 : grey > 32;
        }
    }
    return wrong;
}

void showOn(QWidget &window, int screen) {
    // Forty pixels inside the screen's corner, so that the window clearly belongs to that screen.
    window.move(QGuiApplication::screens().at(screen)->geometry().topLeft() + QPoint(40, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The native window exists only once the widget has been shown, and its screen may change a
    // little later, so this comes last and is polled.
    QTRY_COMPARE(window.windowHandle()->screen(), QGuiApplication::screens().at(screen));
}

using Build = std::function<QWidget *(const QString &directory, QWidget *host)>;

}  // namespace

Q_DECLARE_METATYPE(Build)

class HighDpiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test skips all the other tests. They would mean nothing without the two
    // screens that main sets up.
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::screens().at(0)->devicePixelRatio(), 1.0);
        QCOMPARE(QGuiApplication::screens().at(1)->devicePixelRatio(), 2.0);
    }

    // Each widget is built and drawn on the 1× screen, then moved to the 2× screen, where
    // a one-pixel checkerboard, decoded from a picture of exactly the device size, must
    // come out pixel for pixel.
    void pictures_sharpAfterMovingToRatioTwo_data() {
        // Each source picture has exactly twice the logical size of its widget, for example 240
        // pixels for a tile of 120, so at ratio 2 one picture pixel falls on one device pixel. The
        // checked areas keep ten pixels or more away from the edges.
        QTest::addColumn<Build>("build");
        QTest::addColumn<QRect>("area");  // where only the picture shows, rounded corners aside
        QTest::newRow("card image tile")
            << Build([](const QString &dir, QWidget *host) -> QWidget * {
                   const QString path = dir + QStringLiteral("/tile.png");
                   checkerboard(QSize(240, 240)).save(path);
                   return new ImageTile(path, QSize(120, 120), false, host);
               })
            << QRect(10, 10, 100, 100);
        QTest::newRow("link preview picture") << Build([](const QString &,
                                                          QWidget *host) -> QWidget * {
            auto *image =
                new LinkCardImage(QStringLiteral("https://example.com/preview.png"),
                                  png(checkerboard(QSize(600, 2 * LinkCardImage::kHeight))), host);
            image->setFixedWidth(300);
            return image;
        }) << QRect(10, 10, 280, LinkCardImage::kHeight - 20);
        QTest::newRow("composer attachment tile")
            << Build([](const QString &dir, QWidget *host) -> QWidget * {
                   const QString path = dir + QStringLiteral("/attachment.png");
                   checkerboard(QSize(AttachmentTile::kSize, AttachmentTile::kSize) * 2).save(path);
                   return new AttachmentTile(AttachmentTile::Kind::image, path,
                                             QStringLiteral("attachment.png"), false, host);
               })
            << QRect(10, 30, AttachmentTile::kSize - 20, AttachmentTile::kSize - 40);  // below ✕
    }
    void pictures_sharpAfterMovingToRatioTwo() {
        QFETCH(Build, build);
        QFETCH(QRect, area);
        // Declared before the window so that it is destroyed after it, once the widgets inside are
        // gone.
        MemoViewFixture fixture;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QWidget *widget = build(fixture.dir.path(), &window);
        column->addWidget(widget);
        showOn(window, 0);
        // The picture arrives decoded off the interface thread; at 1× the checkerboard
        // can only be drawn as its average grey.
        QTRY_VERIFY(std::abs(qGray(widget->grab().toImage().pixel(area.center())) - 128) < 24);

        // The same widget is moved and not built again, so it has to notice the new ratio and
        // fetch a larger picture itself. The result is polled because that picture arrives later.
        showOn(window, 1);
        QTRY_COMPARE(widget->grab().devicePixelRatio(), 2.0);
        QTRY_COMPARE(blurredPixels(widget->grab(), area), 0);
    }

    // Pictures are decoded to the device pixels they are drawn at, and never beyond
    // their own size: a small one is stretched where it is drawn.
    void imageLoader_decodesToTheBoxNeverBeyondThePicture_data() {
        // A box with both sides is filled and cropped: 100 by 50 for a square box gives the
        // largest square inside it, 50 by 50, not 400. A height of 0 leaves the height free, so
        // 1600 by 900 at width 800 becomes 800 by 450.
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("cover, larger picture")
            << QSize(1600, 900) << QSize(240, 240) << QSize(240, 240);
        QTest::newRow("cover, smaller picture cropped, not enlarged")
            << QSize(100, 50) << QSize(400, 400) << QSize(50, 50);
        QTest::newRow("width only, larger picture")
            << QSize(1600, 900) << QSize(800, 0) << QSize(800, 450);
        QTest::newRow("width only, smaller picture")
            << QSize(100, 50) << QSize(800, 0) << QSize(100, 50);
    }
    void imageLoader_decodesToTheBoxNeverBeyondThePicture() {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(QSize, decoded);
        // The decoder is called directly with the picture's bytes, so the result is ready on
        // return and needs no polling.
        const QImage image = ImageLoader::decode({QStringLiteral("https://example.com/picture.png"),
                                                  box, false, png(checkerboard(source))});
        QCOMPARE(image.size(), decoded);
    }

    // Line icons are vectors: any ratio, and a label's icon follows its window's screen.
    void lineIcons_drawnAtTheScreenRatio() {
        const QColor ink(Qt::black);
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            const QImage drawn = LineIcons::icon(LineIcons::Kind::event, 24, ink)
                                     .pixmap(QSize(24, 24), ratio)
                                     .toImage();
            const QImage expected =
                LineIcons::pixmap(LineIcons::Kind::event, 24, ink, ratio).toImage();
            QCOMPARE(drawn.size(), expected.size());
            // Images in different pixel formats do not compare as equal, so both sides are
            // converted to one format first.
            QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32),
                     expected.convertToFormat(QImage::Format_ARGB32));
        }

        // One in a palette colour follows a change of theme.
        LineIconLabel themed(LineIcons::Kind::link, 14, QPalette::WindowText);
        // The label was made with a palette role and not a fixed colour, so changing that role
        // must redraw the icon in red.
        QPalette red = themed.palette();
        red.setColor(QPalette::WindowText, Qt::red);
        themed.setPalette(red);
        QCOMPARE(themed.pixmap().toImage(),
                 LineIcons::pixmap(LineIcons::Kind::link, 14, Qt::red, themed.devicePixelRatioF())
                     .toImage());

        MemoViewFixture fixture;
        Memo memo =
            MemoViewFixture::memoAt(QDate(2026, 3, 14), QTime(9, 0), QStringLiteral("Stand-up"));
        // The event id, end time and location make the card show an event, which gives the test
        // icons to follow.
        memo.calendarEventId = QStringLiteral("event");
        memo.eventEndTime = DateTime::fromLocal(QDate(2026, 3, 14), QTime(9, 30));
        memo.eventLocation = QStringLiteral("Room 4B");
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        showOn(window, 0);
        auto *card = new MemoCardContent(memo, fixture.commands, fixture.security, fixture.platform,
                                         &window);
        column->addWidget(card);
        QList<QLabel *> icons;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            // Labels that show only text have a null pixmap and are left out.
            if (!label->pixmap().isNull()) {
                icons.append(label);
            }
        }
        // Without this check the loop at the end would pass even if the card had no icons at all.
        QVERIFY(!icons.isEmpty());
        QCOMPARE(icons.first()->pixmap().devicePixelRatio(), 1.0);
        // The labels were collected on the first screen, so these same objects have to replace
        // their pixmaps after the move.
        showOn(window, 1);
        for (QLabel *label : icons) {
            QTRY_COMPARE(label->pixmap().devicePixelRatio(), 2.0);
        }
    }

    // A secured chip is made at the device ratio but laid out at its logical size.
    void securedChip_laidOutAtLogicalSize() {
        MemoViewFixture fixture;
        Memo memo = MemoViewFixture::memoAt(QDate(2026, 3, 14), QTime(9, 0),
                                            QStringLiteral("PIN {{SECURED:0}}"));
        memo.encryptedSegments = {QString(40, QLatin1Char('x'))};
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        showOn(window, 1);
        auto *card = new MemoCardContent(memo, fixture.commands, fixture.security, fixture.platform,
                                         &window);
        column->addWidget(card);
        auto *label = card->findChild<LinkLabel *>(QStringLiteral("securedText"));
        QVERIFY(label);
        const QImage chip = SecuredChip::render(SecuredChip::placeholder(memo.encryptedSegments, 0),
                                                label->font(), Qt::gray, Qt::black, 2.0);
        // A QImage reports its height in device pixels, twice the logical height here, while the
        // size hint is logical. A label that took the chip's raw pixel height for its layout would
        // be at least as tall as the chip and fail.
        QVERIFY(label->sizeHint().height() < chip.height());
    }
};

// Written out instead of using QTEST_MAIN because the platform and the scale factors have to be in
// the environment before QApplication is constructed and reads them.
int main(int argc, char **argv) {
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/screens-XXXXXX.json"));
    if (!config.open()) {
        return 1;
    }
    // Each placeholder is replaced wherever it occurs. The width of 1000 therefore also becomes
    // the x position of the second screen, which puts the two side by side without a gap.
    config.write(QStringLiteral(R"({"screens": [
        {"name": "one", "x": 0, "y": 0, "width": %1, "height": %2},
        {"name": "two", "x": %1, "y": 0, "width": %1, "height": %2}]})")
                     .arg(kScreen.width())
                     .arg(kScreen.height())
                     .toUtf8());
    // The platform plugin opens the file by its name, so the text must have left the write buffer
    // by then. The file object stays alive until the tests end, since its destructor removes the
    // file.
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    // The names must match those in the screen description above, as the factors are assigned by
    // name.
    qputenv("QT_SCREEN_SCALE_FACTORS", "one=1;two=2");
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "high_dpi_test.moc"
