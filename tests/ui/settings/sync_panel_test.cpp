/*
 * Checks what the sync panel shows by setting the notifiers of the tailnet and sync services and
 * reading the visible texts straight afterwards. The services are real ones, built for each test
 * over a journal fixture whose clock stands still at noon on 17 December 2026, so times and the
 * recent-sync mark come out the same on each run. Most checks read the panel right after a
 * notifier has changed, without running the event loop, so the panel has to update within the
 * notification itself. Device lists are stored through the peer directory before the panel is
 * built.
 */
#include "ui/settings/sync_panel.h"

#include "core/calendar/google_sign_in.h"
#include "core/common/date_time.h"
#include "core/journal/local_change_notifier.h"
#include "core/security/security_service.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_state.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/following_url_launcher.h"
#include "support/journal_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <memory>

namespace {

// 2026-12-17 12:00 local; made after the tests' time zone is in force.
DateTime now() {
    return DateTime::fromLocal(QDate(2026, 12, 17), QTime(12, 0));
}

// Gives the time in the text form in which a device's last sync is stored; minutesBefore(9) stands
// for 11:51.
QString minutesBefore(int minutes) {
    return now().addSecs(-60 * minutes).toIsoString();
}

// The texts of the visible labels and buttons under `widget`, in creation order.
QStringList visibleTexts(const QWidget *widget) {
    QStringList texts;
    // A widget counts as visible only if its parents are shown too, so the panel must have been
    // shown. Labels come before buttons whatever the layout, and a button with an icon but no text
    // adds nothing.
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            texts << button->text();
        }
    }
    return texts;
}

// Whether the icon is drawn in the recent-sync green.
bool isGreen(const QLabel *icon) {
    // The conversion gives pixels with separate colour and alpha values whatever format the icon
    // had. A missing pixmap becomes an image of size 0, the loops do not run, and the answer is
    // false.
    const QImage image = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Nearly opaque pixels count, which leaves out soft edges, and green must lead both
            // other channels by more than 40. Red 40, green 160, blue 60 passes, as 160 exceeds 80
            // and 100; a grey has equal channels and fails.
            if (qAlpha(p) > 200 && qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class SyncPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<JournalFixture> m_journal;
    QNetworkAccessManager m_network;
    FollowingUrlLauncher m_launcher;
    std::unique_ptr<GoogleSignIn> m_signIn;
    std::unique_ptr<SecurityService> m_security;
    LocalChangeNotifier m_localChanges;
    std::unique_ptr<TailscaleService> m_tailnet;
    std::unique_ptr<TailscaleAuthService> m_registry;
    std::unique_ptr<SyncService> m_sync;

    // The caller owns the panel as a local, so it is destroyed at the end of the test, before
    // cleanup takes away the services it refers to.
    std::unique_ptr<SyncPanel> shownPanel() {
        auto panel = std::make_unique<SyncPanel>(*m_signIn, m_journal->settings, m_journal->peers,
                                                 *m_security, *m_tailnet, *m_registry, *m_sync,
                                                 m_journal->platform.clock());
        panel->resize(480, 800);
        panel->show();
        return panel;
    }

private Q_SLOTS:
    void init() {
        m_journal = std::make_unique<JournalFixture>();
        // The fixed clock has to be in place before a panel is built, since the panel is handed
        // the platform's clock at that moment.
        m_journal->platform.setClock(std::make_shared<FixedClock>(now()));
        m_signIn = std::make_unique<GoogleSignIn>(m_network, *m_journal->credentials, m_launcher);
        // The quoted name is the environment variable, the bare one a macro holding the library's
        // path from the build. It is set for each test because the missing-library test points the
        // variable elsewhere.
        qputenv("TARNO_BRIDGE_PATH", TARNO_BRIDGE_PATH);
        m_tailnet = std::make_unique<TailscaleService>(m_journal->peers, m_journal->hive.paths());
        QVERIFY(m_tailnet->initBindings());
        // From here on the order follows the dependencies: the registry needs the tailnet service,
        // and the sync service needs both of them and the security service.
        m_registry = std::make_unique<TailscaleAuthService>(*m_tailnet, m_journal->settings,
                                                            m_journal->peers);
        m_security = std::make_unique<SecurityService>(m_journal->hive, m_journal->platform);
        m_sync = std::make_unique<SyncService>(m_journal->hive, m_journal->peers, m_localChanges,
                                               *m_tailnet, *m_registry, *m_security);
    }
    void cleanup() {
        m_signIn.reset();
        // The services go in an order that removes each one before those it was given, with the
        // journal under all of them last.
        m_sync.reset();
        m_security.reset();
        m_registry.reset();
        m_tailnet.reset();
        m_journal.reset();
    }

    void libraryMissing_showsTheNoticeAndNoButtonsWhateverTheStatus() {
        qputenv("TARNO_BRIDGE_PATH", "/nonexistent/libtailscale_bridge.so");
        // The binding succeeded in init, and this second attempt must still fail: the outcome
        // follows the path now set, not the earlier success.
        QVERIFY(!m_tailnet->initBindings());
        // A stored device gives the checks below something to hide. Under a connected status its
        // name would otherwise appear as "Linux".
        await(m_journal->peers.setPeerDevices(
            {PeerDevice{QStringLiteral("hs-1"), QStringLiteral("tarno-linux-1"),
                        QStringLiteral("100.64.0.2"), std::nullopt}}));
        auto panel = shownPanel();
        for (const TailscaleStatus status :
             {TailscaleStatus::disconnected, TailscaleStatus::error, TailscaleStatus::connected}) {
            m_tailnet->statusNotifier().setValue(status);
            const QStringList texts = visibleTexts(panel.get());
            QVERIFY2(texts.contains(QStringLiteral("Sync library not found")),
                     qPrintable(texts.join(u'|')));
            QVERIFY(!texts.contains(QStringLiteral("Connect with Google")));
            QVERIFY(!texts.contains(QStringLiteral("Disconnect")));
            QVERIFY(!texts.contains(QStringLiteral("Registered Devices")));
            QVERIFY(!texts.contains(QStringLiteral("Linux")));
            QVERIFY(!texts.contains(QStringLiteral("Sync with All Devices")));
        }
    }

    void status_showsItsWordAddressErrorAndButton() {
        auto panel = shownPanel();
        QStringList texts = visibleTexts(panel.get());
        QVERIFY(texts.contains(QStringLiteral("Disconnected")));
        QVERIFY(texts.contains(QStringLiteral("Connect with Google")));
        QVERIFY(!texts.contains(QStringLiteral("Sync library not found")));

        // While connecting, neither button is offered, as there is nothing to start and no
        // connection yet to end.
        m_tailnet->statusNotifier().setValue(TailscaleStatus::connecting);
        texts = visibleTexts(panel.get());
        QVERIFY(texts.contains(QStringLiteral("Connecting...")));
        QVERIFY(!texts.contains(QStringLiteral("Connect with Google")));
        QVERIFY(!texts.contains(QStringLiteral("Disconnect")));

        // The message is set before the status, so it is already there when the panel switches to
        // the error state. Connecting again is offered from that state.
        m_tailnet->errorNotifier().setValue(QStringLiteral("control server unreachable"));
        m_tailnet->statusNotifier().setValue(TailscaleStatus::error);
        texts = visibleTexts(panel.get());
        QVERIFY(texts.contains(QStringLiteral("Error")));
        QVERIFY(texts.contains(QStringLiteral("Error: control server unreachable")));
        QVERIFY(texts.contains(QStringLiteral("Connect with Google")));

        m_tailnet->errorNotifier().setValue(std::nullopt);
        // An IPv4 and an IPv6 address joined by a comma; the panel is to show the value as it is,
        // without splitting it.
        m_tailnet->ipNotifier().setValue(QStringLiteral("100.64.0.1,fd7a::1"));
        m_tailnet->statusNotifier().setValue(TailscaleStatus::connected);
        texts = visibleTexts(panel.get());
        QVERIFY(texts.contains(QStringLiteral("Connected")));
        QVERIFY(texts.contains(QStringLiteral("IP Address: 100.64.0.1,fd7a::1")));
        QVERIFY(texts.contains(QStringLiteral("Disconnect")));
        QVERIFY(!texts.contains(QStringLiteral("Connect with Google")));
        QVERIFY(texts.contains(QStringLiteral("Registered Devices")));
        QVERIFY(texts.contains(QStringLiteral("No devices registered")));
        QVERIFY(texts.contains(QStringLiteral("Sync with All Devices")));
    }

    void deviceList_titlesAddressesLastSyncAndRecentMark() {
        m_tailnet->statusNotifier().setValue(TailscaleStatus::connected);
        // Stored but not yet published: the panel asks for the stored list.
        await(m_journal->peers.setPeerDevices({
            PeerDevice{QStringLiteral("hs-1"), QStringLiteral("tarno-MacOS-3f2a9c1d"),
                       QStringLiteral("100.64.0.2"), minutesBefore(9)},
            PeerDevice{QStringLiteral("hs-2"), QStringLiteral("tarno-linux-8e4b0000"),
                       QStringLiteral("100.64.0.3"), minutesBefore(10)},
            PeerDevice{QStringLiteral("pc"), QStringLiteral("Kitchen PC"),
                       QStringLiteral("100.64.0.4"), std::nullopt},
            PeerDevice{QStringLiteral("tab"), QStringLiteral("My ANDROID tablet"),
                       QStringLiteral("100.64.0.5"), QStringLiteral("yesterday")},
        }));
        auto panel = shownPanel();
        const QList<QWidget *> rows =
            panel->findChildren<QWidget *>(QStringLiteral("syncDeviceRow"));
        QCOMPARE(rows.size(), 4);
        // A platform word within the stored name decides the title, in upper or lower case and
        // anywhere in the name: "tarno-MacOS-3f2a9c1d" becomes "macOS" and "My ANDROID tablet"
        // becomes "Android". "Kitchen PC" contains none and is kept. A last sync that is missing
        // and one that cannot be read as a time, such as "yesterday", both give a dash.
        const QStringList expected[] = {
            {QStringLiteral("macOS"), QStringLiteral("100.64.0.2"),
             QStringLiteral("Last sync: 12/17 11:51")},
            {QStringLiteral("Linux"), QStringLiteral("100.64.0.3"),
             QStringLiteral("Last sync: 12/17 11:50")},
            {QStringLiteral("Kitchen PC"), QStringLiteral("100.64.0.4"),
             QStringLiteral("Last sync: -")},
            {QStringLiteral("Android"), QStringLiteral("100.64.0.5"),
             QStringLiteral("Last sync: -")},
        };
        // The limit for "recent" lies at ten minutes and excludes them: a sync nine minutes ago is
        // green, one exactly ten minutes ago is not, and a device without a readable time is not
        // either.
        const bool green[] = {true, false, false, false};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(visibleTexts(rows[i]), expected[i]);
            QCOMPARE(isGreen(rows[i]->findChild<QLabel *>(QStringLiteral("syncDeviceIcon"))),
                     green[i]);
        }
        QVERIFY(!visibleTexts(panel.get()).contains(QStringLiteral("No devices registered")));
    }

    void remove_asksFirstThenRemovesTheDevice() {
        m_tailnet->statusNotifier().setValue(TailscaleStatus::connected);
        await(m_journal->peers.setPeerDevices(
            {PeerDevice{QStringLiteral("pc"), QStringLiteral("Kitchen PC"),
                        QStringLiteral("100.64.0.4"), std::nullopt},
             PeerDevice{QStringLiteral("tab"), QStringLiteral("Android tablet"),
                        QStringLiteral("100.64.0.5"), std::nullopt}}));
        auto panel = shownPanel();
        const auto pressRemoveAndAnswer = [&](const QString &answer) {
            // Both rows have a button of this name and the first one found is pressed, which
            // belongs to "pc". That is why "tab" is the device left at the end.
            panel->findChild<QAbstractButton *>(QStringLiteral("syncRemoveDevice"))->click();
            QPointer<QMessageBox> dialog = panel->findChild<QMessageBox *>();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Remove Device"));
            QCOMPARE(dialog->text(), QStringLiteral("Remove this device from the list?"));
            QStringList buttons;
            QAbstractButton *chosen = nullptr;
            // The button is chosen by its text, and the texts are sorted before the comparison,
            // because the order of buttons in a message box depends on the platform's style.
            for (QAbstractButton *button : dialog->buttons()) {
                buttons << button->text();
                if (button->text() == answer) {
                    chosen = button;
                }
            }
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
            QVERIFY(chosen);
            chosen->click();
            // The first dialog must be deleted before the next round, or the search for a message
            // box could find the old one again.
            QTRY_VERIFY(!dialog);  // closed and gone
        };
        // Cancelling first shows that the question alone does not remove anything from the stored
        // list.
        pressRemoveAndAnswer(QStringLiteral("Cancel"));
        QCOMPARE(m_journal->peers.getPeerDevices().size(), 2);

        pressRemoveAndAnswer(QStringLiteral("Delete"));
        QTRY_COMPARE(panel->findChildren<QWidget *>(QStringLiteral("syncDeviceRow")).size(), 1);
        QCOMPARE(m_journal->peers.getPeerDevices().size(), 1);
        QCOMPARE(m_journal->peers.getPeerDevices()[0].deviceId, QStringLiteral("tab"));
    }

    void syncArea_progressFractionPartialNoticeAndBusyButton() {
        m_tailnet->statusNotifier().setValue(TailscaleStatus::connected);
        m_sync->syncStateNotifier().setValue(SyncState::syncing);
        m_sync->progressNotifier().setValue(SyncProgress{});
        auto panel = shownPanel();
        auto *bar = panel->findChild<QProgressBar *>();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), bar->maximum());  // nothing to do counts as done
        QStringList texts = visibleTexts(panel.get());
        QCOMPARE(texts.count(QStringLiteral("Syncing...")), 2);  // label and button
        QVERIFY(!texts.contains(QStringLiteral("Sync with All Devices")));

        // Three of six memos and one of two files are done, together four of eight, so the bar
        // stands at half its maximum.
        m_sync->progressNotifier().setValue(
            SyncProgress{6, 2, 1, 2, 1, QStringLiteral("Mac mini"), 1, 2});
        QCOMPARE(bar->value(), bar->maximum() / 2);
        QVERIFY(visibleTexts(panel.get())
                    .contains(QStringLiteral(
                        "Syncing with Mac mini (1 of 2): 3 of 6 memos, 1 of 2 files")));

        // The end of a run is made of three separate changes: the state goes idle, the progress is
        // cleared, and the result is stored. The texts are read after the last one, so the panel
        // may pass through mixed states in between.
        m_sync->syncStateNotifier().setValue(SyncState::idle);
        m_sync->progressNotifier().setValue(std::nullopt);
        m_sync->lastSyncResultNotifier().setValue(QStringLiteral("partial"));
        texts = visibleTexts(panel.get());
        QVERIFY(!bar->isVisible());
        QVERIFY(texts.contains(QStringLiteral("Some devices failed to sync")));
        QVERIFY(texts.contains(QStringLiteral("Sync with All Devices")));
        // A later complete run must take the notice about failed devices away again.
        m_sync->lastSyncResultNotifier().setValue(QStringLiteral("ok"));
        QVERIFY(!visibleTexts(panel.get()).contains(QStringLiteral("Some devices failed to sync")));
    }
};

QTEST_MAIN(SyncPanelTest)
#include "sync_panel_test.moc"
