// Two tarno programs of one user, each with its own data directory and nothing set up
// for sync, are joined through their sync panels the way a user does it: "Connect with
// Google" (the development server's Google consents for the account, the test browser
// follows its pages), then "Sync with All Devices". The panels are driven through the
// programs' test control; what they store is read from their data directories. The home
// screen, aside behind the panel, may already sync once when a node comes up; the pass
// A starts from its panel shows in A's device list, where only A's own passes give B a
// last sync time.

#include "support/dev_server_process.h"
#include "support/tarno_instance.h"

#include "core/journal/hive_service.h"
#include "core/platform/path_service.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kEmail = QStringLiteral("panel-user@example.com");
const QString kMemoId = QStringLiteral("m-with-photo");
const QString kPhotoPath = QStringLiteral("memo_images/harbour.jpg");

const QStringList kPanelArguments{QStringLiteral("--page"), QStringLiteral("settings:sync"),
                                  QStringLiteral("--test-browser"),
                                  QStringLiteral("--test-control")};

QStringList labels(TarnoInstance &program) {
    QStringList out;
    for (const QString &line : program.command(QStringLiteral("texts"))) {
        if (line.startsWith(QLatin1String("label: "))) {
            out << line.mid(7);
        }
    }
    return out;
}

bool hasButton(TarnoInstance &program, const QString &text) {
    return program.command(QStringLiteral("texts")).contains(QStringLiteral("button: ") + text);
}

void click(TarnoInstance &program, const QString &text) {
    const QStringList answer = program.command(QStringLiteral("click ") + text);
    ASSERT_EQ(answer.last(), QStringLiteral("ok")) << answer.join(u'\n').toStdString();
}

// Presses "Connect with Google" and waits for the panel to show the node connected.
void connectFromPanel(TarnoInstance &program,
                      const std::initializer_list<const TarnoInstance *> &running) {
    ASSERT_TRUE(TarnoInstance::waitUntil(
        [&] { return hasButton(program, QStringLiteral("Connect with Google")); }, 20000, running))
        << program.errorOutput().toStdString();
    click(program, QStringLiteral("Connect with Google"));
    ASSERT_TRUE(TarnoInstance::waitUntil(
        [&] {
            return labels(program).contains(QStringLiteral("Connected")) &&
                   hasButton(program, QStringLiteral("Sync with All Devices"));
        },
        30000, running))
        << program.errorOutput().toStdString();
}

TEST(SyncPanelEndToEndTest, connectFromBothPanels_thenSyncBringsAMemoWithItsPhotoAcross) {
    testApplication();
    DevServerProcess server({QStringLiteral("--google-consent"), kEmail});
    TarnoInstance a(server, kEmail, kPanelArguments);
    TarnoInstance b(server, kEmail, kPanelArguments);

    QByteArray photo(150'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < photo.size(); ++i) {
        photo[i] = static_cast<char>((i * 131) % 251);
    }
    a.prepare(
        [&](HiveService &journal, SecurityService &) {
            const DateTime t = *DateTime::parseIso(QStringLiteral("2026-12-17T09:30:00.000"));
            Memo memo(kMemoId, t, t, QStringLiteral("Harbour at dawn"), t);
            memo.imagePaths = {kPhotoPath};
            const QString location = journal.paths().basePath() + u'/' + kPhotoPath;
            QDir().mkpath(QFileInfo(location).absolutePath());
            QFile f(location);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(photo), photo.size());
            f.close();
            await(journal.addMemo(memo));
        },
        false);
    b.prepare({}, false);
    a.start();
    b.start();

    ASSERT_NO_FATAL_FAILURE(connectFromPanel(a, {&a, &b}));
    ASSERT_NO_FATAL_FAILURE(connectFromPanel(b, {&a, &b}));
    const QString addressA = a.address();
    const QString addressB = b.address();
    ASSERT_FALSE(addressA.isEmpty());
    ASSERT_FALSE(addressB.isEmpty());
    // B joined second and registered A from the registry while connecting.
    EXPECT_TRUE(
        TarnoInstance::waitUntil([&] { return labels(b).contains(addressA); }, 10000, {&a, &b}));

    // A learns of B when it syncs with all devices, and the pass brings the memo over.
    const auto syncedByA = [&] {
        const QList<PeerDevice> peers = a.peerDevices();
        return peers.size() == 1 && peers[0].lastSyncTime;
    };
    ASSERT_TRUE(TarnoInstance::waitUntil(
        [&] { return hasButton(a, QStringLiteral("Sync with All Devices")); }, 30000, {&a, &b}));
    ASSERT_NO_FATAL_FAILURE(click(a, QStringLiteral("Sync with All Devices")));
    TarnoInstance::waitUntil(syncedByA, 10000, {&a, &b});
    ASSERT_TRUE(syncedByA()) << a.errorOutput().toStdString();
    const bool arrived = TarnoInstance::waitUntil(
        [&] { return b.memos().contains(kMemoId) && b.file(kPhotoPath) == photo; }, 30000,
        {&a, &b});
    EXPECT_TRUE(arrived) << "A:\n"
                         << a.errorOutput().toStdString() << "B:\n"
                         << b.errorOutput().toStdString();
    EXPECT_EQ(b.memos().value(kMemoId).content, QStringLiteral("Harbour at dawn"));

    // A's list shows B, a Linux computer, synced by A's pass (published when it ends).
    QStringList listedOnA;
    EXPECT_TRUE(TarnoInstance::waitUntil(
        [&] {
            listedOnA = labels(a);
            return listedOnA.contains(addressB) &&
                   !listedOnA.contains(QStringLiteral("Last sync: -"));
        },
        10000, {&a, &b}))
        << listedOnA.join(u'|').toStdString();
    EXPECT_TRUE(listedOnA.contains(QStringLiteral("Linux")));
    EXPECT_FALSE(listedOnA.contains(QStringLiteral("No devices registered")));
    EXPECT_EQ(a.peerDevices()[0].tailscaleIp, addressB);
    EXPECT_FALSE(a.errorOutput().contains(QStringLiteral("[SyncService]")))
        << a.errorOutput().toStdString();
    EXPECT_FALSE(b.errorOutput().contains(QStringLiteral("[SyncService]")))
        << b.errorOutput().toStdString();

    a.stop();
    b.stop();
}

}  // namespace
