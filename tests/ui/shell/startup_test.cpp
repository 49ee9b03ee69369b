/*
 * Starts the whole application on a temporary directory and checks the window, the theme, the
 * language and the stored data that result. A test that needs an earlier run first writes its
 * data, through seed() or a HiveService of its own, and closes that journal before start() is
 * given the same directory. start() fills `window` and `app`, which the test then drives through
 * settings, notifiers or simulated input. The theme and locale notifiers are shared by the whole
 * process, so stop() puts them back after each test. Results that arrive through the event loop
 * are polled with the QTRY macros.
 */
#include "ui/shell/startup.h"
#include "core/journal/hive_service.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"
#include "support/fake_credential_store.h"
#include "ui/common/theme_notifier.h"
#include "ui/composer/composer_text_edit.h"
#include "ui/home/home_screen.h"
#include "ui/memo_list/memo_list_widget.h"
#include "ui/shell/app_theme.h"
#include "ui/shell/my_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT

private:
    // Needs `platform` to be set, with its credential store already chosen, because start-up is
    // handed both. The returned application belongs to the window, so `app` is a plain pointer
    // that must not be deleted here.
    void start(const QString &dir) {
        window = std::make_unique<QMainWindow>();
        app = Startup::run(window.get(), dir, *platform);
    }
    // Undoes start() and the global changes of a test. After it `app` points to a destroyed
    // object, until the next start() sets it again.
    void stop() {
        // The journal closes with the application, a child of the window.
        window.reset();
        // These values are global and would otherwise carry over into the next test. They are
        // reset after the window is gone, so no running application reacts to them.
        themeNotifier().setValue(ThemeMode::system);
        themeNotifier().setPlatformDark(false);
        localeNotifier().setValue(std::nullopt);
    }
    // Stores settings the way an earlier run would have left them.
    void seed(const QString &dir, const QString &theme, const std::optional<QString> &locale) {
        // This journal is local and closed before the function returns, so start() can open the
        // same directory afterwards. Each write is awaited, which makes sure it has finished
        // before close().
        HiveService journal;
        journal.init(dir);
        AppSettings settings(journal.settingsBox(), *platform);
        await(settings.setThemeMode(theme));
        await(settings.setLocale(locale));
        journal.close();
    }

    // Made afresh for each test; it outlives the window and the application in it.
    std::unique_ptr<PlatformPlugins> platform;
    // Declared after `platform`, so it is also destroyed before it when the test object itself
    // goes away.
    std::unique_ptr<QMainWindow> window;
    MyApp *app = nullptr;  // the window's

private Q_SLOTS:
    void init() {
        platform = std::make_unique<PlatformPlugins>();
        // A fake store keeps the tests away from the keyring of the machine they run on. A test
        // that wants other behaviour replaces it before calling start().
        platform->setCredentialStore(std::make_shared<FakeCredentialStore>());
    }
    // Qt Test calls this after each test function and each data row, even when a check has failed
    // and returned early, so the tests need no clean-up of their own.
    void cleanup() {
        stop();
        platform.reset();
    }

    void storedDarkTheme_winsOverPlatform() {
        QTemporaryDir dir;
        seed(dir.path(), QStringLiteral("dark"), std::nullopt);
        start(dir.path());
        QVERIFY(isDarkMode());
        // Compares the palette of the application as well as the flag, since the flag alone would
        // not prove that the dark look was applied to the widgets.
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 darkTheme().palette.color(QPalette::Window));
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarno"));
    }

    void toggleTheme_inDarkSystemStoresLight() {
        QTemporaryDir dir;
        start(dir.path());
        // No theme is stored here, so the mode is still system and the platform's darkness
        // decides. The toggle must then start from the look on screen, dark, and store an explicit
        // light.
        themeNotifier().setPlatformDark(true);
        QVERIFY(isDarkMode());
        toggleTheme(app->settings());
        QCOMPARE(themeNotifier().value(), ThemeMode::light);
        QVERIFY(!isDarkMode());
        QCOMPARE(app->settings().getThemeMode(), QStringLiteral("light"));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText),
                 lightTheme().palette.color(QPalette::WindowText));
        // The old look lies over the new one and fades away.
        auto *fade = window->findChild<QWidget *>(QStringLiteral("lookTransition"));
        QVERIFY(fade && fade->isVisible());
        QCOMPARE(fade->geometry(), window->rect());
        // findChild also finds hidden widgets, so this waits until the overlay is deleted, not
        // merely faded out.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QWidget *>(QStringLiteral("lookTransition")),
                                 2000);
    }

    // A device without a password whose peers never synced with it offers to sync first.
    void unsyncedPeers_offerSyncFirst() {
        QTemporaryDir dir;
        HiveService journal;
        journal.init(dir.path());
        await(PeerDirectory(journal.settingsBox())
                  .addPeerDevice({QStringLiteral("p1"), QStringLiteral("Laptop"),
                                  QStringLiteral("100.64.0.2"), std::nullopt}));
        // The peer has to be on disk and the journal closed before start() reads the directory.
        journal.close();
        start(dir.path());
        QVERIFY(app->security().needsSyncBeforeSetup());
    }

    void storedLocale_choosesTextTable() {
        QTemporaryDir dir;
        seed(dir.path(), QStringLiteral("system"), QStringLiteral("ko"));
        start(dir.path());
        QCOMPARE(AppLocalizations::current().languageCode(), QStringLiteral("ko"));
        QCOMPARE(AppLocalizations::current().mediaImage(), QStringLiteral("이미지"));
        // Qt's own controls follow the same language.
        const auto cancelText = [] {
            return QDialogButtonBox(QDialogButtonBox::Cancel)
                .button(QDialogButtonBox::Cancel)
                ->text();
        };
        QCOMPARE(cancelText(), QStringLiteral("취소"));
        // The second half changes the language while the application runs: both the text table and
        // Qt's own texts must follow at once, without a restart.
        localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(AppLocalizations::current().mediaImage(), QStringLiteral("Image"));
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }

    // Both rows run the same steps and differ in the change made half-way. init() and cleanup()
    // run around each row, so the second starts from a new window.
    void lookAndLanguageChanges_keepWhatTheUserWasDoing_data() {
        QTest::addColumn<bool>("language");
        QTest::newRow("theme") << false;
        QTest::newRow("language") << true;
    }
    void lookAndLanguageChanges_keepWhatTheUserWasDoing() {
        QFETCH(bool, language);
        const QDate friday(2026, 12, 11);
        QTemporaryDir dir;
        HiveService journal;
        journal.init(dir.path());
        QList<Memo> memos;
        // One memo a minute, from 08:00 to 08:39, enough to make the list scroll. The index
        // doubles as the minute, so the count must stay at 60 or below for the times to be valid.
        for (int i = 0; i < 40; ++i) {
            const DateTime at = DateTime::fromLocal(friday, QTime(8, i));
            memos.append(Memo(Memo::newId(), at, at, QStringLiteral("memo %1").arg(i), at));
            await(journal.addMemo(memos.last()));
        }
        journal.close();
        start(dir.path());
        window->resize(600, 800);
        auto *home = qobject_cast<HomeScreen *>(window->centralWidget());
        QVERIFY(home);
        home->selectDate(friday);
        MemoListWidget *list = home->memoList();
        QTRY_VERIFY(list->isComplete());
        // The list fills and lays itself out through the event loop. The range must exceed 300
        // first, because a scroll bar clamps a larger value and the position compared at the end
        // would then be wrong.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 300);
        list->verticalScrollBar()->setValue(300);
        // A QPointer turns null when its object is destroyed. The later check of `edit` therefore
        // fails if the change replaced the editor, even by one holding the same text.
        const QPointer<ComposerTextEdit> edit =
            window->findChild<ComposerTextEdit *>(QStringLiteral("composerText"));
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("a draft not saved yet"));
        // Emitting the list's signal directly stands in for the user asking to quote a memo,
        // without opening any menu.
        Q_EMIT list->quoteRequested(memos.first());

        if (language) {
            localeNotifier().setValue(QStringLiteral("ko"));
        } else {
            toggleTheme(app->settings());
        }
        // The checks below expect that things stay as they were, so there is no condition to poll
        // for. The pause lets pending events run, so that a late rebuild or scroll jump would
        // show.
        QTest::qWait(50);

        // Compares pointers: the home screen must be the same object as before, not an equal new
        // one.
        QCOMPARE(window->centralWidget(), home);
        QCOMPARE(home->selectedDay().date(), friday);
        QVERIFY(edit);
        QCOMPARE(edit->toPlainText(), QStringLiteral("a draft not saved yet"));
        QVERIFY(home->quotedMemo());
        QCOMPARE(home->quotedMemo()->id, memos.first().id);
        QCOMPARE(list->verticalScrollBar()->value(), 300);
        if (language) {
            QCOMPARE(edit->placeholderText(), AppLocalizations::current().composerHint());
            QCOMPARE(AppLocalizations::current().languageCode(), QStringLiteral("ko"));
        } else {
            QVERIFY(isDarkMode());
            QCOMPARE(list->palette().color(QPalette::Base),
                     darkTheme().palette.color(QPalette::Base));
        }
    }

    void damagedMemoBox_isRepaired_andTheUserToldOnce() {
        QTemporaryDir dir;
        HiveService journal;
        journal.init(dir.path());
        for (int i = 0; i < 3; ++i) {
            const DateTime at = DateTime::fromLocal(QDate(2026, 12, 11), QTime(9, i));
            await(journal.addMemo(
                Memo(Memo::newId(), at, at, QStringLiteral("memo number %1").arg(i), at)));
        }
        journal.close();
        QFile box(QDir(dir.path()).filePath(QStringLiteral("memos.box")));
        QVERIFY(box.open(QIODevice::ReadWrite));
        QByteArray bytes = box.readAll();
        // XOR with a value other than zero is certain to change the byte, whatever it was. The
        // length stays the same, so the file is altered in the middle and not cut short.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        // readAll() leaves the position at the end of the file. Without the seek, the write would
        // append a second copy instead of overwriting the first.
        QVERIFY(box.seek(0));
        box.write(bytes);
        box.close();

        start(dir.path());
        const QStringList kept =
            QDir(dir.path()).entryList({QStringLiteral("memos.box.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QList<QLabel *> notices =
            window->findChildren<QLabel *>(QStringLiteral("transientNotice"));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first()->text().contains(kept.first()));
        // One changed byte may cost one memo: of the three stored, the other two must survive the
        // repair.
        QCOMPARE(app->journal().getAllMemoIds().size(), 2);
    }

    void noKeyring_isToldOnceInPlainWords() {
        QTemporaryDir dir;
        HiveService journal;
        journal.init(dir.path());
        SecurityService security(journal, *platform);
        // The password is set up while the store from init() still works. The failing store is put
        // in place afterwards and before start(), so the application meets an existing password
        // with no usable keyring.
        await(security.setupPassword(QStringLiteral("hunter22")), 60000);
        journal.close();
        auto store = std::make_shared<FakeCredentialStore>();
        store->failing = true;
        platform->setCredentialStore(store);
        start(dir.path());
        const auto notices = [this] {
            QStringList texts;
            for (const QLabel *label :
                 window->findChildren<QLabel *>(QStringLiteral("transientNotice"))) {
                texts.append(label->text());
            }
            return texts;
        };
        // Comparing the whole list demands exactly one notice with exactly this text; a duplicate
        // would fail too. It is polled because the notice may appear after start() has returned.
        QTRY_COMPARE(notices(), QStringList{AppLocalizations::current().homeNoKeyring()});
        // Typing the password tries to store the key again, and fails again: no new notice.
        QVERIFY(await(app->security().recoverWithPassword(QStringLiteral("hunter22")), 60000));
        QCOMPARE(notices().size(), 1);
    }

    // The first preferred language decides. In the "french" row Korean comes second and the result
    // is still English, which is also the answer for an empty list.
    void systemLanguage_isKoreanOrEnglish_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::newRow("korean") << QStringList{QStringLiteral("ko-KR"), QStringLiteral("en-US")}
                                << QStringLiteral("ko");
        QTest::newRow("french") << QStringList{QStringLiteral("fr-FR"), QStringLiteral("ko-KR")}
                                << QStringLiteral("en");
        QTest::newRow("none") << QStringList{} << QStringLiteral("en");
    }
    void systemLanguage_isKoreanOrEnglish() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(LocaleNotifier::languageFor(preferred), language);
    }

    // Offscreen, the platform's palette is light; a desktop switching it sends ThemeChange.
    void desktopAppearanceChange_followedInSystemMode() {
        QTemporaryDir dir;
        start(dir.path());
        // Plants a dark value that disagrees with the platform's light palette. The event must
        // make the application look at the platform again, which turns the flag back to light.
        themeNotifier().setPlatformDark(true);
        QVERIFY(isDarkMode());
        QEvent change(QEvent::ThemeChange);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the result can be checked on the next line.
        QApplication::sendEvent(window.get(), &change);
        QVERIFY(!isDarkMode());
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 lightTheme().palette.color(QPalette::Window));
    }

    void scrollBars_haveNoArrowButtons_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void scrollBars_haveNoArrowButtons() {
        QFETCH(QString, theme);
        QTemporaryDir dir;
        seed(dir.path(), theme, std::nullopt);
        start(dir.path());
        // The bar is a child of the window but lives on the stack. It is destroyed first, at the
        // end of the function, and removes itself from its parent.
        QScrollBar bar(Qt::Vertical, window.get());
        bar.setRange(0, 100);
        bar.resize(10, 200);
        // Filled in by hand because QScrollBar's own initStyleOption() is protected. The style
        // computes the arrow rectangles from these values, and an empty rectangle means no arrow
        // is laid out.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.maximum = 100;
        option.pageStep = 10;
        option.subControls = QStyle::SC_All;
        for (const QStyle::SubControl arrow :
             {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            QVERIFY(
                bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty());
        }
    }

    void checkBoxesAndFocus_showInEitherLook_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void checkBoxesAndFocus_showInEitherLook() {
        QFETCH(QString, theme);
        QTemporaryDir dir;
        seed(dir.path(), theme, std::nullopt);
        start(dir.path());
        const AppTheme &look = themeFor(theme == u"dark");
        // How many pixels of `image` lie close to `colour`.
        const auto count = [](const QImage &image, const QColor &colour) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The three channel differences are added and the sum is compared with 60; the
                    // resulting bool counts as 0 or 1. Differences of 20, 20 and 19 give 59 and
                    // count, while 20 in each channel gives 60 and does not.
                    n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                             std::abs(c.blue() - colour.blue()) <
                         60;
                }
            }
            return n;
        };
        auto *box = new QCheckBox(QStringLiteral("Events"), window.get());
        box->adjustSize();
        box->show();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // Grabs the indicator's rectangle alone, so that the label, which may be drawn in the same
        // text colour, does not add to the count. The outline of an unchecked box must be visible
        // by itself.
        const QImage unchecked = box->grab(indicator).toImage();
        QVERIFY(count(unchecked, look.palette.color(QPalette::WindowText)) > 10);

        auto *field = new QLineEdit(window.get());
        field->setGeometry(10, 10, 200, 30);
        field->show();
        // The zero before focusing is the control: it shows that the focus colour is otherwise
        // absent, so the pixels counted afterwards come from the focus mark.
        QVERIFY(count(field->grab().toImage(), look.focus) == 0);
        // Gives focus as the Tab key would. hasFocus() becomes true only once the window is
        // active, hence the polling.
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(count(field->grab().toImage(), look.focus) > 100);
    }

    void closingWindow_quitsAfterShutdown() {
        QTemporaryDir dir;
        start(dir.path());
        window->close();
        // Polled because the window may stay up while the shutdown runs and be hidden only later,
        // after close() has returned.
        QTRY_VERIFY(!window->isVisible());
    }
};

// Creates the QApplication and runs the private slots as tests. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
