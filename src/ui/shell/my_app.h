#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <memory>

class AppSettings;
class AppStyle;
class AppleSignInService;
class CalendarSession;
class HiveService;
class HomeScreen;
class LinkPreviewService;
class MemoCommands;
class MemoSearchService;
class OptionsScreen;
class PeerDirectory;
class PlatformPlugins;
class QMainWindow;
class SecurityService;
class SyncService;
class TailscaleAuthService;
class TailscaleService;

// The application object: the top-level frame inside the main window. It builds the
// screen tree once; a change of look or language restyles and retranslates it in
// place, keeping everything the user was doing. It answers exit requests once the peer
// network is closed.
class MyApp : public QObject {
    Q_OBJECT

public:
    // Long enough to read a few sentences: a repaired file, a missing keyring.
    static constexpr int kLongNoticeMs = 12000;

    // Takes over the open `journal`, the stores over its settings box and `security`,
    // which start-up has brought up before the first screen. The runner's `platform`
    // plug-ins must outlive it.
    MyApp(QMainWindow *window, PlatformPlugins &platform, std::unique_ptr<HiveService> journal,
          std::unique_ptr<AppSettings> settings, std::unique_ptr<PeerDirectory> peers,
          std::unique_ptr<SecurityService> security);
    ~MyApp() override;

    void show();
    HiveService &journal() { return *m_journal; }
    AppSettings &settings() { return *m_settings; }
    PeerDirectory &peers() { return *m_peers; }
    CalendarSession &calendar() { return *m_calendar; }
    AppleSignInService &appleAccount() { return *m_apple; }
    LinkPreviewService &linkPreviews() { return *m_linkPreviews; }
    MemoCommands &memoCommands() { return *m_commands; }
    MemoSearchService &memoSearch() { return *m_memoSearch; }
    SecurityService &security() { return *m_security; }
    TailscaleService &tailnet() { return *m_tailnet; }
    TailscaleAuthService &tailnetRegistry() { return *m_tailnetRegistry; }
    SyncService &sync() { return *m_sync; }
    // Opens the settings screen at `section` (an OptionsScreen::Section) over the home
    // screen, as its button in the calendar does.
    void showSettings(int section);
    // The event dialog for the home screen's day without signing in first, for pictures
    // of it; saving from it still needs a signed-in account.
    void showEventDialogWithoutSignIn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Restyles in the new look, fading the old one out.
    void changeLook();
    void applyTheme();
    void applyLanguage();
    void changeLanguage();
    // Qt's own texts (standard buttons, text-field menus) in the language in force.
    void loadQtTexts(const QString &languageCode);
    // The home screen with its composer, calendar, page tabs and timeline plugged in.
    HomeScreen *buildHomeScreen();
    void openSearch(HomeScreen *home, const QString &initialQuery);
    OptionsScreen *openSettings(HomeScreen *home);
    // Puts `screen` over the whole window in place of the home screen, which is kept
    // aside with its state; the returned call brings the home screen back. Nothing
    // happens (and the call does nothing) while another screen is shown.
    std::function<void()> showOverHome(HomeScreen *home, QWidget *screen);
    // One notice for the data files that were salvaged at start-up.
    void tellRepairs(HomeScreen *home);
    void tellNoKeyring();
    // Signs in to Google when no account is, then opens the event dialog for `day`.
    void showCalendarEventDialog(HomeScreen *home, const QDate &day);
    void openCalendarEventDialog(HomeScreen *home, const QDate &day);

    QPointer<QMainWindow> m_window;
    AppStyle *m_style;
    PlatformPlugins &m_platform;
    // The services in the order they depend on each other: each one goes before those it
    // was given.
    std::unique_ptr<HiveService> m_journal;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PeerDirectory> m_peers;
    std::unique_ptr<SecurityService> m_security;
    std::unique_ptr<MemoCommands> m_commands;
    std::unique_ptr<TailscaleService> m_tailnet;
    std::unique_ptr<TailscaleAuthService> m_tailnetRegistry;
    std::unique_ptr<SyncService> m_sync;
    CalendarSession *m_calendar;
    AppleSignInService *m_apple;
    std::unique_ptr<LinkPreviewService> m_linkPreviews;
    std::unique_ptr<MemoSearchService> m_memoSearch;
    QTranslator m_qtTexts;
    bool m_exitApproved = false;
    bool m_exitPending = false;
};
