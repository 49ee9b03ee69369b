// Shows that what SecurityService stores is the documented format, byte for byte,
// by handing it to an independent Python implementation and back.
#include "core/security/password_store.h"
#include "core/security/security_format.h"
#include "support/security_test_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Hands the command and its two arguments to the script and returns its standard output decoded as
// UTF-8, untrimmed. When the process can't start, runs over 60 seconds, crashes or exits non-zero,
// it records a non-fatal failure with the script's stderr and returns a null string, so the
// calling test carries on to its comparison.
QString runPython(const QString &command, const QString &first, const QString &second) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TARNO_CROSS_CHECK_SCRIPT), command, first, second});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ADD_FAILURE() << "cross_check.py " << command.toStdString()
                      << " failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

class CrossCheckTest : public ::testing::Test {
protected:
    CrossCheckTest() { testApplication(); }

    void SetUp() override {
        // The key entry exists once setup has finished, so it is read after the await. A failed
        // ASSERT here keeps the test body from running with an empty key entry.
        await(fixture.security->setupPassword(kPassword));
        ASSERT_TRUE(fixture.security->isUnlocked());
        keyEntry = fixture.credentials->entries.value(SecurityFormat::keyEntry(fixture.dir.path()));
    }

    // Characters outside ASCII make the text encoding matter: ä takes two bytes in UTF-8, and the
    // key emoji is a surrogate pair in UTF-16.
    const QString kPassword = QStringLiteral("pässwort 🔑 secret");
    SecurityFixture fixture;
    QString keyEntry;
};

}  // namespace

TEST_F(CrossCheckTest, setupPassword_saltVerifierAndKeyMatchIndependentDerivation) {
    const QStringList lines = runPython(QStringLiteral("derive"), kPassword,
                                        *fixture.security->passwords().getPbkdf2Salt())
                                  .split(QLatin1Char('\n'));
    // Guards the indexing below; it also means the script ends its output without a newline, which
    // would split into a third, empty piece.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], keyEntry);
    EXPECT_EQ(lines[1], *fixture.security->passwords().getPasswordHash());
}

TEST_F(CrossCheckTest, encryptText_opensWithIndependentDecoder) {
    const QString text = QStringLiteral("카드 1234-5678-9012-3456 ✓ 😀");
    EXPECT_EQ(runPython(QStringLiteral("decrypt"), keyEntry, fixture.security->encryptText(text)),
              text);
}

TEST_F(CrossCheckTest, independentSegment_opensWithDecryptText) {
    const QString text = QStringLiteral("written elsewhere: 900101-1234567 é");
    const QString segment = runPython(QStringLiteral("encrypt"), keyEntry, text);
    EXPECT_EQ(fixture.security->decryptText(segment), text);
}

TEST_F(CrossCheckTest, segmentResealedByPasswordChange_opensWithIndependentDecoder) {
    const QString text = QStringLiteral("sealed elsewhere, moved here: 카드 4111 ✓");
    const DateTime now = DateTime::now();
    // Marker 0 in the content refers to encryptedSegments[0], filled in next with a segment sealed
    // by the script under the old key.
    Memo memo(QStringLiteral("m"), now, now, QStringLiteral("{{SECURED:0}}"), now);
    memo.encryptedSegments = {runPython(QStringLiteral("encrypt"), keyEntry, text)};
    await(fixture.hive.addMemo(memo));

    ASSERT_TRUE(await(fixture.security->changePassword(kPassword, QStringLiteral("neu 🔑"))));
    const QString newEntry =
        fixture.credentials->entries.value(SecurityFormat::keyEntry(fixture.dir.path()));
    // Were the key entry unchanged, opening the segment with it would not show that the segment
    // had moved to a new key.
    ASSERT_NE(newEntry, keyEntry);
    const QString resealed = fixture.hive.getMemoById(QStringLiteral("m"))->encryptedSegments[0];
    EXPECT_NE(resealed, memo.encryptedSegments[0]);
    EXPECT_EQ(runPython(QStringLiteral("decrypt"), newEntry, resealed), text);
}
