/*
 * Drives one memo card from data to widgets: text is cut into link spans and placeholders by plain
 * function calls, while quotes, secured text, events, documents, images and link previews go
 * through a MemoCardContent whose child widgets are looked up by type and object name. Each card
 * is handed the fixture's commands, security and platform, and being local to its test it is
 * destroyed before cleanup() drops the fixture. Image decoding, page loading and long presses
 * finish through the event loop, so those checks poll or wait on a signal spy after the card or
 * tile is shown.
 */
#include "support/memo_view_fixture.h"

#include "core/l10n/app_localizations.h"
#include "core/link_preview/link_preview_service.h"
#include "support/link_preview_test_access.h"
#include "support/local_http_server.h"
#include "ui/common/elided_label.h"
#include "ui/common/press_gesture.h"
#include "ui/media/image_loader.h"
#include "ui/memo_list/image_tile.h"
#include "ui/memo_list/link_card_image.h"
#include "ui/memo_list/link_label.h"
#include "ui/memo_list/link_spans.h"
#include "ui/memo_list/memo_card_content.h"
#include "ui/memo_list/secured_chip.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A fixed date keeps the expected time and date labels independent of the day on which the suite
// runs.
const QDate kDay(2026, 3, 14);
using Spans = QList<LinkSpans::Span>;

// The three span helpers decode their argument as UTF-8, which the Korean row below depends on.
LinkSpans::Span plain(const char *text) {
    return {LinkSpans::Type::plain, QString::fromUtf8(text)};
}
LinkSpans::Span url(const char *text) {
    return {LinkSpans::Type::url, QString::fromUtf8(text)};
}
LinkSpans::Span tag(const char *text) {
    return {LinkSpans::Type::hashtag, QString::fromUtf8(text)};
}

// Searches the whole widget tree under root. A missing label gives an empty list, so comparing
// with a one-element list checks both that exactly one such label exists and what it says.
QStringList labelTexts(QWidget &root, const QString &name) {
    QStringList out;
    for (QLabel *label : root.findChildren<QLabel *>(name)) {
        out.append(label->text());
    }
    return out;
}

}  // namespace

class MemoCardContentTest : public QObject {
    Q_OBJECT

private:
    // Recreated by init() and dropped by cleanup() around each data row, so a row has to store the
    // memos and set the password it needs by itself.
    std::unique_ptr<MemoViewFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<MemoViewFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // In each row the expected spans joined together give the input back, so cutting a text must
    // neither lose nor repeat a character.
    void linkSpans_cutsUrlsHashtagsAndPlainRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Spans>("spans");
        // The '#' in page#section lies inside a URL that has already begun, so it starts no
        // hashtag; the one after a space does.
        QTest::newRow("fragment inside url is no hashtag")
            << QStringLiteral("see https://example.com/page#section then #later")
            << Spans{plain("see "), url("https://example.com/page#section"), plain(" then "),
                     tag("#later")};
        // The hashtag begins first and runs on to the end of the text, so the address inside it
        // does not become a span of its own.
        QTest::newRow("hashtag glued to url stays one hashtag")
            << QStringLiteral("#readhttps://example.com") << Spans{tag("#readhttps://example.com")};
        // The angle bracket and the quote both end a URL. Between the two addresses they form a
        // single plain span of two characters, not one span each.
        QTest::newRow("url stops before angle bracket and quote")
            << QStringLiteral("<https://a.example/x>\"https://b.example\"")
            << Spans{plain("<"), url("https://a.example/x"), plain(">\""), url("https://b.example"),
                     plain("\"")};
        // White space ends these URLs, not the punctuation before it, and the scheme is recognised
        // in capitals too.
        QTest::newRow("trailing full stop and comma stay in url")
            << QStringLiteral("go to http://x.example/a, or HTTPS://y.example.")
            << Spans{plain("go to "), url("http://x.example/a,"), plain(" or "),
                     url("HTTPS://y.example.")};
        // A hashtag takes letters outside Latin and keeps the exclamation mark; the space ends it.
        QTest::newRow("korean hashtag with punctuation")
            << QStringLiteral("오늘 #회의! 끝")
            << Spans{plain("오늘 "), tag("#회의!"), plain(" 끝")};
        QTest::newRow("no links") << QStringLiteral("just words") << Spans{plain("just words")};
    }
    void linkSpans_cutsUrlsHashtagsAndPlainRuns() {
        QFETCH(QString, text);
        QFETCH(Spans, spans);
        QCOMPARE(LinkSpans::build(text), spans);
    }

    // The placeholder grows with the stored segment without showing its length exactly: 7
    // characters give 2 syllables, 40 give 5 and 100 give 10.
    void securedPlaceholder_followsSegmentLength_data() {
        QTest::addColumn<int>("segmentLength");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("7 characters") << 7 << 0 << QStringLiteral("보안");
        QTest::newRow("40 characters") << 40 << 0 << QStringLiteral("보안텍스트");
        QTest::newRow("100 characters") << 100 << 0 << QStringLiteral("보안텍스트임가가가가");
        // The list passed in holds one segment, so index 3 has no length to go by and yields three
        // syllables instead of failing.
        QTest::newRow("index beyond segments") << 40 << 3 << QStringLiteral("보안텍");
    }
    void securedPlaceholder_followsSegmentLength() {
        QFETCH(int, segmentLength);
        QFETCH(int, index);
        QFETCH(QString, placeholder);
        QCOMPARE(SecuredChip::placeholder({QString(segmentLength, QLatin1Char('x'))}, index),
                 placeholder);
    }

    // The label is the bare time while the memo's date and its creation fall on the same day. Once
    // date moves to 15 March at 00:00 and creation to 1 February at 23:40, the full creation date
    // and time are shown, and the 00:00 is not.
    void timeLabel_usesTimestampOnSameDayElseCreationTime() {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(7, 5));
        QCOMPARE(MemoCardContent::timeLabel(memo), QStringLiteral("07:05"));
        memo.date = DateTime::fromLocal(kDay.addDays(1), QTime(0, 0));
        memo.createdAt = DateTime::fromLocal(QDate(2026, 2, 1), QTime(23, 40));
        QCOMPARE(MemoCardContent::timeLabel(memo), QStringLiteral("2026.02.01 23:40"));
    }

    // A reply can name its quoted memo by that memo's id or by its origin id, and both have to
    // resolve to the same stored memo.
    void quotedLine_showsPreviewOrDeletedMemo_data() {
        QTest::addColumn<int>("lookup");  // 0 none stored, 1 by id, 2 by origin id
        QTest::newRow("deleted") << 0;
        QTest::newRow("found by id") << 1;
        QTest::newRow("found by origin id") << 2;
    }
    void quotedLine_showsPreviewOrDeletedMemo() {
        QFETCH(int, lookup);
        Memo quoted = MemoViewFixture::memoAt(kDay, QTime(8, 0), QStringLiteral("original"));
        const QString originId = Memo::newId();
        quoted.originId = originId;
        // With lookup 0 the quoted memo is never stored, so the id held by the reply leads
        // nowhere. Storing comes before the card is built, because the constructor already decides
        // which quote line to show.
        if (lookup > 0) {
            m_fixture->store(quoted);
        }
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QStringLiteral("reply"));
        memo.quotedMemoId = lookup == 2 ? originId : quoted.id;
        // The preview text is set in the deleted case as well: whether the quoted memo is still
        // stored decides the line, not whether a preview is at hand.
        memo.quotedMemoPreview = QStringLiteral("original");
        MemoCardContent content(memo, m_fixture->commands, m_fixture->security,
                                m_fixture->platform);
        const QStringList deleted = labelTexts(content, QStringLiteral("deletedQuote"));
        if (lookup == 0) {
            QCOMPARE(deleted, QStringList{AppLocalizations::current().memoDeletedQuote()});
        } else {
            QVERIFY(deleted.isEmpty());
            bool previewShown = false;
            // The reply's own text is "reply", so a label reading "original" can only be the quote
            // line.
            for (ElidedLabel *label : content.findChildren<ElidedLabel *>()) {
                previewShown = previewShown || label->text() == u"original";
            }
            QVERIFY(previewShown);
        }
    }

    // A marker in the content must turn into a clickable picture, and a hashtag in the same text
    // must still become a link.
    void securedText_showsChipsNotMarkers() {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0),
                                            QStringLiteral("PIN {{SECURED:0}} for #bank"));
        // A run of x's is enough here, since nothing is revealed and no password is set up in this
        // test.
        memo.encryptedSegments = {QString(100, QLatin1Char('x'))};
        MemoCardContent content(memo, m_fixture->commands, m_fixture->security,
                                m_fixture->platform);
        auto *label = content.findChild<LinkLabel *>(QStringLiteral("securedText"));
        QVERIFY(label);
        // The number in the link is the segment index from the marker, which tells a tap which
        // value was meant.
        QVERIFY(label->text().contains(u"href=\"secured:0\""));
        QVERIFY(label->text().contains(u"<img src=\"data:image/png;base64,"));
        QVERIFY(label->text().contains(u"href=\"tag:0\""));
        // The comparison is case-sensitive, so the lower-case "secured:0" in the link does not
        // count; this catches a marker left in the text.
        QVERIFY(!label->text().contains(u"SECURED"));
    }

    // The three rows separate an all-day event from one that merely starts at midnight, and a
    // title from a title with a description.
    void eventContent_timeTitleAndDescription_data() {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("end");  // "" for none
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("description");
        const QString allDay = AppLocalizations::current().eventAllDay();
        // Midnight to midnight of the next day counts as all day, so the label is the translated
        // word and not a time range.
        QTest::newRow("all day") << QTime(0, 0) << "00:00"
                                 << "Holiday" << allDay << false;
        // The same start without an end stays a timed event and shows only its start.
        QTest::newRow("midnight start without end") << QTime(0, 0) << ""
                                                    << "Holiday"
                                                    << "00:00" << false;
        // The first line of the content becomes the title, and what follows the line break becomes
        // the description.
        QTest::newRow("timed with description") << QTime(9, 30) << "10:15"
                                                << "Standup\nRoom 4"
                                                << "09:30 - 10:15" << true;
    }
    void eventContent_timeTitleAndDescription() {
        QFETCH(QTime, start);
        QFETCH(QString, end);
        QFETCH(QString, content);
        QFETCH(QString, time);
        QFETCH(bool, description);
        Memo memo = MemoViewFixture::memoAt(kDay, start, content);
        // The calendar event id is what makes the card use the event layout.
        memo.calendarEventId = QStringLiteral("evt");
        if (!end.isEmpty()) {
            // An end of "00:00" is put on the following day: a start on 14 March at 00:00 then
            // ends on 15 March at 00:00. On the same day start and end would coincide. Other ends,
            // such as 10:15, stay on the day of the start.
            memo.eventEndTime =
                DateTime::fromLocal(end == u"00:00" ? kDay.addDays(1) : kDay,
                                    QTime::fromString(end, QStringLiteral("HH:mm")));
        }
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        QCOMPARE(labelTexts(card, QStringLiteral("eventTime")), QStringList{time});
        // The description uses the same object name as ordinary memo text, so a card with just a
        // title must have no such label.
        QCOMPARE(card.findChildren<LinkLabel *>(QStringLiteral("memoText")).size(),
                 description ? 1 : 0);
        QCOMPARE(card.findChildren<LinkLabel *>(QStringLiteral("eventTitle")).size(), 1);
    }

    // With nothing to take a title from, the card falls back to the translated "untitled" text and
    // leaves the excerpt label out instead of showing an empty one.
    void markdownContent_emptyContent_isUntitledWithoutExcerpt() {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        // The test writes no such file; the card is built from the memo's own fields.
        memo.mdFilePath = QStringLiteral("md_files/doc.md");
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        auto *title = card.findChild<ElidedLabel *>(QStringLiteral("documentTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), AppLocalizations::current().markdownUntitled());
        QVERIFY(!card.findChild<ElidedLabel *>(QStringLiteral("documentExcerpt")));
    }

    // A single image spans the card and takes its height from the width, two share the row at 180
    // by 120, and three use squares of 120.
    void imageGrid_tileSizesFollowCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("tile");  // empty: full width
        QTest::newRow("one") << 1 << QSize();
        QTest::newRow("two") << 2 << QSize(180, 120);
        QTest::newRow("three") << 3 << QSize(120, 120);
    }
    void imageGrid_tileSizesFollowCount() {
        QFETCH(int, count);
        QFETCH(QSize, tile);
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        for (int i = 0; i < count; ++i) {
            // These files are not created, because the layout depends on the number of paths and
            // not on the pixels behind them.
            memo.imagePaths.append(QStringLiteral("memo_images/%1.png").arg(i));
        }
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        const QList<ImageTile *> tiles = card.findChildren<ImageTile *>();
        QCOMPARE(tiles.size(), count);
        for (ImageTile *t : tiles) {
            // A default QSize counts as empty, so the one-image row expects a tile that computes
            // its height from its width, and the other rows expect tiles of fixed size.
            QCOMPARE(t->hasHeightForWidth(), tile.isEmpty());
            if (!tile.isEmpty()) {
                QCOMPARE(t->sizeHint(), tile);
            }
        }
    }

    void imageTile_decodesOffThreadOrShowsBroken() {
        // QImage::save() and QFile::open() do not create directories, so the folder has to exist
        // first.
        QDir(m_fixture->dir.path()).mkpath(QStringLiteral("memo_images"));
        const QString good = m_fixture->dir.filePath(QStringLiteral("memo_images/good.png"));
        // Wide on purpose: fitting 1600 by 900 inside a 120 square would give a height of about
        // 67, so a square result proves that the tile is filled.
        QImage source(1600, 900, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(good));
        const QString bad = m_fixture->dir.filePath(QStringLiteral("memo_images/bad.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and can be read, so the tile reports itself broken because decoding
        // fails, not because the path is wrong.
        file.write("not an image");
        file.close();

        ImageTile goodTile(good, QSize(120, 120), false);
        ImageTile badTile(bad, QSize(120, 120), false);
        goodTile.show();
        badTile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&goodTile));
        QTRY_VERIFY(goodTile.hasImage());
        QTRY_VERIFY(badTile.isBroken());
        // The lookup key has to equal the one the tile used, and that is measured in device
        // pixels: at a ratio of 2 a tile of 120 by 120 is cached as 240 by 240.
        const QImage cached = ImageLoader::instance().cached(
            {good, QSize(120, 120) * goodTile.devicePixelRatioF(), false});
        QCOMPARE(cached.size(), QSize(120, 120) * goodTile.devicePixelRatioF());
    }

    // When no preview can be had, the card must still name the host and open the address.
    void linkCard_refusedAddress_showsHostAndOpensOnTap() {
        const QString address = QStringLiteral("http://127.0.0.1:9/private");
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        memo.linkCardUrls = {address};
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        card.show();
        // Without the application's link previews the card shows the address alone.
        QVERIFY(!card.findChild<QProgressBar *>());
        QCOMPARE(card.findChild<ElidedLabel *>(QStringLiteral("linkDomain"))->text(),
                 QStringLiteral("127.0.0.1"));
        LinkPreviewService previews(m_fixture->hive);
        card.setLinkPreviews(&previews);
        // No event has been processed since setLinkPreviews(), so the progress bar has to appear
        // within that call.
        QVERIFY(card.findChild<QProgressBar *>());
        QTRY_VERIFY(!card.findChild<QProgressBar *>());
        // Looked up again instead of kept from before, since the end of loading may have replaced
        // the labels.
        auto *domain = card.findChild<ElidedLabel *>(QStringLiteral("linkDomain"));
        QVERIFY(domain);
        QCOMPARE(domain->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(!card.findChild<ElidedLabel *>(QStringLiteral("linkTitle")));
        QWidget *linkCard = card.findChild<QWidget *>(QStringLiteral("linkCard"));
        QTest::mouseClick(linkCard, Qt::LeftButton, {}, QPoint(5, 5));
        // The fixture's launcher records addresses, and it must receive the full one, path
        // included, although the card shows just the host.
        QCOMPARE(m_fixture->launcher->urls, QList<QUrl>{QUrl(address)});
    }

    // A preview image is optional: whatever goes wrong with it, the title and domain of the page
    // must stay.
    void linkCard_previewImage_shownOnlyWhenItLoads_data() {
        QTest::addColumn<QString>("image");  // a path on the test server, or an address
        QTest::addColumn<bool>("shown");
        QTest::newRow("og:image loads") << "/pic.png" << true;
        QTest::newRow("refused address") << "http://10.0.0.1/pic.png" << false;
        // No route is registered for this path, whereas /text.png below does answer, but with
        // plain text.
        QTest::newRow("missing image") << "/missing.png" << false;
        QTest::newRow("not an image") << "/text.png" << false;
    }
    void linkCard_previewImage_shownOnlyWhenItLoads() {
        QFETCH(QString, image);
        QFETCH(bool, shown);
        LocalHttpServer server;
        LinkPreviewService previews(m_fixture->hive);
        LinkPreviewServiceTestAccess::allow(previews, server);
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        picture.save(&buffer, "PNG");
        // The handlers for the picture and the page read png and imageUrl by reference when a
        // request comes in, so both must live as long as events are processed.
        server.route(QStringLiteral("/pic.png"),
                     [&](int) { return LocalHttpServer::response(200, png, "image/png"); });
        server.route(QStringLiteral("/text.png"),
                     [](int) { return LocalHttpServer::response(200, "hello", "text/plain"); });
        // A leading slash marks a path on the test server, whose port is part of url(); anything
        // else is already a full address.
        const QString imageUrl = image.startsWith(QLatin1Char('/')) ? server.url(image) : image;
        server.route(QStringLiteral("/page"), [&](int) {
            return LocalHttpServer::response(
                200,
                "<meta property=\"og:title\" content=\"Title\"><meta property=\"og:image\" "
                "content=\"" +
                    imageUrl.toUtf8() + "\">");
        });
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        memo.linkCardUrls = {server.url(QStringLiteral("/page"))};
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        card.setLinkPreviews(&previews);
        card.resize(400, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        // The title shows that the page has been read. Without this wait the rows that expect no
        // image would pass before anything was loaded.
        QTRY_VERIFY(card.findChild<ElidedLabel *>(QStringLiteral("linkTitle")));
        // Searches afresh on each call and treats a hidden image widget like a missing one, so a
        // rebuilt card cannot leave a dangling pointer here.
        auto shownImage = [&]() -> LinkCardImage * {
            auto *found = card.findChild<LinkCardImage *>();
            return found && found->isVisible() ? found : nullptr;
        };
        if (shown) {
            QTRY_VERIFY(shownImage() && shownImage()->hasImage());
            QWidget *linkCard = card.findChild<QWidget *>(QStringLiteral("linkCard"));
            // The picture is 64 by 32, yet its widget must fill the top of the link card at full
            // width and fixed height, whatever the proportions of the image.
            QCOMPARE(shownImage()->geometry(),
                     QRect(linkCard->contentsRect().topLeft(),
                           QSize(linkCard->contentsRect().width(), LinkCardImage::kHeight)));
        } else {
            QTRY_VERIFY(!shownImage());
        }
        QCOMPARE(card.findChild<ElidedLabel *>(QStringLiteral("linkTitle"))->text(),
                 QStringLiteral("Title"));
        QCOMPARE(card.findChild<ElidedLabel *>(QStringLiteral("linkDomain"))->text(),
                 QStringLiteral("127.0.0.1"));
    }

    // A long press secures an image at once when the key is in memory. Otherwise it needs
    // authentication, and a refusal must leave the memo untouched.
    void longPressImage_securesAtOnceOnlyWithKeyLoaded_data() {
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("key loaded") << true;
        QTest::newRow("no key, authentication refused") << false;
    }
    void longPressImage_securesAtOnceOnlyWithKeyLoaded() {
        QFETCH(bool, unlocked);
        if (unlocked) {
            await(m_fixture->security.setupPassword(QStringLiteral("hunter22")), 60000);
            QVERIFY(m_fixture->security.isUnlocked());
        }
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        memo.imagePaths = {QStringLiteral("memo_images/a.png")};
        // Stored first, because the result is read back from the hive and not just from the card.
        m_fixture->store(memo);
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        card.resize(400, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QSignalSpy updated(&card, &MemoCardContent::memoUpdated);
        ImageTile *tile = card.findChild<ImageTile *>();
        QVERIFY(tile && !tile->isLocked());
        // Becomes null when the tile is destroyed, which is how the release below knows whether it
        // still has a target.
        QPointer<ImageTile> pressed(tile);
        QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
        // Holds the button beyond the long-press limit with 200 ms to spare; qWait() keeps the
        // event loop running so that the timer can fire.
        QTest::qWait(PressGesture::kLongPressMs + 200);
        // Securing rebuilds the card, and the pressed tile may be gone by the release.
        if (pressed) {
            QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(10, 10));
        }
        if (unlocked) {
            // The update may already have come in during the wait above, and wait() notices only
            // new signals, so the count is looked at first.
            QVERIFY(updated.count() == 1 || updated.wait(5000));
            QCOMPARE(m_fixture->hive.getMemoById(memo.id)->securedMediaIndices,
                     QStringList{QStringLiteral("img:0")});
            // The locked tile is a different widget after the rebuild, so it is searched for
            // again.
            QTRY_VERIFY(card.findChild<ImageTile *>() && card.findChild<ImageTile *>()->isLocked());
        } else {
            // Gives a late update time to show up before its absence is checked.
            QTest::qWait(100);
            QCOMPARE(updated.count(), 0);
            QVERIFY(m_fixture->hive.getMemoById(memo.id)->securedMediaIndices.isEmpty());
        }
    }

    // The path climbs two levels above the data directory. The card still makes a tile for it, and
    // that tile must end up broken.
    void imagePathOutsideDataDirectory_isBrokenNotOpened() {
        Memo memo = MemoViewFixture::memoAt(kDay, QTime(9, 0), QString());
        memo.imagePaths = {QStringLiteral("../../outside.png")};
        MemoCardContent card(memo, m_fixture->commands, m_fixture->security, m_fixture->platform);
        card.show();
        auto *tile = card.findChild<ImageTile *>();
        QVERIFY(tile);
        QTRY_VERIFY(tile->isBroken());
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the definition.
QTEST_MAIN(MemoCardContentTest)
#include "memo_card_content_test.moc"
