// seed-demo: fills a Tarno data directory with a week of memos for demos and
// screenshots.
//
//   seed-demo DIR
//
// DIR must not hold memos yet. The week ends today and mixes English and Korean memos
// with hashtags, links, images drawn here, a quote, a calendar event, a markdown
// document and a secured span. The span is sealed under a fresh random password,
// printed at the end: Tarno asks for it once before revealing secured text. The key
// is kept in memory only, so the system keychain is never touched.
#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/media/media_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/secured_markers.h"
#include "core/security/security_service.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <exception>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// Returned for a malformed command line only; a refused directory or an error gives kExitFailed.
constexpr int kExitUsage = 2;

// Holds the derived key for this run only.
class MemoryCredentials final : public CredentialStore {
public:
    // A key that was never written gives nullopt, not an empty string. The future is already
    // finished, so wait() takes its short way through.
    QFuture<std::optional<QString>> read(const QString &key) override {
        const auto it = m_values.constFind(key);
        return QtFuture::makeReadyFuture(it == m_values.cend() ? std::nullopt
                                                               : std::optional<QString>(*it));
    }
    QFuture<void> write(const QString &key, const QString &value) override {
        m_values.insert(key, value);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString &key) override {
        m_values.remove(key);
        return QtFuture::makeReadyFuture();
    }

private:
    QHash<QString, QString> m_values;
};

// Box writes and key derivation finish through the event loop.
template <typename T>
T wait(QFuture<T> future) {
    // A finished future needs no event loop; otherwise a local loop keeps events running until the
    // watcher reports the end.
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        // Connected before setFuture, so that the finished signal cannot be missed.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        // The future may have finished since the first check, and then the loop need not be
        // entered.
        if (!future.isFinished()) {
            loop.exec();
        }
    }
    // Also rethrows an exception stored in the future. This matters most for QFuture<void>, which
    // has no result() call below to raise it; main turns the exception into a message.
    future.waitForFinished();
    // The return is compiled only when there is a value, so one template serves both the void
    // writes and the calls with a result.
    if constexpr (!std::is_void_v<T>) {
        return future.result();
    }
}

QString randomPassword() {
    // The letters i, l and o and the digits 0 and 1 are left out, as they are easily misread when
    // the password is copied from the terminal.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString password = QStringLiteral("demo-");
    for (int i = 0; i < 8; ++i) {
        // sizeof counts the terminating zero as well: 32 - 1 = 31 characters, so the index runs
        // from 0 to 30 and never picks the zero.
        password +=
            QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    }
    return password;
}

// A landscape-ish picture: sky gradient, sun, hills and a caption.
QByteArray drawPicture(const QColor &top, const QColor &bottom, const QColor &sun,
                       const QString &caption) {
    QImage image(960, 640, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Both ends have x = 0, so the colour changes only from top to bottom.
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPoint(680, 230), 90, 90);
    // Three ridges, drawn back to front. The base line moves down from 420 to 490 to 560 and the
    // shade darkens from 140 to 180 to 220, so each nearer ridge covers the foot of the one behind
    // it.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const int base = 420 + layer * 70;
        hills.moveTo(0, image.height());
        hills.lineTo(0, base);
        // Each step adds one 120 pixel hump whose control point varies with layer and x, without
        // randomness, so the same arguments give the same hills. For layer 1 and x = 240 the
        // control height is 490 - 60 + 277 % 50 = 457. The last hump starts at x = 960 and runs
        // off the right edge, which leaves no gap there.
        for (int x = 0; x <= image.width(); x += 120) {
            hills.quadTo(x + 60, base - 60 + (layer * 37 + x) % 50, x + 120, base);
        }
        // Brings the outline back to the bottom edge, so that the fill covers everything below the
        // ridge line.
        hills.lineTo(image.width(), image.height());
        p.setBrush(bottom.darker(140 + layer * 40));
        p.drawPath(hills);
    }
    QFont font(QStringLiteral("Sans"), 28, QFont::DemiBold);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(QRect(40, 560, 880, 60), Qt::AlignLeft | Qt::AlignVCenter, caption);
    // The painter must let go of the image before it is encoded below.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Returns the path under which the media service stored the picture, which is what a memo's
// imagePaths takes. A missing path becomes an exception and so ends the seeding.
QString storeImage(const PathService &tree, const QByteArray &png, const QString &name) {
    const std::optional<QString> path = wait(MediaService::saveImageBytes(tree, png, name));
    if (!path) {
        throw std::runtime_error("could not store " + name.toStdString());
    }
    return *path;
}

// The title, then a preview of the following non-empty lines without heading marks,
// collected until it passes 100 characters; the whole at most 200 characters.
QString documentMemoText(const QString &title, const QString &fileText) {
    // Takes off one to six # marks and the spaces after them, so "## Saturday" becomes "Saturday".
    // List and checkbox marks stay in the preview.
    static const QRegularExpression heading(QStringLiteral(R"(^#{1,6}\s*)"));
    QStringList lines;
    bool pastFirst = false;
    QString preview;
    for (const QString &raw : fileText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // The first non-empty line is the document's own heading. Callers pass the same words as
        // `title`, so keeping it would show the title twice.
        if (!pastFirst) {
            pastFirst = true;
            continue;
        }
        preview +=
            (preview.isEmpty() ? QString() : QStringLiteral(" ")) + QString(line).remove(heading);
        // Tested after a whole line has been added, so the preview may run well past 100: at 95
        // characters it still takes the next line in full. The cut at the end limits the total.
        if (preview.size() > 100) {
            break;
        }
    }
    // A document with nothing below its heading gives the title alone, without a trailing line
    // break.
    const QString text = preview.isEmpty() ? title : title + QLatin1Char('\n') + preview;
    return text.left(200);
}

// Writes the demo week in a single pass. It holds references to the journal and the security
// service, so both must outlive it, and the service must have its password set up before run()
// because one memo is sealed on the way. A second run() would add every memo again.
class Seeder {
public:
    // Memos go to `journal`; secured spans are sealed by `security`, set up with the
    // password.
    Seeder(const QString &directory, HiveService &journal, const SecurityService &security)
        : m_directory(directory), m_journal(journal), m_security(security) {}

    // Returns kExitOk or throws. Nothing is rolled back on a failure: memos and pictures stored up
    // to then stay in the directory. `password` is only printed here; sealing goes through
    // m_security.
    int run(const QString &password) {
        const QDate today = QDate::currentDate();
        // Counts back from a date read once, so a run that crosses midnight still fills one
        // consistent week. day(0) is today and day(6) is the first day.
        const auto day = [&](int back) { return today.addDays(-back); };

        // The pictures are stored before any memo, as memos refer to them by the stored path. The
        // sunset and the mountain are each used by two memos.
        const QString sunset =
            storeImage(m_journal.paths(),
                       drawPicture(QColor(0xFF, 0x9A, 0x62), QColor(0x6A, 0x4C, 0x93),
                                   QColor(0xFF, 0xE0, 0x8A), QStringLiteral("Han River, 7:12 pm")),
                       QStringLiteral("han_river.png"));
        const QString mountain =
            storeImage(m_journal.paths(),
                       drawPicture(QColor(0x8E, 0xC5, 0xFC), QColor(0x2E, 0x7D, 0x32),
                                   QColor(0xFF, 0xFF, 0xFF), QStringLiteral("북한산 백운대")),
                       QStringLiteral("bukhansan.png"));
        const QString market =
            storeImage(m_journal.paths(),
                       drawPicture(QColor(0x26, 0x32, 0x38), QColor(0xD8, 0x43, 0x15),
                                   QColor(0xFF, 0xC1, 0x07), QStringLiteral("광장시장 빈대떡")),
                       QStringLiteral("gwangjang.png"));
        const QString receipt = storeImage(
            m_journal.paths(),
            drawPicture(QColor(0xEC, 0xEF, 0xF1), QColor(0x90, 0xA4, 0xAE),
                        QColor(0x54, 0x6E, 0x7A), QStringLiteral("Lease deposit receipt")),
            QStringLiteral("receipt.png"));

        // Today carries the widest mix, as the home screen opens on it.
        add(day(6), 8, 5,
            QStringLiteral("Started the week with a 5 km run along the river. Legs are heavy but "
                           "the air was great. #running #morning"));
        add(day(6), 12, 40, QStringLiteral("점심: 회사 앞 칼국수집. 국물이 진해서 좋았다 #맛집"));
        add(day(6), 22, 10,
            QStringLiteral("Note to self: renew passport before the trip in March. #todo"));

        add(day(5), 9, 30,
            QStringLiteral("Read this before the planning meeting:\n"
                           "https://en.wikipedia.org/wiki/Getting_Things_Done #reading"),
            {}, {QStringLiteral("https://en.wikipedia.org/wiki/Getting_Things_Done")});
        add(day(5), 15, 0,
            QStringLiteral(
                "아이디어: 주간 회고를 금요일 오후 4시로 옮기기. 다들 월요일엔 너무 바쁨 #팀"));

        Memo deposit = make(
            day(4), 9, 0,
            QStringLiteral("Signed the lease renewal. Receipt attached (kept private). #home"));
        // Fields that add() has no parameter for are set between make() and store(), since store()
        // writes the memo as it stands at that moment.
        deposit.imagePaths = {receipt};
        // The index counts from 0, and the list above holds a single picture, the receipt.
        deposit.securedMediaIndices = {QStringLiteral("img:0")};
        store(deposit);
        add(day(4), 13, 20,
            QStringLiteral("북한산 다녀옴. 백운대 정상에서 본 서울이 장관이었다 #등산"),
            {mountain});

        // No separate start is set for an event: the 14:00 given to make() is the memo's time, and
        // eventEndTime adds the 15:30 end.
        Memo event = make(day(3), 14, 0, QStringLiteral("Design review with Jisoo"));
        event.calendarEventId = QStringLiteral("seed-demo-design-review");
        event.eventEndTime = DateTime::fromLocal(day(3), QTime(15, 30));
        event.eventLocation = QStringLiteral("Seongsu-dong, Cafe Onion");
        event.eventTimezone = QStringLiteral("Asia/Seoul");
        store(event);
        add(day(3), 17, 5,
            QStringLiteral("Review went well. Action items: tighten the onboarding copy, "
                           "try the darker accent. #work"));

        // The title repeats the first heading, which documentMemoText relies on when it drops that
        // line. The preview therefore starts with "서류 - [ ] 여권 갱신".
        addDocument(day(2), 11, 0, QStringLiteral("여행 준비 체크리스트"),
                    QStringLiteral("# 여행 준비 체크리스트\n\n"
                                   "## 서류\n- [ ] 여권 갱신\n- [x] 항공권 예약\n\n"
                                   "## 짐\n- 카메라와 충전기\n- 우산 (장마 시작)\n\n"
                                   "Remember to book the airport train the day before.\n"));
        // A document with every kind of block the editor shows: its picture sits beside
        // it in md_files, the map is remote and shows as a placeholder.
        const QString river = m_journal.paths().toAbsolute(PathService::kMarkdownDir +
                                                           QStringLiteral("/trip-plan-river.png"));
        // Opening a file for writing does not create missing directories, so the parent is made
        // first.
        QDir().mkpath(QFileInfo(river).absolutePath());
        QFile riverFile(river);
        // write() is tried only after a successful open, and a negative count means that it
        // failed. Either case ends the run.
        if (!riverFile.open(QIODevice::WriteOnly) ||
            riverFile.write(drawPicture(QColor(0xFF, 0x9A, 0x62), QColor(0x3D, 0x5A, 0x80),
                                        QColor(0xFF, 0xE0, 0x8A),
                                        QStringLiteral("Banpo bridge at dusk"))) < 0) {
            throw std::runtime_error("could not write trip-plan-river.png");
        }
        // The file name is fixed so that the document lands next to trip-plan-river.png, where its
        // relative picture link resolves.
        addDocument(
            day(2), 10, 30, QStringLiteral("Seoul weekend plan"),
            QStringLiteral(
                "# Seoul weekend plan\n\n"
                "## Saturday\n\n"
                "- [x] Book the hotel near *Jongno*\n"
                "- [ ] Reserve a table at Gwangjang market\n"
                "- [ ] 한강 자전거 대여 확인\n\n"
                "## Budget\n\n"
                "| Item | Who | Cost |\n"
                "| :--- | :---: | ---: |\n"
                "| Hotel | **Mina** | ₩180,000 |\n"
                "| Food | everyone | ₩90,000 |\n"
                "| `T-money` top-up | 준 | ₩20,000 |\n\n"
                "![Route map](https://example.com/route-map.png)\n\n"
                "## Packing script\n\n"
                "```python\n"
                "items = [\"camera\", \"charger\", \"umbrella\"]\n"
                "for item in items:\n"
                "    print(f\"- {item}\")\n"
                "```\n\n"
                "![Banpo bridge at dusk](trip-plan-river.png \"Sunset from Banpo bridge\")\n"),
            QStringLiteral("trip-plan.md"));
        // Kept because the quoting memo further down needs this memo's id, date and text.
        const Memo sunsetMemo =
            add(day(2), 19, 12, QStringLiteral("Sunset from Banpo bridge tonight"), {sunset});

        add(day(1), 16, 45,
            QStringLiteral("Podcast worth a listen on deep work: https://www.calnewport.com/ "
                           "#reading #focus"));
        add(day(1), 20, 30,
            QStringLiteral(
                "광장시장에서 빈대떡이랑 마약김밥. 줄이 길었지만 그럴 만했다 #맛집 #시장"),
            {market});

        add(day(0), 7, 50, QStringLiteral("오늘 할 일: 장보기, 세탁소, 엄마한테 전화 #todo"));
        // Starts with empty content, so the readable door code never gets into a stored memo.
        Memo door = make(day(0), 9, 10, QString());
        // The span is a start and an exclusive end. "New studio door code: " is 22 characters
        // long, so 22 to 27 covers exactly "4827#". A change to the text before the code must move
        // both numbers.
        const SecuredMarkers::Saved sealed = SecuredMarkers::save(
            QStringLiteral("New studio door code: 4827#  (don't share) #studio"), {{22, 27}},
            m_security);
        // Content and segments come from the same save() call and belong together, so both must be
        // set before the memo is stored.
        door.content = sealed.content;
        door.encryptedSegments = sealed.segments;
        store(door);
        add(day(0), 10, 20, QStringLiteral("Coffee with Daniel at 3. Bring the printed mock-ups."));
        Memo standup = make(day(0), 11, 0, QStringLiteral("Team stand-up"));
        standup.calendarEventId = QStringLiteral("seed-demo-stand-up");
        standup.eventEndTime = DateTime::fromLocal(day(0), QTime(11, 30));
        standup.eventLocation = QStringLiteral("Room 4B");
        standup.eventTimezone = QStringLiteral("Asia/Seoul");
        store(standup);
        // Stored before the 12:30 memo below: the order of calls does not follow the clock, and
        // each memo's place in the day comes from its stamp alone.
        Memo coffee = make(day(0), 15, 0, QStringLiteral("Coffee with Daniel"));
        coffee.calendarEventId = QStringLiteral("seed-demo-coffee");
        coffee.eventEndTime = DateTime::fromLocal(day(0), QTime(16, 0));
        coffee.eventTimezone = QStringLiteral("Asia/Seoul");
        store(coffee);
        add(day(0), 12, 30,
            QStringLiteral("북촌 한옥마을 산책 코스 저장해 둠 "
                           "#주말\nhttps://en.wikipedia.org/wiki/Bukchon_Hanok_Village"),
            {}, {QStringLiteral("https://en.wikipedia.org/wiki/Bukchon_Hanok_Village")});
        Memo quote = make(
            day(0), 18, 45,
            QStringLiteral("Still thinking about this view. Going back next week with Minji."));
        // The quote carries its own copy of the id, date and preview, so the quoted memo has to be
        // created earlier in this method.
        quote.quotedMemoId = sunsetMemo.id;
        quote.quotedMemoDate = sunsetMemo.date;
        quote.quotedMemoPreview = SecuredMarkers::masked(sunsetMemo.content);
        store(quote);
        add(day(0), 21, 5, QStringLiteral("Two photos from the walk home #evening"),
            {sunset, mountain});

        // The count includes the two documents, which go through store() as well; a full run
        // reports 22.
        std::printf("Seeded %d memos for %s to %s into %s\n", m_count,
                    qPrintable(day(6).toString(Qt::ISODate)),
                    qPrintable(today.toString(Qt::ISODate)),
                    qPrintable(QDir::toNativeSeparators(m_directory)));
        // The password is drawn anew on each run, so this line is the only place to learn it. A
        // run that fails earlier does not print it.
        std::printf("Demo password for the secured memos: %s\n", qPrintable(password));
        return kExitOk;
    }

private:
    // The date is midnight of the day, while the hour and minute go into the stamp. The stamp is
    // passed twice, so that the memo looks written at that hour and not at the time of seeding.
    Memo make(const QDate &day, int hour, int minute, const QString &content) {
        const DateTime stamp = DateTime::fromLocal(day, QTime(hour, minute));
        return Memo(Memo::newId(), DateTime::fromLocal(day, QTime(0, 0)), stamp, content, stamp);
    }

    // Waits for each write before the next begins. A failed write throws out of wait(), so m_count
    // covers only memos that were added.
    void store(const Memo &memo) {
        wait(m_journal.addMemo(memo));
        ++m_count;
    }

    // Returns the memo as stored, with its new id, for callers that want to refer to it later.
    Memo add(const QDate &day, int hour, int minute, const QString &content,
             const QStringList &images = {}, const QStringList &links = {}) {
        Memo memo = make(day, hour, minute, content);
        memo.imagePaths = images;
        memo.linkCardUrls = links;
        store(memo);
        return memo;
    }

    // The file is named after the memo, or `fileName` when given (so that a command can
    // name it).
    void addDocument(const QDate &day, int hour, int minute, const QString &title,
                     const QString &fileText, const QString &fileName = QString()) {
        Memo memo = make(day, hour, minute, documentMemoText(title, fileText));
        // The default name comes from the memo's id, so documents do not collide. A given
        // `fileName` must be unique among the documents, as opening for writing empties an
        // existing file.
        const QString relative = PathService::kMarkdownDir + QLatin1Char('/') +
                                 (fileName.isEmpty() ? memo.id + QStringLiteral(".md") : fileName);
        QDir(m_journal.paths().basePath()).mkpath(PathService::kMarkdownDir);
        QFile file(m_journal.paths().toAbsolute(relative));
        // The text is written before the memo is stored, so a file that cannot be opened or
        // written leaves no memo pointing at it.
        if (!file.open(QIODevice::WriteOnly) || file.write(fileText.toUtf8()) < 0) {
            throw std::runtime_error("could not write " + relative.toStdString());
        }
        // The memo keeps the path relative to the data directory; the absolute one serves only for
        // writing.
        memo.mdFilePath = relative;
        store(memo);
    }

    // Used for the closing message only; files are placed through the journal's paths.
    QString m_directory;
    HiveService &m_journal;
    const SecurityService &m_security;
    int m_count = 0;
};

}  // namespace

int main(int argc, char **argv) {
    // Pictures are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must happen before the application object is built, as that is when Qt picks its
        // platform plugin. A value already set by the caller is left alone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Needed for drawing text into the pictures and for the event loops in wait().
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A leading dash counts as an option, so "--help" prints the usage. A directory whose name
    // starts with a dash can be given as "./-name".
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
                     "usage: seed-demo DIR\n  fills the Tarno data directory DIR with a week of "
                     "demo memos\n");
        return kExitUsage;
    }
    const QString directory = QDir(args[1]).absolutePath();
    try {
        // Declared before the journal and the security service, so it is destroyed after them.
        PlatformPlugins platform;
        // Set before the security service is created, so that the service finds this store and not
        // the system one.
        platform.setCredentialStore(std::make_shared<MemoryCredentials>());
        // Closed as it goes out of scope, on every way out.
        HiveService journal;
        journal.init(directory);
        // Checked before a password is set up or a picture is stored, so a refused directory gets
        // none of the demo data.
        if (journal.getMemoBox().length() > 0) {
            std::fprintf(stderr, "seed-demo: %s already holds memos; choose an empty directory\n",
                         qPrintable(directory));
            return kExitFailed;
        }
        SecurityService security(journal, platform);
        // The state tested below is meaningful only once init() has finished.
        wait(security.init());
        // A directory can have a password and still hold no memos, so the memo check above does
        // not cover this case.
        if (security.state() != SecurityState::virgin) {
            std::fprintf(stderr, "seed-demo: %s already has a password\n", qPrintable(directory));
            return kExitFailed;
        }
        const QString password = randomPassword();
        // Has to finish before seeding starts, because the door code memo is sealed with the key
        // set up here.
        wait(security.setupPassword(password));
        return Seeder(directory, journal, security).run(password);
    } catch (const BoxError &error) {
        // Box errors carry their text as a QString in message(), hence a handler of their own.
        std::fprintf(stderr, "seed-demo: %s\n", qPrintable(error.message()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "seed-demo: %s\n", error.what());
    }
    // Both handlers end here, so every caught error gives the same exit code.
    return kExitFailed;
}
