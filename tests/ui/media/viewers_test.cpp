/*
 * Exercises the full-size viewers for images, video, PDF and text, together with the download
 * dialogs and the naming rule sheet. Tests drive real widgets with synthetic mouse and key events,
 * then check signals, visible text, stored settings or files on disk. Dialogs open as windows of
 * their own, so they are found by object name across the application's top-level widgets, and
 * cleanup closes any left over. Results that arrive later are awaited with spies or QTRY macros,
 * while checks that nothing happened read the state directly or after one round of event
 * processing.
 */
#include "support/memo_view_fixture.h"

#include "core/media/media_service.h"
#include "core/media/media_services.h"
#include "core/settings/app_settings.h"
#include "support/fake_directories.h"
#include "support/media_fixtures.h"
#include "ui/media/download_flow.h"
#include "ui/media/download_name_dialog.h"
#include "ui/media/flick_to_dismiss.h"
#include "ui/media/image_viewer_screen.h"
#include "ui/media/naming_rule_sheet.h"
#include "ui/media/pdf_password_dialog.h"
#include "ui/media/pdf_viewer_screen.h"
#include "ui/media/text_viewer_screen.h"
#include "ui/media/video_player_screen.h"
#include "ui/media/zoomable_image_view.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// A vertical drag on `target` from its centre: moves by each step in turn, then releases.
// Positions are fixed on the screen, as a real pointer's are while the content moves.
void drag(QWidget *target, const QList<int> &steps) {
    const QPoint start = target->mapToGlobal(target->rect().center());
    auto send = [target](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        // sendEvent delivers at once, so the target has handled one step, and may have moved,
        // before the next local position is worked out.
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Each step is an offset from the start, not from the previous step: {-50, -150} ends 150
    // above the start, not 200. The list must not be empty, because the release uses its last
    // entry.
    for (int dy : steps) {
        send(QEvent::MouseMove, start + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start + QPoint(0, steps.last()), Qt::LeftButton, Qt::NoButton);
}

// A file that cannot be opened reads as empty, the same as an empty one. Callers that need to tell
// them apart must also check that the file exists.
QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Matches either a top-level window itself or a descendant with that name. Hidden matches are
// passed over, so a dialog that was closed but not yet deleted is not returned. The result is null
// when nothing is visible yet, which lets callers poll with QTRY_VERIFY.
template <typename T>
T *topLevel(const QString &name) {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(w);
            found && found->objectName() == name && found->isVisible()) {
            return found;
        }
        if (auto *child = w->findChild<T *>(name); child && child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

class ViewersTest : public QObject {
    Q_OBJECT

private:
    // The services are built from the fixture's settings and the fake directories, so they must be
    // released before either. Declaring them last keeps that order on destruction too.
    std::unique_ptr<MemoViewFixture> m_fixture;
    std::unique_ptr<FakeDirectories> m_dirs;
    std::unique_ptr<MediaServices> m_media;

    // Writes real PNG files named 0_p.png, 1_p.png and so on, and returns their paths in that
    // order, so a viewer index matches the number in the name.
    QStringList images(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            const QString path = m_fixture->dir.filePath(QStringLiteral("%1_p.png").arg(i));
            image.save(path);
            paths.append(path);
        }
        return paths;
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<MemoViewFixture>();
        m_dirs = std::make_unique<FakeDirectories>();
        m_media = std::make_unique<MediaServices>(
            *m_dirs, m_fixture->dir.filePath(QStringLiteral("thumbnails")), m_fixture->settings);
    }
    void cleanup() {
        // topLevel searches the whole application, so a dialog left open by one test could be
        // found by the next.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w)) {
                w->close();
            }
        }
        m_media.reset();
        m_fixture.reset();
    }

    void imageViewer_flickUpClosesOnlyBeyondAHundredPoints_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<bool>("closes");
        // Too short to count as a drag: the offset must not change even once.
        QTest::newRow("8 up does nothing") << QList<int>{-4, -8} << false << false;
        // Far enough to start a drag but short of the hundred points that close the viewer, so the
        // offset has to return to zero.
        QTest::newRow("60 up snaps back") << QList<int>{-20, -60} << true << false;
        QTest::newRow("150 up closes") << QList<int>{-50, -150} << true << true;
        // The drag starts upwards and then passes below the start. It stays a drag, but ending at
        // +40 must not close the viewer.
        QTest::newRow("up then below the start snaps back") << QList<int>{-30, 40} << true << false;
        // A dismissing drag can only begin upwards, so even 150 points down leave the offset
        // untouched.
        QTest::newRow("down only does nothing") << QList<int>{60, 150} << false << false;
    }
    void imageViewer_flickUpClosesOnlyBeyondAHundredPoints() {
        QFETCH(QList<int>, steps);
        QFETCH(bool, dragged);
        QFETCH(bool, closes);
        ImageViewerScreen viewer(images(1), 0, m_media->downloads());
        viewer.resize(400, 600);
        viewer.show();
        QSignalSpy closed(&viewer, &ImageViewerScreen::closeRequested);
        QSignalSpy settled(viewer.flick(), &FlickToDismiss::settled);
        // Every offset is recorded, because the final offset alone cannot tell a drag that snapped
        // back from no drag at all.
        QList<qreal> offsets;
        connect(viewer.flick(), &FlickToDismiss::offsetChanged,
                [&](qreal offset) { offsets.append(offset); });
        drag(viewer.imageView(), steps);
        QCOMPARE(!offsets.isEmpty(), dragged);
        // Only the {-30, 40} row gets here. The second recorded offset must be the full 40, so the
        // content follows the pointer from where it was pressed, with no start threshold taken
        // off.
        if (steps.last() > 0 && dragged) {
            QCOMPARE(offsets.value(1), qreal(steps.last()));
        }
        // Closing and snapping back both finish after the release has returned, so the event loop
        // must run until the signal arrives. A row without a drag has nothing to wait for.
        if (closes) {
            QVERIFY(closed.wait(5000));
        } else if (dragged) {
            QVERIFY(settled.wait(5000));
            QCOMPARE(viewer.flick()->offset(), 0.0);
            QCOMPARE(closed.count(), 0);
        } else {
            QCOMPARE(viewer.flick()->offset(), 0.0);
            QCOMPARE(closed.count(), 0);
        }
    }

    void imageViewer_zoomedDragsPanAndNeverDismiss() {
        ImageViewerScreen viewer(images(1), 0, m_media->downloads());
        viewer.resize(400, 600);
        viewer.show();
        QTRY_VERIFY(viewer.imageView()->isVisible());
        // At scale 1 an upward drag of this length would close the viewer. Once zoomed, the same
        // drag has to move the picture instead.
        viewer.imageView()->setScale(3);
        QSignalSpy closed(&viewer, &ImageViewerScreen::closeRequested);
        drag(viewer.imageView(), {-50, -150, -200});
        QCOMPARE(viewer.flick()->offset(), 0.0);
        // Dragging up gives a negative vertical pan.
        QVERIFY(viewer.imageView()->pan().y() < 0);
        // Nothing left that could close the viewer later.
        QVERIFY(!viewer.flick()->isDismissing());
        QVERIFY(!viewer.flick()->isDragging());
        QCOMPARE(closed.count(), 0);
    }

    void imageViewer_counterAndPaging() {
        ImageViewerScreen single(images(1), 0, m_media->downloads());
        // One image needs no counter, so the text is empty rather than "1 / 1".
        QCOMPARE(single.counterText(), QString());
        ImageViewerScreen three(images(3), 1, m_media->downloads());
        three.show();
        // The index counts from zero and the counter from one, so index 1 of three reads 2 / 3.
        QCOMPARE(three.counterText(), QStringLiteral("2 / 3"));
        // Zoom in first, so that the check after paging proves the next image starts again at
        // scale 1.
        three.imageView()->setScale(2);
        QTest::keyClick(&three, Qt::Key_Right);
        QCOMPARE(three.counterText(), QStringLiteral("3 / 3"));
        QCOMPARE(three.imageView()->scale(), 1.0);
        // Already on the last image: the key must neither wrap round to the first nor run past the
        // end.
        QTest::keyClick(&three, Qt::Key_Right);
        QCOMPARE(three.currentIndex(), 2);
        QSignalSpy closed(&three, &ImageViewerScreen::closeRequested);
        QTest::keyClick(&three, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    void videoPlayer_unloadableFileKeepsPlaceholdersAndStillCloses() {
        QFile broken(m_fixture->dir.filePath(QStringLiteral("broken.mp4")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Two kilobytes of the letter x are not a video, so the player has a file to open but
        // nothing it can load.
        broken.write(QByteArray(2048, 'x'));
        broken.close();
        VideoPlayerScreen screen(broken.fileName(), m_media->downloads());
        screen.resize(400, 300);
        screen.show();
        // A media backend may report a bad file through the status or through the error, so either
        // one ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(screen.player()->mediaStatus() == QMediaPlayer::InvalidMedia ||
                                     screen.player()->error() != QMediaPlayer::NoError,
                                 30000);
        // With no known duration the label keeps its dashes instead of showing 00:00.
        QCOMPARE(screen.timeText(), QStringLiteral("--:-- / --:--"));
        QVERIFY(!screen.isInitialized());
        auto *close = screen.findChild<QToolButton *>(QStringLiteral("viewerClose"));
        QSignalSpy closed(&screen, &VideoPlayerScreen::closeRequested);
        // The click only asks to be closed; the screen itself stays alive, so the same button can
        // be used for the next check.
        close->click();
        QCOMPARE(closed.count(), 1);
        screen.setControlsVisible(false);
        QVERIFY(!close->isVisible());
    }

    void videoPlayer_playsAGeneratedClipToTheEndAndRestartsFromTheStart() {
        const QString clip =
            MediaFixtures::video(m_fixture->dir.path(), QStringLiteral("1_clip.mp4"), 2);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        VideoPlayerScreen screen(clip, m_media->downloads());
        screen.resize(400, 300);
        screen.show();
        QMediaPlayer *player = screen.player();
        // Waiting for an error as well as for success lets a machine without the codecs skip at
        // once instead of running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(screen.isInitialized() || player->error() != QMediaPlayer::NoError,
                                 30000);
        if (player->error() != QMediaPlayer::NoError) {
            QSKIP(qPrintable(QStringLiteral("GStreamer cannot play H.264/AAC here (install "
                                            "gstreamer1.0-libav): ") +
                             player->errorString()));
        }
        // Nothing has called play here: the screen starts playback by itself once the clip is
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 300, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::EndOfMedia, 30000);
        // At the end the position has to equal the duration, two seconds on both sides.
        QCOMPARE(screen.timeText(), QStringLiteral("00:02 / 00:02"));
        // At the end of the clip this must restart it. A position below 1500 ms in a clip of about
        // 2000 ms shows that playback went back to the start.
        screen.togglePlayPause();
        QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0 && player->position() < 1500, 30000);
    }

    void pdfViewer_plainOpensAndProtectedAsksUntilRightOrCancelled() {
        const QString plain = MediaFixtures::pdf(m_fixture->dir.path(), QStringLiteral("1_a.pdf"));
        PdfViewerScreen open(plain, m_media->downloads());
        open.show();
        QTRY_COMPARE(open.document()->status(), QPdfDocument::Status::Ready);
        // An unprotected document must become ready without ever showing the password dialog.
        QVERIFY(!topLevel<PdfPasswordDialog>(QStringLiteral("pdfPasswordDialog")));

        const QString secret = MediaFixtures::pdf(m_fixture->dir.path(), QStringLiteral("2_b.pdf"),
                                                  QStringLiteral("s3cret"));
        QVERIFY2(!secret.isEmpty(), "qpdf could not encrypt the PDF");
        PdfViewerScreen screen(secret, m_media->downloads());
        screen.show();
        QSignalSpy closed(&screen, &PdfViewerScreen::closeRequested);
        PdfPasswordDialog *dialog = nullptr;
        // The extra parentheses let the macro take an assignment: each retry looks the dialog up
        // again and keeps the pointer once it is visible.
        QTRY_VERIFY((dialog = topLevel<PdfPasswordDialog>(QStringLiteral("pdfPasswordDialog"))));
        QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);
        dialog->field()->setText(QStringLiteral("wrong"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // The dialog is looked up afresh after a wrong password, so the test does not depend on
        // the same instance being reused.
        QTRY_VERIFY((dialog = topLevel<PdfPasswordDialog>(QStringLiteral("pdfPasswordDialog"))));
        QCOMPARE(screen.attempts(), 1);
        dialog->field()->setText(QStringLiteral("s3cret"));
        // The first try was sent with Return and this one with the button, which covers both ways
        // to submit.
        dialog->findChild<QPushButton *>(QStringLiteral("pdfConfirm"))->click();
        QTRY_COMPARE(screen.document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(screen.document()->pageCount(), 1);
        QCOMPARE(closed.count(), 0);

        // A new screen is used because the document in the previous one is already unlocked.
        // Cancelling the password has to close the viewer, as there is nothing to show.
        PdfViewerScreen cancelled(secret, m_media->downloads());
        cancelled.show();
        QSignalSpy gone(&cancelled, &PdfViewerScreen::closeRequested);
        QTRY_VERIFY((dialog = topLevel<PdfPasswordDialog>(QStringLiteral("pdfPasswordDialog"))));
        dialog->findChild<QPushButton *>(QStringLiteral("pdfCancel"))->click();
        QVERIFY(gone.wait(5000));
    }

    void textViewer_emptyInvalidAndMarkdownFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // An empty file is valid text, so it opens in the normal editor rather than as an error.
        QTest::newRow("empty file is an empty page")
            << QStringLiteral("1_empty.txt") << QByteArray() << QStringLiteral("QPlainTextEdit")
            << QString();
        QTest::newRow("not UTF-8 shows the decoding error")
            << QStringLiteral("1_bad.txt")
            << QByteArray(
                   "ab\xFF"
                   "cd")
            << QStringLiteral("QLabel")
            << QStringLiteral("Cannot open file: Invalid UTF-8 at byte 2");
        // The extension is matched whatever its case. The heading and emphasis marks disappear in
        // rendering, and the two blocks come back as two lines of plain text.
        QTest::newRow("upper-case markdown extension renders")
            << QStringLiteral("1_NOTES.MD") << QByteArray("# Head\n\n*soft*")
            << QStringLiteral("QTextBrowser") << QStringLiteral("Head\nsoft");
    }
    void textViewer_emptyInvalidAndMarkdownFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFile f(m_fixture->dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TextViewerScreen screen(f.fileName(), m_media->textReader());
        // Loading finishes after the constructor has returned, so the spy catches the signal and
        // the body is read only after it.
        QSignalSpy loaded(&screen, &TextViewerScreen::loaded);
        QVERIFY(loaded.wait(5000));
        QWidget *body = screen.body();
        // Compares the exact class name, so a subclass that declares its own Q_OBJECT would not
        // pass.
        QCOMPARE(QString::fromLatin1(body->metaObject()->className()), kind);
        if (auto *plain = qobject_cast<QPlainTextEdit *>(body)) {
            QCOMPARE(plain->toPlainText(), shown);
            QVERIFY(plain->isReadOnly());
        } else if (auto *browser = qobject_cast<QTextBrowser *>(body)) {
            QCOMPARE(browser->toPlainText(), shown);
        } else {
            QCOMPARE(qobject_cast<QLabel *>(body)->text(), shown);
        }
    }

    void namingRuleSheet_storesChoicesAndOnlyNonBlankPrefixes() {
        // An unknown rule has to end up as the date rule, both in the summary and in the sheet's
        // selection.
        await(m_fixture->settings.setDownloadNamingRule(QStringLiteral("bogus")));
        await(m_fixture->settings.setDownloadCustomPrefix(QStringLiteral("Tarno")));
        QCOMPARE(NamingRuleSheet::summary(m_fixture->settings.getDownloadNamingRule(), QString()),
                 QStringLiteral("Date-based"));
        // Counts the callback the sheet makes after a stored change. Saving may finish later, so
        // the count is polled before the settings are read.
        int changes = 0;
        NamingRuleSheet sheet(m_fixture->settings, m_fixture->settings.getDownloadNamingRule(),
                              [&] { ++changes; });
        QCOMPARE(sheet.selectedRule(), QStringLiteral("date"));
        sheet.findChild<QToolButton *>(QStringLiteral("rule_custom"))->click();
        QTRY_COMPARE(changes, 1);
        QCOMPARE(m_fixture->settings.getDownloadNamingRule(), QStringLiteral("custom"));
        // The stored prefix is trimmed, while the example below shows the field exactly as typed,
        // spaces included.
        sheet.prefixField()->setText(QStringLiteral(" Trip "));
        QTRY_COMPARE(changes, 2);
        QCOMPARE(m_fixture->settings.getDownloadCustomPrefix(), QStringLiteral("Trip"));
        QCOMPARE(sheet.customExample(), QStringLiteral(" Trip _yyyyMMdd_HHmmss"));
        // Neither a blank nor an empty prefix may be saved. Events are processed once so that a
        // queued save would show up, then the count must still be 2 and the prefix still Trip.
        sheet.prefixField()->setText(QStringLiteral("   "));
        sheet.prefixField()->clear();
        QCoreApplication::processEvents();
        QCOMPARE(changes, 2);
        QCOMPARE(m_fixture->settings.getDownloadCustomPrefix(), QStringLiteral("Trip"));
        // The name follows what the sheet has just stored: prefix, date and time joined by
        // underscores. 5 March 2024 at 14:07:09 gives 20240305_140709, and the source name 1_a.jpg
        // plays no part.
        QCOMPARE(m_media->downloads().generateDownloadName(
                     QStringLiteral("img"), QStringLiteral("/x/1_a.jpg"),
                     QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("Trip_20240305_140709"));
        QCOMPARE(NamingRuleSheet::summary(QStringLiteral("custom"), QStringLiteral("Trip")),
                 QStringLiteral("Custom prefix (Trip)"));
        QCOMPARE(NamingRuleSheet::summary(QStringLiteral("original"), QString()),
                 QStringLiteral("Original filename"));
    }

    void nameDialog_trimsAndRefusesBlankNames() {
        // Two levels tell three cases apart: an empty outer value means the callback has not run,
        // an empty inner one means the user cancelled, and otherwise it holds the chosen name.
        std::optional<std::optional<QString>> result;
        QWidget host;
        showDownloadNameDialog(&host, QStringLiteral("IMG_1"), QStringLiteral(".jpg"),
                               [&](std::optional<QString> name) { result = name; });
        auto *dialog = topLevel<DownloadNameDialog>(QStringLiteral("downloadNameDialog"));
        QVERIFY(dialog);
        // The suggested name starts out selected, so typing replaces it.
        QCOMPARE(dialog->field()->selectedText(), QStringLiteral("IMG_1"));
        dialog->field()->setText(QStringLiteral("   "));
        // A blank name must neither reach the callback nor close the dialog.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(!result.has_value());
        QVERIFY(dialog->isVisible());
        dialog->field()->setText(QStringLiteral("  trip  "));
        dialog->findChild<QPushButton *>(QStringLiteral("downloadSave"))->click();
        QVERIFY(result.has_value());
        // The spaces are trimmed, and the name comes back without the .jpg that was passed
        // separately.
        QCOMPARE(*result, std::optional<QString>(QStringLiteral("trip")));

        // Cleared so that the check after cancelling cannot pass on the earlier result.
        result.reset();
        showDownloadNameDialog(&host, QStringLiteral("IMG_1"), QStringLiteral(".jpg"),
                               [&](std::optional<QString> name) { result = name; });
        topLevel<QPushButton>(QStringLiteral("downloadCancel"))->click();
        QVERIFY(result.has_value());
        QCOMPARE(*result, std::nullopt);
    }

    void download_existingNameAsksToReplaceOrKeepBoth_data() {
        // Each row names the button to press, then what song.mp3 must hold afterwards, then what
        // the numbered copy must hold. An empty third value means that no copy may exist.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("replace") << QStringLiteral("downloadReplace") << QByteArray("new")
                                 << QByteArray();
        QTest::newRow("keep both")
            << QStringLiteral("downloadKeepBoth") << QByteArray("old") << QByteArray("new");
        QTest::newRow("cancel") << QStringLiteral("downloadExistsCancel") << QByteArray("old")
                                << QByteArray();
    }
    void download_existingNameAsksToReplaceOrKeepBoth() {
        QFETCH(QString, choice);
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, second);
        // Under this rule the suggested name is the source name without its digit prefix, so
        // 1712345678901_song.mp3 becomes song and collides with the file prepared below.
        await(m_fixture->settings.setDownloadNamingRule(QStringLiteral("original")));
        const QString source = m_fixture->dir.filePath(QStringLiteral("1712345678901_song.mp3"));
        QFile in(source);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write("new");
        in.close();
        // The colliding file goes into the fake downloads directory, with different content from
        // the source, so the bytes show which file survived.
        const QString existing = m_dirs->downloads() + QStringLiteral("/song.mp3");
        QFile out(existing);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("old");
        out.close();

        QWidget host;
        host.show();
        DownloadFlow::start(&host, m_media->downloads(), QStringLiteral("aud"), source);
        auto *dialog = topLevel<DownloadNameDialog>(QStringLiteral("downloadNameDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("song"));
        dialog->findChild<QPushButton *>(QStringLiteral("downloadSave"))->click();
        QPushButton *button = nullptr;
        // The question about the existing file appears only after saving, so its button is polled
        // for.
        QTRY_VERIFY((button = topLevel<QPushButton>(choice)) != nullptr);
        button->click();
        const QString both = m_dirs->downloads() + QStringLiteral("/song (2).mp3");
        // Wait on the file that the chosen button makes the flow write. Cancelling writes nothing,
        // so that row only lets pending events run before the final checks.
        if (!second.isEmpty()) {
            QTRY_COMPARE(contents(both), second);
        } else if (kept == "new") {
            QTRY_COMPARE(contents(existing), kept);
        } else {
            QCoreApplication::processEvents();
        }
        QCOMPARE(contents(existing), kept);
        // Existence is checked on its own, because reading a missing file gives the same empty
        // bytes as an empty copy.
        QCOMPARE(QFile::exists(both), !second.isEmpty());
    }
};

// As with other test classes defined in a .cpp file, the moc output has to follow the class.
QTEST_MAIN(ViewersTest)
#include "viewers_test.moc"
