// The Tarno runner: opens the main window, registers the platform plug-ins with App
// and hands over to App's start-up routine.
#include "core/calendar/calendar_session.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/linux_biometrics.h"
#include "core/platform/local_time_zone.h"
#include "core/platform/path_error.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/api_config.h"
#include "ui/common/theme_notifier.h"
#include "ui/media/media_viewers.h"
#include "ui/settings/options_screen.h"
#include "ui/shell/my_app.h"
#include "ui/shell/startup.h"

#include "app_directories.h"
#include "build_info.h"
#include "desktop_clipboard.h"
#include "desktop_file_dialogs.h"
#include "desktop_url_launcher.h"
#include "fetching_url_launcher.h"
#include "keychain_credential_store.h"
#include "main_window.h"
#include "memory_credential_store.h"
#include "qt_options.h"
#include "running_instance.h"
#include "screenshot.h"
#include "termination_signals.h"
#include "test_control.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#elif defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

// How long the end of the program waits for saves that closing screens started.
constexpr int kShutdownSaveMs = 5000;

// Returns 1 so that a check in main can report and leave in one statement, as in return fail(...).
int fail(const QString &line) {
    std::fprintf(stderr, "tarno: %s\n", qPrintable(line));
    return 1;
}

// An installed demo keeps the stand-in bridge in Tarno's private library directory,
// where App does not look by itself.
void useInstalledBridge() {
    // A value set from outside wins. Unset and empty count the same here, so an empty variable
    // still gets the installed path.
    if (!qEnvironmentVariableIsEmpty("TARNO_BRIDGE_PATH")) {
        return;
    }
    // The private directory is given relative to the executable's, so a moved installation still
    // finds its library; cleanPath folds the ".." steps. applicationDirPath() needs the
    // application object, so this runs only after main has created it.
    const QString installed = QDir::cleanPath(
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/" TARNO_PRIVATE_LIBDIR_FROM_BINDIR "/libtailscale_bridge.so"));
    // When no such file exists the variable is left alone, and App looks for the bridge in its own
    // way.
    if (QFileInfo::exists(installed)) {
        qputenv("TARNO_BRIDGE_PATH", QFile::encodeName(installed));
    }
}

// The process holds the encryption key and, briefly, passwords: in release builds no
// core file is written and other processes of the user cannot attach to read them.
// Debug builds stay open to debuggers.
void keepMemoryPrivate() {
#if !defined(QT_DEBUG)
#if defined(Q_OS_LINUX)
    // A refusal is only reported: the program still starts, with the system's default in force.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        std::perror("tarno: warning: prctl(PR_SET_DUMPABLE)");
    }
#elif defined(Q_OS_UNIX)
    // Both the soft and the hard limit are zero, so an unprivileged process cannot raise the limit
    // again later.
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0) {
        std::perror("tarno: warning: setrlimit(RLIMIT_CORE)");
    }
#endif
#endif
}

}  // namespace

// Runs in an order that matters: process-wide settings, then the options, which are checked before
// any window or directory is touched, then the data directory and the search for a running
// instance, then plug-ins, start-up, the changes for this run, the event loop and the teardown. A
// failure on the way to the event loop returns 1 through fail().
int main(int argc, char *argv[]) {
    // Comes before everything else, so that no secret is in memory while the process can still be
    // dumped.
    keepMemoryPrivate();
    LocalTimeZone::readOnce();
    // These names decide where QSettings stores its values and what AppDataLocation resolves to.
    // They must be set before the data directory is worked out and before MainWindow reads its
    // geometry.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarno"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarno"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNO_APP_ID));

    // A copy of argv, because QCoreApplication::arguments() needs an application object and none
    // exists yet. QApplication later receives the untouched argv with Qt's own options still in
    // it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarno, a memo journal.\n") +
                                     QtOptions::summary());
    // The parser is run with parse(), not process(), so it neither prints nor exits by itself;
    // help and version are answered by hand below.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep memos, settings and attachments in <dir> (also TARNO_DATA_DIR)."),
        QStringLiteral("dir"));
    parser.addOption(dataDirOption);
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the window to <path> once it is drawn, then quit."),
        QStringLiteral("path"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Window size for --screenshot, as WxH."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("Look for this run: light or dark."),
                                         QStringLiteral("light|dark"));
    const QCommandLineOption localeOption(QStringLiteral("locale"),
                                          QStringLiteral("Language for this run: en or ko."),
                                          QStringLiteral("en|ko"));
    const QCommandLineOption pageOption(
        QStringLiteral("page"),
        QStringLiteral("Page for --screenshot: the day's memos or timeline, the event dialog "
                       "for the selected day, or the settings screen, optionally at a section "
                       "(account, sync, media, more, info) with the button of that object name "
                       "pressed (a dialog opens)."),
        QStringLiteral("memos|timeline|event|settings[:section[:button]]"));
    const QCommandLineOption monthOption(
        QStringLiteral("month"), QStringLiteral("Show the calendar as a month for --screenshot."));
    const QCommandLineOption searchOption(
        QStringLiteral("search"),
        QStringLiteral("Show the search screen with the results of <text> for --screenshot."),
        QStringLiteral("text"));
    const QCommandLineOption testCredentialsOption(
        QStringLiteral("test-credentials"),
        QStringLiteral("Keep credentials in memory instead of the keychain (tests only)."));
    const QCommandLineOption testBrowserOption(
        QStringLiteral("test-browser"),
        QStringLiteral("Open web pages by fetching them and following their redirects, as a "
                       "browser does once the user consents, without showing them (tests only)."));
    const QCommandLineOption testControlOption(
        QStringLiteral("test-control"),
        QStringLiteral("Take commands on standard input (tests only): \"click <text>\" presses "
                       "the visible button labelled <text>, \"texts\" lists the visible labels "
                       "and buttons."));
    const QCommandLineOption sidePanelOption(
        QStringLiteral("side-panel"),
        QStringLiteral("Show --open's attachment in the side panel beside the day (the window "
                       "must be at least 1000 wide) instead of over the whole window."));
    const QCommandLineOption openOption(
        QStringLiteral("open"),
        QStringLiteral("Attachment shown in its viewer for --screenshot: a path in the attachment "
                       "directory, or absolute. A document memo's file opens in the markdown "
                       "editor."),
        QStringLiteral("ATTACHMENT"));
    parser.addOptions({screenshotOption, sizeOption, themeOption, localeOption, pageOption,
                       monthOption, searchOption, openOption, sidePanelOption,
                       testCredentialsOption, testBrowserOption, testControlOption});
    // Answered before the window system is touched, so they work without a display.
    if (!parser.parse(QtOptions::removedFrom(arguments))) {
        // Reached for an unknown option or a missing value. Qt's options were taken out
        // beforehand, since the parser would reject them as unknown.
        return fail(parser.errorText());
    }
    // Tested before the version, so a command line with both prints the help.
    if (parser.isSet(helpOption)) {
        // No application object exists yet to name the program.
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                        QStringLiteral("tarno"))),
                   stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("tarno %s\n", TARNO_VERSION);
        return 0;
    }

    // Starts out invalid and stays so without --size; further down, a valid size is what triggers
    // the resize.
    QSize size;
    // The assignment inside the condition runs only when the option is given: "1280x800" stores
    // 1280 by 800 and passes, while "1280" yields an invalid size and ends the start.
    if (parser.isSet(sizeOption) &&
        !(size = Screenshot::parseSize(parser.value(sizeOption))).isValid()) {
        return fail(QStringLiteral("--size takes WxH, for example 1280x800"));
    }
    // value() gives an empty string for an option that was not given, so empty means no override
    // for theme, page and locale alike.
    const QString theme = parser.value(themeOption);
    if (!theme.isEmpty() && theme != u"light" && theme != u"dark") {
        return fail(QStringLiteral("--theme takes light or dark"));
    }
    const QString page = parser.value(pageOption);
    // Holds a value only when --page asks for the settings screen; later steps test this instead
    // of the page text.
    std::optional<int> settingsSection;
    if (page == u"settings") {
        settingsSection = OptionsScreen::account;
    } else if (page.startsWith(QStringLiteral("settings:"))) {
        // Fields are counted from zero between the colons: in "settings:sync:name" field 1 is
        // "sync", and field 2, the button, is read only when the screenshot is set up.
        settingsSection = OptionsScreen::sectionNamed(page.section(u':', 1, 1));
        if (!settingsSection) {
            return fail(
                QStringLiteral("--page settings: takes account, sync, media, more or info"));
        }
    } else if (!page.isEmpty() && page != u"memos" && page != u"timeline" && page != u"event") {
        return fail(
            QStringLiteral("--page takes memos, timeline, event or settings[:section[:button]]"));
    }
    const QString locale = parser.value(localeOption);
    if (!locale.isEmpty() && locale != u"en" && locale != u"ko") {
        return fail(QStringLiteral("--locale takes en or ko"));
    }

    // From here on a window system is needed. QApplication removes the options it knows from argc
    // and argv, which no longer matters to the parser, as it worked on the copy.
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/tarno.svg")));

    // The first non-empty source wins: the option, then TARNO_DATA_DIR, then the platform's
    // standard location.
    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty()) {
        dataDir = qEnvironmentVariable("TARNO_DATA_DIR");
    }
    if (dataDir.isEmpty()) {
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // A relative path is resolved against the current directory once, here, so that a later change
    // of that directory cannot move the data.
    dataDir = QDir(dataDir).absolutePath();
    // The directory has to exist before the socket name is made: canonicalPath() is empty for a
    // missing path, and all missing directories would share one name. An existing directory counts
    // as success.
    if (!QDir().mkpath(dataDir)) {
        return fail(QStringLiteral("cannot create data directory %1").arg(dataDir));
    }

    // A second start on the same directory shows the running window instead.
    const QString instanceSocket = RunningInstance::socketName(dataDir);
    // False means that nobody answered in time, and this start carries on. A raised window is a
    // success, hence the exit code 0.
    if (RunningInstance::raiseRunning(instanceSocket)) {
        std::fprintf(stderr,
                     "tarno: Tarno already runs on %s; its window was brought to the front\n",
                     qPrintable(QDir::toNativeSeparators(dataDir)));
        return 0;
    }
    // From here on SIGTERM and SIGINT wait for the event loop, which quits cleanly.
    const bool signalsCaught = TerminationSignals::install();

    ApiConfig::load();
    // Must follow the QApplication, whose directory it uses, and precede Startup::run, so that the
    // variable is in place when App starts.
    useInstalledBridge();

    // Declared before the window, so that it outlives the application the window owns.
    PlatformPlugins platform;
    MainWindow window;
    // The plug-ins are filled in before Startup::run, which receives the whole set.
    platform.setDirectories(std::make_shared<AppDirectories>(dataDir));
    // The in-memory store is used only on request; trouble with the keychain does not switch to
    // it.
    if (parser.isSet(testCredentialsOption)) {
        std::fprintf(stderr, "tarno: warning: --test-credentials keeps secrets in memory only\n");
        platform.setCredentialStore(std::make_shared<MemoryCredentialStore>());
    } else {
        platform.setCredentialStore(std::make_shared<KeychainCredentialStore>());
    }
    platform.setBiometrics(std::make_shared<LinuxBiometrics>());
    platform.setFileDialogs(std::make_shared<DesktopFileDialogs>(&window));
    platform.setClipboard(std::make_shared<DesktopClipboard>());
    if (parser.isSet(testBrowserOption)) {
        std::fprintf(stderr, "tarno: warning: --test-browser consents to sign-in pages unseen\n");
        platform.setUrlLauncher(std::make_shared<FetchingUrlLauncher>());
    } else {
        platform.setUrlLauncher(std::make_shared<DesktopUrlLauncher>());
    }

    // The returns through fail() after start-up do not delete this object: the window owns it and
    // takes it down.
    MyApp *app = nullptr;
    try {
        app = Startup::run(&window, dataDir, platform);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("cannot open data directory %1: %2")
                        .arg(dataDir, QString::fromUtf8(e.what())));
    }
    // Overrides for this run only: nothing is stored.
    if (!theme.isEmpty()) {
        // Only "light" or "dark" gets here, as other texts were refused above.
        themeNotifier().setValue(ThemeNotifier::fromText(theme));
    }
    if (!locale.isEmpty()) {
        localeNotifier().setValue(locale);
    }
    if (size.isValid()) {
        // Overrides the geometry that the MainWindow constructor restored or defaulted to.
        window.resize(size);
    }
    std::optional<SidePanelContent> open;
    if (parser.isSet(openOption)) {
        const QString attachment = parser.value(openOption);
        const PathService &tree = app->journal().paths();
        QString absolute;
        try {
            // A relative path is taken from the attachment directory, not the current one; the
            // conversion can throw, which becomes an ordinary error message here.
            absolute = QDir::isAbsolutePath(attachment) ? attachment : tree.toAbsolute(attachment);
        } catch (const std::exception &e) {
            return fail(QStringLiteral("--open: %1").arg(QString::fromUtf8(e.what())));
        }
        // Directories are refused as well as missing files.
        if (!QFileInfo(absolute).isFile()) {
            return fail(QStringLiteral("--open: no file %1").arg(absolute));
        }
        open = MediaViewers::contentFor(absolute);
        // A document memo's file opens in the markdown editor, as its card does.
        for (const Memo &memo : app->journal().getAllMemos()) {
            // The try sits inside the loop, so a memo with a bad path is skipped and the search
            // goes on with the next one.
            try {
                // Comparing QFileInfo objects rather than strings lets two spellings of the same
                // file match.
                if (memo.mdFilePath &&
                    QFileInfo(tree.toAbsolute(*memo.mdFilePath)) == QFileInfo(absolute)) {
                    // Replaces whatever contentFor chose and carries the memo along with the path.
                    open = SidePanelContent{SidePanelType::markdown, {}, 0, absolute, memo};
                    break;
                }
            } catch (const PathError &) {
                // A document path leading out of the data directory names no file of ours.
            }
        }
        // Tested only after the memos, because a file without a viewer of its own can still be
        // opened as a memo's document.
        if (!open) {
            return fail(QStringLiteral("--open: no viewer shows %1").arg(absolute));
        }
    }
    // The screenshot's settings have no entry for this page; the dialog is opened here and gets
    // into the picture as a visible dialog of the window.
    if (page == u"event") {
        app->showEventDialogWithoutSignIn();
    }
    // A screenshot opens the settings itself, once the window is drawn.
    if (settingsSection && !parser.isSet(screenshotOption)) {
        app->showSettings(*settingsSection);
    }
    if (parser.isSet(testControlOption)) {
        std::fprintf(stderr, "tarno: warning: --test-control lets standard input press buttons\n");
        new TestControl(&application);
    }
    if (parser.isSet(screenshotOption)) {
        // This only prepares the screens and starts a timer; the picture is taken inside exec(),
        // which it then ends. The values are positional and must keep the order of the fields in
        // View.
        Screenshot::takeWhenDrawn(
            &window, parser.value(screenshotOption),
            {page == u"timeline", parser.isSet(monthOption), parser.value(searchOption), open,
             parser.isSet(sidePanelOption), settingsSection, page.section(u':', 2, 2)});
    }
    // Created only after Startup::run has succeeded, because listen() removes an existing socket
    // file and requires the data directory's lock. Being declared after the window, it is
    // destroyed before the window it points to.
    RunningInstance instance(&window);
    // Failure is not fatal: this program works, but a second start cannot bring its window
    // forward.
    if (!instance.listen(instanceSocket)) {
        std::fprintf(stderr, "tarno: warning: a second start cannot reach this one at %s\n",
                     qPrintable(instanceSocket));
    }
    if (signalsCaught) {
        // Turns a caught signal into a normal quit, so the teardown below runs for SIGTERM as it
        // does for a closed window.
        auto *terminations = new TerminationSignals(&application);
        QObject::connect(terminations, &TerminationSignals::received, &application,
                         &QCoreApplication::quit);
    }
    // Normally 0; after a screenshot it is the code passed to exit(), 1 when the picture could not
    // be written.
    const int status = application.exec();
    // Screens save what they still hold as they close (an open document keeps its last
    // words), and those saves finish while the boxes are open; then pending writes reach
    // the disk and the lock files go before the process ends.
    qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Waits at most kShutdownSaveMs, so a stuck save delays the exit but cannot block it. A
    // timeout is reported and leaves the exit status unchanged.
    if (!app->memoCommands().finishPending(kShutdownSaveMs)) {
        std::fprintf(stderr, "tarno: a save was still under way at exit\n");
    }
    // The journal closes with the application, which owns it.
    delete app;
    // The remaining locals go in reverse order of declaration: instance, window, plug-ins, then
    // the QApplication, which has to outlive the widgets.
    return status;
}
