/*
 * Clicks and types its way through the settings screen, its panels and their dialogs, then checks
 * the widget texts, the stored settings and, for bug reports, what a development server received.
 * Two tests start the whole application over a directory and reach the screen from the calendar;
 * the others build one panel or dialog directly on the fixture's services. A click on a tile
 * returns while its dialog is still open, so a test picks that dialog up as the active modal
 * widget and goes on driving it. The fixture is built anew for each test, and cleanup also puts
 * back the process-wide language and theme.
 */
#include "ui/settings/options_screen.h"
#include "core/account/apple_sign_in_service.h"
#include "core/calendar/calendar_session.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/apple_id_provider.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/url_launcher.h"
#include "core/settings/app_settings.h"
#include "core/settings/bug_report_service.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/security_test_fixture.h"
#include "ui/calendar/calendar_widget.h"
#include "ui/common/busy_button.h"
#include "ui/common/theme_notifier.h"
#include "ui/home/home_screen.h"
#include "ui/password/password_dialog_base.h"
#include "ui/settings/account_panel.h"
#include "ui/settings/bug_report_dialog.h"
#include "ui/settings/confirmation_dialog.h"
#include "ui/settings/language_dialog.h"
#include "ui/settings/media_panel.h"
#include "ui/settings/more_panel.h"
#include "ui/settings/settings_tile.h"
#include "ui/shell/my_app.h"
#include "ui/shell/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Upper limit for waits on password work. The waits end as soon as their condition holds, so the
// 30 seconds are spent only when a test is about to fail.
constexpr int kDerivationWaitMs = 30000;
// Eight characters, well past the length check: "abc" is refused as too short in the rows below,
// while "abcd" already gets through to the comparison with the second field.
const QString kPassword = QStringLiteral("hunter22");

// The image picker answers with one file, as a user picking it would.
class PickingFileDialogs : public FileDialogs {
public:
    explicit PickingFileDialogs(QString path) : m_path(std::move(path)) {}
    // The future is finished before it is returned, and both filters are ignored. The display name
    // is "shot.png" whatever path was given.
    QFuture<QList<PickedFile>> pickFiles(bool, const QStringList &) override {
        return QtFuture::makeReadyFuture(QList<PickedFile>{{m_path, QStringLiteral("shot.png")}});
    }
    // A finished future around an empty optional, meaning that no target was chosen. The optional
    // is spelled out so that the future gets the declared result type.
    QFuture<std::optional<QString>> saveFile(const QString &) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }

private:
    QString m_path;
};

// Keeps the addresses in the order of the calls and reports success, so a test can compare the
// whole list without a browser being started.
class RecordingUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override {
        opened.append(url);
        return true;
    }
    bool openFile(const QString &) override { return false; }
    QList<QUrl> opened;
};

// Apple's answer at a repeated sign-in: a user id and a name, no e-mail address.
class NamedAppleIdProvider : public AppleIdProvider {
public:
    // The name parts go in as "Min" and then "Kim", while the panel is expected to show "Kim Min",
    // so a panel that merely joined them in this order would be noticed.
    QFuture<AppleIdCredential> requestCredential() override {
        return QtFuture::makeReadyFuture(AppleIdCredential{QStringLiteral("apple-user"),
                                                           std::nullopt, QStringLiteral("Min"),
                                                           QStringLiteral("Kim")});
    }
};

// The reports the development server has received.
QJsonArray receivedReports(const DevServerProcess &server) {
    // The manager is the parent of its replies, so a reply that has not finished when the wait
    // gives up is destroyed together with this local. The result is then an empty array.
    QNetworkAccessManager manager;
    QNetworkRequest request(server.url().resolved(QUrl(QStringLiteral("/bug-reports"))));
    request.setRawHeader("X-API-Key", DevServerProcess::kApiKey.toUtf8());
    QNetworkReply *reply = manager.get(request);
    // The spy is connected before the event loop runs again, so the finished signal cannot slip
    // past between the request and the wait.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000)) {
        return {};
    }
    // Deletion is put off until control returns to the event loop, which is why the reply can
    // still be read in the next statement.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll())
        .object()
        .value(QStringLiteral("reports"))
        .toArray();
}

// Null when no modal dialog is open. A qobject_cast of null is null again, so the callers need a
// single QVERIFY for both "no dialog" and "a dialog of another kind".
QWidget *activeDialog() {
    return QApplication::activeModalWidget();
}

// Searches the whole subtree for an object that matches both the type and the object name. A null
// parent gives null, so lookups can be chained and a missing widget turns up at the final check.
template <typename T>
T *child(QWidget *parent, const QString &name) {
    return parent ? parent->findChild<T *>(name) : nullptr;
}

}  // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot it is named after, and the plain private methods are helpers that are not run by
// themselves.
class OptionsScreenTest : public QObject {
    Q_OBJECT

private:
    // Asks for the current texts at each call, so an expected value follows a language switch made
    // earlier in the same test.
    const AppLocalizations &texts() { return AppLocalizations::current(); }

    // The whole application over `dir`, as the runner starts it.
    void startApp(const QString &dir) {
        // The QVERIFY at the end leaves just this helper, not the test that called it. The tests
        // therefore still check the screen they get from openSettingsFromCalendar before they use
        // it.
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(1000, 760);
        m_app = Startup::run(m_window.get(), dir, m_fixture->platform);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Reports a failure as null, because the bare return inside QVERIFY does not fit a function
    // with a result. It needs the calendar to be on show, since the button is looked up inside it.
    OptionsScreen *openSettingsFromCalendar() {
        auto *calendar = m_window->findChild<CalendarWidget *>();
        auto *button = child<QToolButton>(calendar, QStringLiteral("settingsButton"));
        if (!button || !button->isVisible()) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        // The settings screen takes the place of the window's central widget rather than opening
        // as a window of its own, so that is where it is looked for after the click.
        auto *settings = qobject_cast<OptionsScreen *>(m_window->centralWidget());
        // A widget put into a shown window appears once the event loop has run.
        return settings && QTest::qWaitFor([settings] { return settings->isVisible(); }) ? settings
                                                                                         : nullptr;
    }
    void clickTile(QWidget *panel, const QString &name) {
        auto *tile = child<SettingsTile>(panel, name);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    // Types into the dialog's password fields and submits.
    void submitPasswords(QWidget *dialog, const QList<std::pair<QString, QString>> &fields) {
        // An empty text sends no keys and leaves its field untouched, which is how the rows with
        // missing input are made. The names have to match the object names in the dialog at hand.
        for (const auto &[name, text] : fields) {
            auto *field = child<QLineEdit>(dialog, name);
            QVERIFY(field);
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(child<BusyButton>(dialog, QStringLiteral("confirmButton")),
                          Qt::LeftButton);
    }
    // Busy and enabled are asked separately, because a button could be enabled again and still
    // show its busy state. After a refused input the user must be able both to try again and to
    // cancel.
    void verifyButtonsEnabled(QWidget *dialog) {
        QVERIFY(child<BusyButton>(dialog, QStringLiteral("confirmButton"))->isEnabled());
        QVERIFY(!child<BusyButton>(dialog, QStringLiteral("confirmButton"))->isBusy());
        QVERIFY(child<QPushButton>(dialog, QStringLiteral("cancelButton"))->isEnabled());
    }

    // Holds the store, settings, platform and security service that windows and panels are built
    // on, so it has to outlive them.
    std::unique_ptr<SecurityFixture> m_fixture;
    // Looks the service up at each call, since the recovery test replaces it in the fixture. A
    // reference kept from before that replacement would dangle.
    SecurityService &security() { return *m_fixture->security; }
    std::unique_ptr<QMainWindow> m_window;
    MyApp *m_app = nullptr;  // the window's

private Q_SLOTS:
    // Runs before each test and before each row of a data-driven test, so no row sees settings or
    // a password stored by the one before.
    void init() { m_fixture = std::make_unique<SecurityFixture>(); }
    void cleanup() {
        // Cleanup also runs after a failed check, which may have left a dialog open. A modal
        // dialog would keep input from the windows of the tests that follow, so it is closed
        // first.
        if (QWidget *dialog = activeDialog()) {
            dialog->close();
        }
        // The window goes before the fixture because the application in it was started on the
        // fixture's platform.
        m_window.reset();
        m_fixture.reset();
        // Both notifiers belong to the process, not to the fixture. Without the reset, a language
        // chosen in one test would still hold in the next and break its text comparisons.
        localeNotifier().setValue(std::nullopt);
        themeNotifier().setValue(ThemeMode::system);
    }

    void settingsButton_opensScreenAtAccount_backReturnsHome() {
        m_fixture->hive.close();
        QTemporaryDir dir;
        startApp(dir.path());
        OptionsScreen *settings = openSettingsFromCalendar();
        QVERIFY(settings);
        QCOMPARE(settings->currentSection(), int(OptionsScreen::account));
        QVERIFY(settings->panel(OptionsScreen::sync));
        QCOMPARE(child<QLabel>(settings, QStringLiteral("versionFooter"))->text(),
                 QStringLiteral("App version 1.0.2"));
        // Leaving from Media gives the last check its meaning: a screen that remembered its
        // section would open there the next time, not at Account.
        QTest::mouseClick(child<QToolButton>(settings, QStringLiteral("rail_media")),
                          Qt::LeftButton);
        QCOMPARE(settings->currentSection(), int(OptionsScreen::media));
        QTest::keyClick(settings, Qt::Key_Escape);
        // The old settings pointer is not used past this point, as another widget has taken its
        // place in the window. It is assigned afresh below.
        QTRY_VERIFY(qobject_cast<HomeScreen *>(m_window->centralWidget()));
        // Each opening starts at Account.
        settings = openSettingsFromCalendar();
        QVERIFY(settings);
        QCOMPARE(settings->currentSection(), int(OptionsScreen::account));
    }

    void namingRuleTile_showsStoredRule_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("subtitle");
        // A prefix is stored although the rule has no use for it. The subtitle must not mention
        // it; only the custom row may show its prefix, as in "Custom prefix (Trip)".
        QTest::newRow("original") << "original"
                                  << "Tarno"
                                  << "Original filename";
        QTest::newRow("custom") << "custom"
                                << "Trip"
                                << "Custom prefix (Trip)";
        QTest::newRow("date") << "date"
                              << "Trip"
                              << "Date-based";
        // A stored rule the panel does not know is shown like the date rule, not as an empty or
        // raw value.
        QTest::newRow("unknown") << "someday"
                                 << "Trip"
                                 << "Date-based";
    }
    void namingRuleTile_showsStoredRule() {
        QFETCH(QString, rule);
        QFETCH(QString, prefix);
        QFETCH(QString, subtitle);
        // Both writes are awaited before the panel is built, so it finds the row's values when it
        // first reads the settings.
        await(m_fixture->settings.setDownloadNamingRule(rule));
        await(m_fixture->settings.setDownloadCustomPrefix(prefix));
        MediaPanel panel(m_fixture->settings, m_fixture->hive.paths());
        auto *tile = child<SettingsTile>(&panel, QStringLiteral("namingRuleTile"));
        QVERIFY(tile);
        QCOMPARE(tile->subtitle(), subtitle);
    }

    void languageDialog_switchesEveryTextAndStoresTheChoice() {
        // The order matters here: the language is written, the fixture's store is closed, and then
        // the application opens the same directory and finds "ko" in it.
        await(m_fixture->settings.setLocale(QStringLiteral("ko")));
        m_fixture->hive.close();
        // The stored Korean stands for a Korean system: choosing English must override it.
        startApp(m_fixture->dir.path());
        OptionsScreen *settings = openSettingsFromCalendar();
        QVERIFY(settings);
        QCOMPARE(child<QLabel>(settings, QStringLiteral("screenTitle"))->text(),
                 QStringLiteral("설정"));
        settings->selectSection(OptionsScreen::more);
        QWidget *more = settings->panel(OptionsScreen::more);
        clickTile(more, QStringLiteral("languageTile"));
        auto *dialog = qobject_cast<LanguageDialog *>(activeDialog());
        QVERIFY(dialog);
        QListWidget *list = dialog->list();
        // A list takes mouse input through its viewport, and the item rectangle is given in
        // viewport coordinates, so the click goes there and not to the list itself. Row 2 is
        // English and row 0, used further down, is the system default.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        // With nothing stored, value_or gives an empty string, so the comparison fails with a
        // readable message instead of reading an empty optional.
        QCOMPARE(m_app->settings().getLocale().value_or(QString()), QStringLiteral("en"));
        // The same screen object is asked again without being reopened, which shows that an open
        // screen changes its texts in place.
        QCOMPARE(child<QLabel>(settings, QStringLiteral("screenTitle"))->text(),
                 QStringLiteral("Settings"));
        QCOMPARE(child<QToolButton>(settings, QStringLiteral("rail_account"))->text(),
                 QStringLiteral("Account"));
        // The tile may catch up a little later than the labels, so its subtitle is polled.
        QTRY_COMPARE(child<SettingsTile>(more, QStringLiteral("languageTile"))->subtitle(),
                     QStringLiteral("English"));

        // Going back to the system default removes the stored choice instead of storing another
        // value, so the setting and the notifier must both end up empty.
        clickTile(more, QStringLiteral("languageTile"));
        dialog = qobject_cast<LanguageDialog *>(activeDialog());
        QVERIFY(dialog);
        list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QVERIFY(!m_app->settings().getLocale());
        QVERIFY(!localeNotifier().value());
        // The expected text comes from the current localization and not from a literal, because
        // the language now depends on the system that runs the test.
        QTRY_COMPARE(child<SettingsTile>(more, QStringLiteral("languageTile"))->subtitle(),
                     texts().settingsSystemDefault());
    }

    void detectionSwitches_storeEachType() {
        // With nothing stored, phone detection starts off and card detection starts on. One click
        // on each turns both round, and the untouched nationalId must stay on, which shows that
        // the types are stored separately.
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        auto *phone = child<QCheckBox>(&panel, QStringLiteral("sensitive_phone"));
        auto *card = child<QCheckBox>(&panel, QStringLiteral("sensitive_cardNumber"));
        QVERIFY(phone && card);
        QVERIFY(!phone->isChecked());
        QVERIFY(card->isChecked());
        phone->click();
        card->click();
        QVERIFY(m_fixture->settings.getSensitiveDetection(QStringLiteral("phone")));
        QVERIFY(!m_fixture->settings.getSensitiveDetection(QStringLiteral("cardNumber")));
        QVERIFY(m_fixture->settings.getSensitiveDetection(QStringLiteral("nationalId")));
    }

    void legalPages_openOnlyWebAddresses() {
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        // The web schemes http and https get through. The file, javascript and mailto addresses
        // and the empty one must be dropped before the launcher is called, so two of the six
        // arrive, in their original order.
        for (const char *address :
             {"https://tarno.example/privacy", "http://tarno.example/terms", "file:///etc/passwd",
              "javascript:alert(1)", "mailto:a@b.c", ""}) {
            MorePanel::openLegalPage(*launcher, QUrl(QString::fromUtf8(address)));
        }
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between macro arguments.
        QCOMPARE(launcher->opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://tarno.example/privacy")),
                              QUrl(QStringLiteral("http://tarno.example/terms"))}));
    }

    void accountPanel_appleSignInShowsNameAndDeleteSignsOut() {
        // The objects handed to the panel are declared before it, so the panel is destroyed first
        // and they are still there while it goes.
        MemoCommands commands(m_fixture->hive);
        const PlatformPlugins &platform = m_fixture->platform;
        CalendarSession calendar(platform.credentialStore(), platform.urlLauncher(),
                                 platform.clock(), commands);
        NamedAppleIdProvider provider;
        AppleSignInService apple(m_fixture->settings, provider);
        AccountPanel panel(calendar, apple);
        panel.show();
        QTest::mouseClick(child<QPushButton>(&panel, QStringLiteral("appleSignInButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(child<QLabel>(&panel, QStringLiteral("accountName")));
        QCOMPARE(child<QLabel>(&panel, QStringLiteral("accountName"))->text(),
                 QStringLiteral("Kim Min"));
        QCOMPARE(child<QLabel>(&panel, QStringLiteral("accountStatus"))->text(),
                 texts().accountConnectedWithApple());
        // An Apple account brings no calendar with it, so the panel must not offer calendar sync
        // in this state.
        QVERIFY(!child<QWidget>(&panel, QStringLiteral("calendarSyncButton")));

        QTest::mouseClick(child<QPushButton>(&panel, QStringLiteral("deleteAccountButton")),
                          Qt::LeftButton);
        auto *dialog = qobject_cast<ConfirmationDialog *>(activeDialog());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The Google button belongs to the signed-out state, so its return shows that the panel
        // has rebuilt itself after the confirmation.
        QTRY_VERIFY(child<QPushButton>(&panel, QStringLiteral("googleSignInButton")));
        QVERIFY(!apple.isSignedIn());
        QVERIFY(!m_fixture->settings.getAppleUserId());
    }

    // The rows follow the order of the checks: an empty password is reported as empty although it
    // is also too short, "abc" matches its repeat but has only three characters, and "abcd"
    // against "abce" is long enough and differs in the last letter. A _data slot runs before init,
    // so m_fixture must not be used here; texts() does not need it.
    void setPassword_badInput_showsErrorWithButtonsEnabled_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << ""
                               << "" << texts().passwordErrorEmpty();
        QTest::newRow("threeTwice") << "abc"
                                    << "abc" << texts().passwordErrorTooShort();
        QTest::newRow("differentFour") << "abcd"
                                       << "abce" << texts().passwordErrorMismatch();
    }
    void setPassword_badInput_showsErrorWithButtonsEnabled() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, error);
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        panel.show();
        // A new fixture has no password yet, so the tile offers to set one rather than to change
        // it.
        QCOMPARE(child<SettingsTile>(&panel, QStringLiteral("passwordTile"))->title(),
                 texts().passwordSetButton());
        clickTile(&panel, QStringLiteral("passwordTile"));
        auto *dialog = qobject_cast<PasswordDialogBase *>(activeDialog());
        QVERIFY(dialog);
        submitPasswords(dialog, {{QStringLiteral("passwordField"), first},
                                 {QStringLiteral("confirmField"), second}});
        // Compared without waiting: these errors come from the input alone and are there when the
        // click returns.
        QCOMPARE(dialog->errorText(), error);
        verifyButtonsEnabled(dialog);
    }

    void setPassword_valid_turnsTileIntoChangePassword() {
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        panel.show();
        clickTile(&panel, QStringLiteral("passwordTile"));
        auto *dialog = qobject_cast<PasswordDialogBase *>(activeDialog());
        QVERIFY(dialog);
        submitPasswords(dialog, {{QStringLiteral("passwordField"), kPassword},
                                 {QStringLiteral("confirmField"), kPassword}});
        // Deriving the key takes time, so the unlocked state is awaited with the long limit. The
        // same panel must then rename its tile without being rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT(security().isUnlocked(), kDerivationWaitMs);
        QTRY_COMPARE(child<SettingsTile>(&panel, QStringLiteral("passwordTile"))->title(),
                     texts().settingsChangePassword());
    }

    // A new password would leave every secured memo unreadable: the key is restored with
    // the existing one instead.
    void setPassword_inRecovery_asksForTheExistingPassword() {
        // Setting up a password first leaves its data in the store and the key among the
        // credentials, which is the state that the next steps then damage.
        await(security().setupPassword(kPassword), kDerivationWaitMs);
        // Takes away the saved key while the password data stays in the store, as when a system
        // keyring has been lost.
        m_fixture->credentials->entries.clear();
        // The old service is still unlocked from the setup. A new one on the same store has to
        // work out its state from what is saved, finds the password data without its key and
        // reports recovery.
        m_fixture->security =
            std::make_unique<SecurityService>(m_fixture->hive, m_fixture->platform);
        await(security().init());
        QCOMPARE(security().state(), SecurityState::recovery);
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        panel.show();
        clickTile(&panel, QStringLiteral("passwordTile"));
        auto *dialog = qobject_cast<PasswordDialogBase *>(activeDialog());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), texts().passwordReenterTitle());
        // There is no second field because an existing password is asked for; a typing mistake
        // shows up when it is checked, so it need not be repeated.
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("confirmField")));
        submitPasswords(dialog, {{QStringLiteral("passwordField"), kPassword}});
        QTRY_VERIFY_WITH_TIMEOUT(security().isUnlocked(), kDerivationWaitMs);
        QVERIFY(security().verifyPassword(kPassword));
    }

    // The first four rows fail on the form itself, before the current password matters: a missing
    // current password, a missing new one, three characters, and two entries that differ.
    void changePassword_errors_keepDialogOpenWithButtonsEnabled_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        QTest::newRow("noCurrent") << ""
                                   << "abcd"
                                   << "abcd" << texts().passwordErrorEmpty();
        QTest::newRow("noNew") << kPassword << ""
                               << "" << texts().passwordErrorEmpty();
        QTest::newRow("shortNew") << kPassword << "abc"
                                  << "abc" << texts().passwordErrorTooShort();
        QTest::newRow("mismatch") << kPassword << "abcd"
                                  << "abce" << texts().passwordErrorMismatch();
        // The new password is long enough and repeated correctly, so nothing but the check of the
        // current password can refuse this row.
        QTest::newRow("wrongCurrent") << "not it"
                                      << "abcd"
                                      << "abcd" << texts().passwordErrorCurrentIncorrect();
    }
    void changePassword_errors_keepDialogOpenWithButtonsEnabled() {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        // The password has to exist before the panel is built, as the tile is expected to offer a
        // change from the start.
        await(security().setupPassword(kPassword), kDerivationWaitMs);
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        panel.show();
        QCOMPARE(child<SettingsTile>(&panel, QStringLiteral("passwordTile"))->title(),
                 texts().settingsChangePassword());
        clickTile(&panel, QStringLiteral("passwordTile"));
        auto *dialog = qobject_cast<PasswordDialogBase *>(activeDialog());
        QVERIFY(dialog);
        submitPasswords(dialog, {{QStringLiteral("currentField"), current},
                                 {QStringLiteral("newField"), fresh},
                                 {QStringLiteral("confirmField"), confirmation}});
        // Polled with the long limit, because the wrongCurrent row gets its error only after the
        // current password has been checked, unlike the errors found in the form.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->errorText(), error, kDerivationWaitMs);
        QVERIFY(dialog->isVisible());
        verifyButtonsEnabled(dialog);
        // Whatever the error was, the old password must still be the valid one.
        QVERIFY(security().verifyPassword(kPassword));
    }

    void changePassword_right_closesAndChangesIt() {
        await(security().setupPassword(kPassword), kDerivationWaitMs);
        MorePanel panel(m_fixture->settings, security(), m_fixture->platform);
        panel.show();
        clickTile(&panel, QStringLiteral("passwordTile"));
        // The dialog may be deleted when it closes. A QPointer then turns null, so the wait below
        // can test for "gone" before it asks for "hidden" and does not touch a dead object.
        QPointer<QWidget> dialog = activeDialog();
        QVERIFY(dialog);
        submitPasswords(dialog, {{QStringLiteral("currentField"), kPassword},
                                 {QStringLiteral("newField"), QStringLiteral("fresh one")},
                                 {QStringLiteral("confirmField"), QStringLiteral("fresh one")}});
        // The window keeps answering while the worker re-encrypts.
        QVERIFY(child<BusyButton>(dialog, QStringLiteral("confirmButton"))->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), kDerivationWaitMs);
        QVERIFY(security().verifyPassword(QStringLiteral("fresh one")));
    }

    void bugReport_onlySpaces_isRefusedAndNothingSent() {
        DevServerProcess server;
        server.useInThisProcess();
        BugReportDialog dialog(m_fixture->platform.fileDialogs());
        dialog.show();
        // Four blanks count as no description at all: the text is judged without its surrounding
        // spaces.
        QTest::keyClicks(dialog.descriptionField(), QStringLiteral("    "));
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        QCOMPARE(dialog.errorText(), texts().bugDescribeIssue());
        QVERIFY(!dialog.isSending());
        QVERIFY(dialog.isVisible());
        // Asking the server itself shows that nothing was sent, beyond the dialog saying that it
        // is not sending.
        QVERIFY(receivedReports(server).isEmpty());
    }

    void bugReport_submitted_reachesServer() {
        DevServerProcess server;
        server.useInThisProcess();
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        // The length is given by hand: eight bytes of PNG signature and ten of "fake image" make
        // 18. The first byte is not valid text, so the file has to travel in an encoding such as
        // Base64.
        const QByteArray bytes("\x89PNG\r\n\x1a\nfake image", 18);
        {
            // The inner scope closes the file, which writes out its buffer, before the dialog gets
            // to read it.
            QFile file(shot);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // The picker is exchanged before the dialog is built, because the dialog is given its file
        // dialogs at construction.
        m_fixture->platform.setFileDialogs(std::make_shared<PickingFileDialogs>(shot));
        QWidget host;
        host.show();
        // Created on the heap since it deletes itself on closing, which a sent report may bring
        // about. For that reason the dialog is not touched after the answer has arrived; if it
        // stays open, the host deletes it.
        auto *dialog = new BugReportDialog(m_fixture->platform.fileDialogs(), &host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QTest::keyClicks(dialog->descriptionField(), QStringLiteral("  The list stays empty  "));
        QTest::keyClicks(dialog->stepsField(), QStringLiteral("Open March"));
        // Index 1 is the type that arrives at the server as "ui".
        dialog->typeBox()->setCurrentIndex(1);
        // Changing the type keeps what was typed.
        QCOMPARE(dialog->descriptionField()->toPlainText(),
                 QStringLiteral("  The list stays empty  "));
        QTest::mouseClick(dialog->screenshotButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->hasScreenshot());
        QCOMPARE(dialog->screenshotButton()->text(), texts().bugScreenshotAttached());
        // The spy has to exist before the click, or a quick answer could be missed. Its first
        // argument is the HTTP status, 200 for an accepted report.
        QSignalSpy answered(dialog, &BugReportDialog::answered);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(answered.wait(BugReportService::kTimeoutMs));
        QCOMPARE(answered.first().first().toInt(), 200);
        const QJsonArray reports = receivedReports(server);
        QCOMPARE(reports.size(), 1);
        const QJsonObject report = reports.first().toObject();
        QCOMPARE(report.value(QStringLiteral("reportType")).toString(), QStringLiteral("ui"));
        // The two spaces typed on either side stay in the field, as checked above, but are trimmed
        // from what is sent.
        QCOMPARE(report.value(QStringLiteral("description")).toString(),
                 QStringLiteral("The list stays empty"));
        QCOMPARE(report.value(QStringLiteral("steps")).toString(), QStringLiteral("Open March"));
        QCOMPARE(report.value(QStringLiteral("screenshot")).toString(),
                 QString::fromLatin1(bytes.toBase64()));
        QVERIFY(report.value(QStringLiteral("deviceInfo"))
                    .toString()
                    .startsWith(QStringLiteral("Platform: linux\n")));
    }

    void bugReport_unreachableServer_keepsDialogOpenForRetry() {
        // Listening on a port chosen by the system and closing it again yields an address on this
        // machine where nothing answers, so no fixed port number has to be assumed free.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("TARNO_REGISTRY_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        BugReportDialog dialog(m_fixture->platform.fileDialogs());
        dialog.show();
        QTest::keyClicks(dialog.descriptionField(), QStringLiteral("Sync stops"));
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        // Waits two seconds longer than the service's own limit, so the error is still seen if the
        // attempt ends by timeout rather than by a refused connection.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.errorText(), texts().bugSendFailed(),
                                  BugReportService::kTimeoutMs + 2000);
        // The variable holds for the whole process and would send later reports to the dead port
        // as well.
        qunsetenv("TARNO_REGISTRY_URL");
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.submitButton()->isEnabled());
        // The text must survive the failure, so that pressing the same button again is enough to
        // retry.
        QCOMPARE(dialog.descriptionField()->toPlainText(), QStringLiteral("Sync stops"));
    }
};

// QTEST_MAIN supplies a QApplication, which widgets need. The .moc include follows because a class
// with Q_OBJECT that is defined in a .cpp file needs its generated code compiled in here.
QTEST_MAIN(OptionsScreenTest)
#include "options_screen_test.moc"
