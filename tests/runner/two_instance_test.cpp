// Two tarno programs of one user, A and B, each with its own data directory, bring their
// tailnet nodes up through the stand-in bridge and the development server on loopback.
// B starts with A and an unreachable old laptop in its peer list, so the sync pass B runs
// when its node comes up talks to A's listener: everything below travels in that one
// exchange, in both directions. Both stores are read from disk while the programs run.

#include "support/dev_server_process.h"
#include "support/tarno_instance.h"

#include "core/journal/hive_service.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/password_store.h"
#include "core/security/security_service.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <vector>

namespace {

const QString kT1 = QStringLiteral("2026-03-01T09:00:00.000");
const QString kT2 = QStringLiteral("2026-03-01T10:00:00.000");
const QString kT3 = QStringLiteral("2026-03-01T11:00:00.000");

Memo memo(const QString &id, const QString &createdAt, const QString &content) {
    const DateTime t = *DateTime::parseIso(createdAt);
    return Memo(id, t, t, content, t);
}

QByteArray pattern(qsizetype size, quint32 seed) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char &c : b) {
        c = static_cast<char>(rng.bounded(256));
    }
    return b;
}

void writeAttachment(const HiveService &journal, const QString &path, const QByteArray &bytes) {
    const QString location = journal.paths().basePath() + u'/' + path;
    QDir().mkpath(QFileInfo(location).absolutePath());
    QFile f(location);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test attachment");
    }
}

// One memo per kind of attachment, written on A.
struct Attachment {
    const char *memoId;
    QStringList Memo::*list;
    const char *path;
    qsizetype size;
};
const Attachment kAttachments[] = {
    {"m-image", &Memo::imagePaths, "memo_images/photo.jpg", 300'000},
    {"m-video", &Memo::videoPaths, "videos/clip.mp4", 2'500'000},  // three chunk frames
    {"m-audio", &Memo::audioPaths, "audios/voice.m4a", 0},
    {"m-pdf", &Memo::filePaths, "files/paper.pdf", 1'048'576},  // exactly one chunk frame
};

// Held by both; A lost its audio file, B still has it.
const QString kLostFileMemo = QStringLiteral("m-lost");
const QString kLostFilePath = QStringLiteral("audios/interview.m4a");

QString text(const char *s) {
    return QString::fromLatin1(s);
}

class TwoInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApplication();
        s_server = std::make_unique<DevServerProcess>();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static inline std::unique_ptr<DevServerProcess> s_server;
};

TEST_F(TwoInstanceTest, passOfB_bringsMemosFilesDeletionsEditsAndPasswordTogether) {
    const QString email = QStringLiteral("two-devices@example.com");
    TarnoInstance a(*s_server, email);
    TarnoInstance b(*s_server, email);
    const Memo lost = [] {
        Memo m = memo(kLostFileMemo, kT1, QStringLiteral("interview"));
        m.audioPaths = {kLostFilePath};
        return m;
    }();
    const QByteArray lostBytes = pattern(70'000, 9);
    std::vector<QByteArray> attachmentBytes;
    for (const Attachment &att : kAttachments) {
        attachmentBytes.push_back(pattern(att.size, static_cast<quint32>(attachmentBytes.size())));
    }
    // The same memo edited on both devices: each stored its edit as a new memo of the
    // first version's origin and tombstoned the first version.
    const auto editOf = [](const QString &id, const QString &createdAt, const QString &content) {
        Memo m = memo(id, createdAt, content);
        m.originId = QStringLiteral("m-first");
        return m;
    };

    QString passwordHash;
    a.prepare([&](HiveService &journal, SecurityService &security) {
        for (size_t i = 0; i < std::size(kAttachments); ++i) {
            const Attachment &att = kAttachments[i];
            Memo m = memo(text(att.memoId), kT1, text(att.memoId));
            (m.*att.list).append(text(att.path));
            writeAttachment(journal, text(att.path), attachmentBytes[i]);
            await(journal.addMemo(m));
        }
        await(journal.addMemo(memo(QStringLiteral("m-shared"), kT1, QStringLiteral("both"))));
        await(journal.addMemo(lost));
        await(journal.addMemo(editOf(QStringLiteral("m-edit-a"), kT2, QStringLiteral("A"))));
        await(journal.addTombstone(QStringLiteral("m-first")));
        await(security.setupPassword(QStringLiteral("correct horse battery")));
        passwordHash = security.passwords().getPasswordHash().value_or(QString());
    });
    ASSERT_FALSE(passwordHash.isEmpty());
    a.start();
    ASSERT_TRUE(a.waitUntilServing(20000)) << a.errorOutput().toStdString();

    const QString offlineIp = s_server->unusedAddress();
    b.prepare([&](HiveService &journal, SecurityService &) {
        await(journal.addMemo(lost));
        writeAttachment(journal, kLostFilePath, lostBytes);
        // Deleted on B as the memo list deletes: gone and tombstoned.
        await(journal.addMemo(memo(QStringLiteral("m-shared"), kT1, QStringLiteral("both"))));
        await(journal.deleteMemo(QStringLiteral("m-shared")));
        await(journal.addTombstone(QStringLiteral("m-shared")));
        await(journal.addMemo(editOf(QStringLiteral("m-edit-b"), kT3, QStringLiteral("B"))));
        await(journal.addTombstone(QStringLiteral("m-first")));
        await(
            PeerDirectory(journal.settingsBox())
                .setPeerDevices({PeerDevice{QStringLiteral("old-laptop"),
                                            QStringLiteral("Old laptop"), offlineIp, std::nullopt},
                                 PeerDevice{QStringLiteral("hs-a"), QStringLiteral("A"),
                                            a.address(), std::nullopt}}));
    });
    b.start();

    const auto attachmentsArrived = [&] {
        const QHash<QString, Memo> memos = b.memos();
        for (size_t i = 0; i < std::size(kAttachments); ++i) {
            const Attachment &att = kAttachments[i];
            if (!memos.contains(text(att.memoId)) || b.file(text(att.path)) != attachmentBytes[i]) {
                return false;
            }
        }
        return true;
    };
    const auto originIds = [](const QHash<QString, Memo> &memos) {
        QStringList ids;
        for (const Memo &m : memos) {
            if (m.originId) {
                ids << m.id;
            }
        }
        return ids;
    };
    const auto lastSyncWithA = [&] {
        const QList<PeerDevice> peers = b.peerDevices();
        return peers.size() == 2 ? peers[1].lastSyncTime : std::nullopt;
    };
    const bool settled = TarnoInstance::waitUntil(
        [&] {
            return lastSyncWithA() && attachmentsArrived() &&
                   !a.memos().contains(QStringLiteral("m-shared")) &&
                   a.file(kLostFilePath) == lostBytes && originIds(a.memos()).size() == 1 &&
                   originIds(b.memos()).size() == 1 &&
                   b.setting(QStringLiteral("passwordHash")) == passwordHash;
        },
        30000, {&a, &b});
    EXPECT_TRUE(settled) << "A:\n"
                         << a.errorOutput().toStdString() << "B:\n"
                         << b.errorOutput().toStdString();

    // a. Every attachment kind arrived on B byte for byte, with its memo.
    EXPECT_TRUE(attachmentsArrived());
    // b. B's deletion reached A, which tombstoned it too.
    EXPECT_FALSE(a.memos().contains(QStringLiteral("m-shared")));
    EXPECT_TRUE(a.tombstones().contains(QStringLiteral("m-shared")));
    // c. Both edits met; the later one stays on both sides, the other is tombstoned.
    EXPECT_EQ(originIds(a.memos()), QStringList{QStringLiteral("m-edit-b")});
    EXPECT_EQ(originIds(b.memos()), QStringList{QStringLiteral("m-edit-b")});
    EXPECT_TRUE(a.tombstones().contains(QStringLiteral("m-edit-a")));
    EXPECT_TRUE(b.tombstones().contains(QStringLiteral("m-edit-a")));
    // e. A announced no memo whose file it lacks, so B sent it again with the file.
    EXPECT_EQ(a.file(kLostFilePath), lostBytes);
    // f. The old laptop was skipped without a word; the pass counted A as reached.
    const QList<PeerDevice> peers = b.peerDevices();
    ASSERT_EQ(peers.size(), 2);
    EXPECT_FALSE(peers[0].lastSyncTime);
    EXPECT_TRUE(peers[1].lastSyncTime);
    EXPECT_TRUE(b.setting(QStringLiteral("lastSyncTime")));
    EXPECT_FALSE(a.errorOutput().contains(QStringLiteral("[SyncService]")))
        << a.errorOutput().toStdString();
    EXPECT_FALSE(b.errorOutput().contains(QStringLiteral("[SyncService]")))
        << b.errorOutput().toStdString();

    a.stop();
    b.stop();
    // d. A's password came over; B has no key for it, so B opens in recovery.
    PlatformPlugins platform;
    platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
    HiveService journal;
    journal.init(b.dataDir());
    SecurityService security(journal, platform);
    await(security.init());
    EXPECT_EQ(security.passwords().getPasswordHash(), passwordHash);
    EXPECT_EQ(security.state(), SecurityState::recovery);
    journal.close();
}

}  // namespace
