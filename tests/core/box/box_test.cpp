/*
 * Exercises Box and BoxStore on real files in a temporary directory: writing, reopening, repair,
 * compaction, failed appends, locking and file modes. BoxTest::open() replaces the store, so a
 * test sees what a restart would read, and damage is planted by writing raw frames to memos.box
 * before opening. Writes show in the box at once but reach the file later, so a test awaits their
 * futures before it looks at the file. Messages logged meanwhile gather in one global list that
 * SetUp() clears.
 */
#include "core/box/box_test_util.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_file_map.h"
#include "core/box/box_file_parser.h"
#include "core/box/box_store.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"
#include "support/await.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using boxtest::rawFrame;
using boxtest::readFile;
using boxtest::sameValue;
using boxtest::textKey;
using boxtest::valueFrame;
using boxtest::writeFile;

// Global because a Qt message handler is a plain function and has no object to store into.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_messages.append(message);
}

class BoxTest : public testing::Test {
protected:
    void SetUp() override {
        testApplication();
        ASSERT_TRUE(m_dir.isValid());
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(collectMessage);
    }
    void TearDown() override {
        // The store goes first, so that whatever it logs while closing is still collected and not
        // printed by the restored handler.
        m_store.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    QString path(const QString &file) const { return m_dir.filePath(file); }
    QString boxPath() const { return path(QStringLiteral("memos.box")); }

    // Ends the old store before building a new one, so the file is read afresh. A Box pointer from
    // an earlier call must not be used after this, which is why tests assign the result again. The
    // adapter goes in before openBox() because registering is refused once a box is open.
    Box *open() {
        m_store.reset();
        m_store = std::make_unique<BoxStore>(m_dir.path());
        m_store->registerAdapter(std::make_shared<MemoAdapter>());
        return m_store->openBox(QStringLiteral("memos"));
    }

    // Live keys of the file, in file order, as the parser sees them.
    QStringList fileKeys() const {
        // Reads the bytes on disk without a Box, so keys come in frame order and not sorted. Each
        // frame the parser hands over adds an entry, so a key overwritten without compaction
        // appears twice. Call it only when the writes of interest have been awaited.
        QStringList keys;
        BoxAdapterRegistry registry;
        registry.registerAdapter(std::make_shared<MemoAdapter>());
        const BoxFileParser::Report report = BoxFileParser(&registry).parse(
            readFile(boxPath()), [&](BoxParsedFrame &&f) { keys.append(f.key.toString()); });
        EXPECT_TRUE(report.isClean());
        return keys;
    }

    static bool logged(const QString &prefix) {
        return std::any_of(g_messages.begin(), g_messages.end(),
                           [&](const QString &m) { return m.startsWith(prefix); });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BoxStore> m_store;
    QtMessageHandler m_previousHandler = nullptr;
};

// Permission bits of a path, or 0 when stat fails, which matches none of the modes the tests
// expect.
unsigned modeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The marker for "nothing thrown" makes a missing error show up as an ordinary text mismatch.
QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const BoxError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST_F(BoxTest, writes_showAtOnceAndSurviveReopen_laterFrameWins) {
    Box *box = open();
    await(box->put("a", 1));
    // Dropping the returned futures does not cancel the writes; the reopen below still finds them.
    box->put("a", 2);
    box->put(7u, "int key");
    box->put("b", 3);
    const QFuture<void> removed = box->remove("b");
    EXPECT_FALSE(box->containsKey("b"));
    EXPECT_EQ(box->get("a")->toInt(), 2);
    // Removing a key that is not there gives a future that is finished on return, with nothing to
    // wait for.
    EXPECT_TRUE(box->remove("absent").isFinished());
    await(removed);

    box = open();
    EXPECT_EQ(box->length(), 2);
    // Integer keys sort before texts, so 7 comes first although "a" was written earlier.
    EXPECT_EQ(box->keys(), (QList<BoxKey>{7u, "a"}));
    EXPECT_EQ(box->get("a")->toInt(), 2);
    EXPECT_FALSE(box->get("b").has_value());
    // Names match without regard to case, and a second open returns the same Box instead of a
    // second one on the same file.
    EXPECT_EQ(m_store->openBox(QStringLiteral("MEMOS")), box);
}

TEST_F(BoxTest, valuesAfter_takesSlicesInKeyOrder_resumingAfterAKeyEvenOnceItIsGone) {
    Box *box = open();
    box->put("d", 4);
    box->put("a", 1);
    box->put(7u, 0);
    box->put("b", 2);
    const auto valuesAfter = [&](const std::optional<BoxKey> &after, qsizetype count) {
        QList<qint64> values;
        for (const BoxValue &value : box->valuesAfter(after, count)) {
            values.append(value.toInt());
        }
        return values;
    };
    // No starting key means the front of the box: 7 holds 0 and "a" holds 1.
    EXPECT_EQ(valuesAfter(std::nullopt, 2), (QList<qint64>{0, 1}));
    // Between two slices: the last key taken is deleted, a key is added on either side.
    box->remove("a");
    box->put("aa", 3);
    box->put("0", -1);
    // "a" is gone, yet the slice continues from where it stood: "aa" gives 3 and "b" gives 2. The
    // new key "0" sorts before "a" and is not visited.
    EXPECT_EQ(valuesAfter(BoxKey("a"), 2), (QList<qint64>{3, 2}));
    EXPECT_EQ(valuesAfter(BoxKey("b"), 10), QList<qint64>{4});
    EXPECT_TRUE(valuesAfter(BoxKey("d"), 10).isEmpty());
    await(box->flush());
}

TEST_F(BoxTest, memo_roundTripsThroughBox_andFrameValueStartsWith32And24) {
    Box *box = open();
    const Memo full = boxtest::fullMemo(QStringLiteral("full"));
    const Memo bare(QStringLiteral("bare"), DateTime::now(), DateTime::nowUtc(), QString(),
                    DateTime::now());
    await(box->putAll({{full.id, BoxValue::record(0, StoredMemo(full))},
                       {bare.id, BoxValue::record(0, StoredMemo(bare))}}));

    box = open();
    const StoredMemo *storedFull = box->get(full.id)->recordAs<StoredMemo>();
    const StoredMemo *storedBare = box->get(bare.id)->recordAs<StoredMemo>();
    ASSERT_TRUE(storedFull && storedBare);
    EXPECT_EQ(storedFull->toMemo(), full);  // fullMemo() uses whole milliseconds
    const Memo readBare = storedBare->toMemo();
    // Dates are stored in whole milliseconds, so the expected value drops the finer part the clock
    // may have given. The UTC flag is kept.
    EXPECT_EQ(readBare.timestamp,
              DateTime::fromMSecsSinceEpoch(bare.timestamp.msecsSinceEpoch(), true));
    EXPECT_TRUE(readBare.imagePaths.isEmpty() && readBare.linkCardUrls.isEmpty());
    EXPECT_FALSE(readBare.updatedAt.has_value());

    const QByteArray file = readFile(boxPath());
    // A frame opens with 4 bytes of length, then the key as a type byte, a length byte and its
    // text. The first frame belongs to "full", so its value starts at 4 + 2 + 4 = 10.
    const int valueAt = 4 + 2 + static_cast<int>(full.id.size());
    EXPECT_EQ(static_cast<quint8>(file[valueAt]), 32);
    EXPECT_EQ(static_cast<quint8>(file[valueAt + 1]), 24);
}

TEST_F(BoxTest, openBox_truncatedTail_keepsEarlierFrames) {
    const QByteArray good = valueFrame("a", 1) + valueFrame("b", 2);
    // Nine bytes hold the frame length (4), the key (3) and only the first two bytes of the value.
    const QByteArray torn = valueFrame("c", QStringLiteral("a longer value")).left(9);
    writeFile(boxPath(), good + torn);

    Box *box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{"a", "b"}));
    // Opening also cuts the torn end off the file, so the next append follows a whole frame.
    EXPECT_EQ(readFile(boxPath()), good);
    EXPECT_TRUE(g_messages.contains(QStringLiteral("Recovering corrupted box.")));
}

TEST_F(BoxTest, openBox_cutAtEveryOffset_keepsExactlyTheFramesBeforeTheCut) {
    // The third frame has a key and no value, which makes it a deletion of "one".
    const QList<QByteArray> frames = {valueFrame("one", 1), valueFrame("two", QStringLiteral("둘")),
                                      rawFrame(textKey("one")),
                                      valueFrame("three", BoxList{1, "x"})};
    QByteArray whole;
    for (const QByteArray &f : frames) {
        whole += f;
    }
    // Both ends are included, so the empty file and the undamaged one are tried as well.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        writeFile(boxPath(), whole.left(cut));
        // Counts the frames that lie wholly before the cut. end is their total size, and so the
        // length the file must have after recovery.
        qsizetype kept = 0;
        qsizetype end = 0;
        for (const QByteArray &f : frames) {
            if (end + f.size() > cut) {
                break;
            }
            end += f.size();
            ++kept;
        }
        Box *box = open();
        // With three frames only "two" is left, as the third deletes "one". The fourth adds
        // "three", which sorts before "two".
        const QList<BoxKey> expected = kept == 0   ? QList<BoxKey>{}
                                       : kept == 1 ? QList<BoxKey>{"one"}
                                       : kept == 2 ? QList<BoxKey>{"one", "two"}
                                       : kept == 3 ? QList<BoxKey>{"two"}
                                                   : QList<BoxKey>{"three", "two"};
        EXPECT_EQ(box->keys(), expected) << "cut at " << cut;
        EXPECT_EQ(readFile(boxPath()).size(), end) << "cut at " << cut;
    }
}

TEST_F(BoxTest, openBox_badChecksumMidFile_keepsLaterFramesCopiesOriginalAndStaysUsable) {
    // The frame for "b" has a wrong checksum, but good ones follow, among them a second "a" that
    // has to win over the first.
    const QByteArray original = valueFrame("a", 1) + rawFrame(textKey("b") + "\x03\x01", false) +
                                valueFrame("c", 3) + valueFrame("a", 4);
    writeFile(boxPath(), original);

    Box *box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{"a", "c"}));
    EXPECT_EQ(box->get("a")->toInt(), 4);
    EXPECT_TRUE(logged(QStringLiteral("[BoxStore] ")));
    // The end of the copy's name is not fixed, hence the pattern.
    const QStringList copies =
        QDir(m_dir.path()).entryList({QStringLiteral("memos.box.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(path(copies.first())), original);
    // The repaired file holds live frames only. The first "a" is gone, so "c" now comes before the
    // later one.
    EXPECT_EQ(fileKeys(), (QStringList{"c", "a"}));

    await(box->put("d", 5));
    // From here on the file is sound, so the second open must log nothing and make no further
    // copy.
    g_messages.clear();
    box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{"a", "c", "d"}));
    EXPECT_TRUE(g_messages.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("memos.box.damaged-*")}).size(), 1);
}

struct UndecodableCase {
    const char *name;
    QByteArray keyAndValue;
    const char *error;  // exact text, or nullptr when any message will do
};

class BoxUndecodable : public BoxTest, public testing::WithParamInterface<UndecodableCase> {};

TEST_P(BoxUndecodable, openBox_validChecksumButUndecodable_failsAndLeavesFile) {
    // The checksum matches, so the frame holds what was written and simply cannot be read.
    // Skipping it would silently lose a record, so the whole open fails and the file stays as it
    // is, good frames included.
    const QByteArray file =
        valueFrame("a", 1) + rawFrame(GetParam().keyAndValue) + valueFrame("b", 2);
    writeFile(boxPath(), file);
    const QString error = errorOf([&] { open(); });
    if (GetParam().error) {
        EXPECT_EQ(error, QString::fromUtf8(GetParam().error));
    } else {
        EXPECT_NE(error, QStringLiteral("<no error>"));
    }
    EXPECT_EQ(readFile(boxPath()), file);
    // A failed open must give up its lock file too.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("memos.lock"))));
}

// malformedUtf8Key has no value and would otherwise count as a deletion, so it shows that the key
// is checked there as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxUndecodable,
    testing::Values(
        UndecodableCase{"malformedUtf8Text",
                        textKey("k") + QByteArray("\x04\x02\x00\x00\x00\xc3\x28", 7), nullptr},
        UndecodableCase{"malformedUtf8Key", textKey("\xff"), nullptr},
        UndecodableCase{"unknownTypeByte", textKey("k") + "\x0d",
                        "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"},
        UndecodableCase{"unknownKeyType", QByteArray("\x05\x01\x02", 3),
                        "Unsupported key type. Frame might be corrupted."},
        UndecodableCase{"shortValue", textKey("k") + QByteArray("\x01\x00\x00", 3),
                        "Not enough bytes available."}),
    [](const auto &info) { return std::string(info.param.name); });

// The kinds differ in outcome: frames after a bad checksum or length are still found, an
// undecodable frame makes the open fail, and a torn tail is cut off.
enum class Damage { badChecksum, badLength, undecodable, tornTail };

struct LargeDamageCase {
    const char *name;
    Damage damage;
    int frame;  // the damaged one
};

class BoxLargeDamage : public BoxTest, public testing::WithParamInterface<LargeDamageCase> {};

// Large enough that its frames are checked and decoded on several threads: damage in
// any part of it is met exactly as in a small file.
TEST_P(BoxLargeDamage, openBox_largeFile_damageInAnyPart_metAsInASmallFile) {
    constexpr int kFrames = 4000;  // about 1.3 MB
    // Zero padding makes text order equal to number order, so expected can be compared with the
    // sorted keys() as it is.
    const auto keyOf = [](int i) { return QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')); };
    const LargeDamageCase &c = GetParam();
    QByteArray file;
    QList<BoxKey> expected;
    qsizetype goodBytes = 0;  // before the damaged frame
    for (int i = 0; i < kFrames; ++i) {
        const QString key = keyOf(i);
        QByteArray frame = valueFrame(key, QString(300, QChar(u'a' + i % 26)));
        if (i == c.frame) {
            goodBytes = file.size();
            switch (c.damage) {
                case Damage::badChecksum:
                    // XOR with a nonzero value is sure to change the byte, whereas a fixed value
                    // might happen to equal it.
                    frame[frame.size() - 1] = static_cast<char>(frame.back() ^ 0x5a);
                    break;
                case Damage::badLength:
                    // The top byte of the frame's length, which now claims about 2 GB and points
                    // far past the end of the file.
                    frame[3] = '\x7f';
                    break;
                case Damage::undecodable:
                    // Built anew with a checksum that matches, so the frame passes the check and
                    // fails only when type byte 13 is decoded.
                    frame = rawFrame(textKey(key.toUtf8()) + "\x0d");
                    break;
                case Damage::tornTail:
                    frame = frame.left(frame.size() / 2);
                    break;
            }
            file += frame;
            // Nothing may follow the torn frame, or it would be damage in the middle and not a cut
            // end.
            if (c.damage == Damage::tornTail) {
                break;
            }
            continue;
        }
        file += frame;
        expected.append(key);
    }
    writeFile(boxPath(), file);
    if (c.damage == Damage::undecodable) {
        EXPECT_EQ(errorOf([&] { open(); }),
                  QStringLiteral(
                      "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"));
        EXPECT_EQ(readFile(boxPath()), file);
        return;
    }
    Box *box = open();
    EXPECT_EQ(box->keys(), expected);
    // Damage that was stepped over is reported by repair(). A torn tail is left out of this check
    // and has to shrink the file to goodBytes instead.
    ASSERT_TRUE(c.damage == Damage::tornTail || box->repair().has_value());
    if (c.damage == Damage::tornTail) {
        EXPECT_TRUE(g_messages.contains(QStringLiteral("Recovering corrupted box.")));
        EXPECT_EQ(readFile(boxPath()).size(), goodBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxLargeDamage,
    testing::Values(LargeDamageCase{"badChecksumEarly", Damage::badChecksum, 10},
                    LargeDamageCase{"badChecksumMiddle", Damage::badChecksum, 2100},
                    LargeDamageCase{"badChecksumLate", Damage::badChecksum, 3990},
                    LargeDamageCase{"badLengthEarly", Damage::badLength, 10},
                    LargeDamageCase{"badLengthLate", Damage::badLength, 3990},
                    LargeDamageCase{"undecodableEarly", Damage::undecodable, 10},
                    LargeDamageCase{"undecodableLate", Damage::undecodable, 3990},
                    LargeDamageCase{"tornTail", Damage::tornTail, 3999}),
    [](const auto &info) { return std::string(info.param.name); });

// The frames of a few keys written over and over through a file decoded on several
// threads, with damage late in it so that what follows is parsed one frame at a time:
// the last frame of each key wins wherever it was decoded.
TEST_F(BoxTest, openBox_largeFile_lastFrameOfEachKeyWins_acrossThreadsAndAfterDamage) {
    constexpr int kFrames = 4000;  // about 1.3 MB
    constexpr int kKeys = 50;
    const auto keyOf = [](int i) {
        return QStringLiteral("k%1").arg(i % kKeys, 2, 10, QLatin1Char('0'));
    };
    QByteArray file;
    for (int i = 0; i < kFrames; ++i) {
        // Seven stray bytes go in before frame 3900, so the last 100 frames, two rounds of the 50
        // keys, come after the damage.
        if (i == kFrames - 2 * kKeys) {
            file += QByteArray(7, 'x');
        }
        file += valueFrame(keyOf(i), QString(QString::number(i) + QString(300, u'a')));
    }
    // Deletions of k00 to k09 at the very end leave 40 of the 50 keys.
    for (int k = 0; k < 10; ++k) {
        file += rawFrame(textKey(keyOf(k).toUtf8()));
    }
    writeFile(boxPath(), file);

    Box *box = open();
    ASSERT_TRUE(box->repair().has_value());
    ASSERT_EQ(box->length(), kKeys - 10);
    // Each text starts with its frame number, followed by 300 times "a", so the part before the
    // first "a" names the frame that won. For k10 that is 4000 - 50 + 10 = 3960.
    for (int k = 10; k < kKeys; ++k) {
        EXPECT_EQ(box->get(keyOf(k))->toString().section(u'a', 0, 0),
                  QString::number(kFrames - kKeys + k))
            << k;
    }
}

struct CompactionCase {
    const char *name;
    // Compared with the loop index, so -1 never matches and the box stays open throughout.
    int overwritesBeforeReopen;
};

class BoxCompaction : public BoxTest, public testing::WithParamInterface<CompactionCase> {};

TEST_P(BoxCompaction, overwrite61_ofHundredKeys_compactsToLiveFramesInFileOrder) {
    Box *box = open();
    QList<std::pair<BoxKey, BoxValue>> initial;
    QStringList expectedOrder;
    for (int i = 0; i < 100; ++i) {
        initial.append({QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), i});
    }
    await(box->putAll(initial));
    // Keys that are not overwritten keep their first frames and so lead the expected order; the 61
    // new frames follow as they are written.
    for (int i = 61; i < 100; ++i) {
        expectedOrder.append(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 61; ++i) {
        // After this reopen the first 30 dead frames are known only from reading the file. They
        // must still count toward compaction along with the 31 made later.
        if (i == GetParam().overwritesBeforeReopen) {
            box = open();
        }
        const QString key = QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'));
        expectedOrder.append(key);
        await(box->put(key, 1000 + i));
        // 60 dead frames are not enough yet, so all 100 + 60 are still in the file. The next
        // overwrite makes the 61st and sets off the compaction seen after the loop.
        if (i == 59) {
            EXPECT_EQ(fileKeys().size(), 160);
        }
    }
    EXPECT_EQ(fileKeys(), expectedOrder);
    EXPECT_EQ(box->get("k00")->toInt(), 1000);
    await(box->put("after", 1));
    box = open();
    EXPECT_EQ(box->length(), 101);
    EXPECT_EQ(box->get("k60")->toInt(), 1060);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxCompaction,
                         testing::Values(CompactionCase{"allInOneSession", -1},
                                         CompactionCase{"deadFramesFoundAtOpenCount", 30}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoxTest, compactionCopy_restoresMissingBox_andIsDroppedBesideOne) {
    Box *box = open();
    await(box->put("a", 1));
    m_store.reset();
    // With the box gone, the copy is the only data left, and opening has to adopt it under the
    // box's name.
    ASSERT_TRUE(QFile::rename(boxPath(), path(QStringLiteral("memos.boxc"))));
    box = open();
    EXPECT_EQ(box->get("a")->toInt(), 1);
    EXPECT_TRUE(g_messages.contains(QStringLiteral("Restoring compacted file.")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("memos.boxc"))));

    m_store.reset();
    // Now the box exists too, so the copy, cut short here, is deleted and nothing of it shows up.
    writeFile(path(QStringLiteral("memos.boxc")), valueFrame("half", 1).left(5));
    box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{"a"}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("memos.boxc"))));
}

TEST_F(BoxTest, failedAppend_rollsBackIndexAndFile_laterWritesStillWork) {
    Box *box = open();
    await(box->put("a", 1));
    const qint64 sizeBefore = QFileInfo(boxPath()).size();
    await(box->put("a", 2));
    const qint64 sizeAfterFirst = QFileInfo(boxPath()).size();
    // Ten bytes of room cannot take the 100-letter text written below, so the append fails.
    FileSizeLimit limit(sizeAfterFirst + 10);
    ASSERT_TRUE(limit.active());

    // Writes issued back to back fail together, whether or not they share a batch; each
    // failed write hands what it replaced to the next write of the same key.
    const QFuture<void> failing = box->putAll({{"a", QString(100, u'x')}, {"b", 3}});
    const QFuture<void> alsoFailing = box->put("b", 4);
    // The failure has not been awaited yet, and the box already shows the newest value.
    EXPECT_EQ(box->get("b")->toInt(), 4);
    EXPECT_THROW(await(failing), BoxError);
    EXPECT_THROW(await(alsoFailing), BoxError);
    limit.lift();

    // Both writes are undone in full: "a" returns to 2, and "b", which did not exist before them,
    // disappears instead of falling back to 3.
    EXPECT_EQ(box->get("a")->toInt(), 2);
    EXPECT_FALSE(box->containsKey("b"));
    // The file is back at its length before the failed append, so the next write starts at a frame
    // boundary and not behind half a frame.
    EXPECT_EQ(QFileInfo(boxPath()).size(), sizeAfterFirst);
    EXPECT_GT(sizeAfterFirst, sizeBefore);
    EXPECT_TRUE(logged(QStringLiteral("[BoxStore] Could not write box")));

    await(box->put("c", 4));
    box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{"a", "c"}));
    EXPECT_EQ(box->get("a")->toInt(), 2);
}

TEST_F(BoxTest, failedAppend_beforeAClear_restoresNothing) {
    Box *box = open();
    await(box->put("a", 1));
    FileSizeLimit limit(QFileInfo(boxPath()).size() + 10);
    ASSERT_TRUE(limit.active());
    const QFuture<void> failing = box->put("a", QString(100, u'x'));
    // Issued without waiting for the put that is bound to fail. Undoing that put must not bring
    // back the 1 that the clear removed.
    const QFuture<void> cleared = box->clear();
    EXPECT_THROW(await(failing), BoxError);
    await(cleared);
    limit.lift();
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(open()->length(), 0);
}

TEST_F(BoxTest, failedLargeBatch_keepsExactlyTheAcknowledgedWrites) {
    Box *box = open();
    await(box->put("seed", 1));
    // Room for about half of 2 MB of writes: a batch fails after some of its frames
    // already went to the file.
    FileSizeLimit limit(QFileInfo(boxPath()).size() + 1'000'000);
    ASSERT_TRUE(limit.active());
    QList<QFuture<void>> futures;
    for (int i = 0; i < 2000; ++i) {
        futures.append(box->put(QStringLiteral("k%1").arg(i), QString(1000, u'x')));
    }
    // flush() finishes without an error even though writes before it failed; each put reports
    // through its own future.
    await(box->flush());
    limit.lift();
    QList<BoxKey> acknowledged{"seed"};
    for (int i = 0; i < futures.size(); ++i) {
        try {
            await(futures[i]);
            acknowledged.append(QStringLiteral("k%1").arg(i));
        } catch (const BoxError &) {
        }
    }
    // The seed and all 2000 puts would make 2001, so a smaller number proves that the limit was
    // really hit.
    EXPECT_LT(acknowledged.size(), 2001);
    // keys() comes in key order, where "k10" stands before "k2", so the list gathered in write
    // order is sorted first.
    std::sort(acknowledged.begin(), acknowledged.end());
    EXPECT_EQ(box->keys(), acknowledged);
    EXPECT_EQ(open()->keys(), acknowledged);
}

TEST_F(BoxTest, manyPutsWithoutWaiting_allFinishInOrderAndPersist) {
    Box *box = open();
    QList<QFuture<void>> futures;
    for (int i = 0; i < 2000; ++i) {
        futures.append(box->put(QStringLiteral("k%1").arg(i % 300), i));
    }
    const QFuture<void> flushed = box->flush();
    await(flushed);
    for (const QFuture<void> &f : futures) {
        // No put issued before the flush may still be pending once the flush is done.
        EXPECT_TRUE(f.isFinished());
    }
    box = open();
    EXPECT_EQ(box->length(), 300);
    // The last write wins: k199 was last written at 6 * 300 + 199 = 1999, and k299 at 5 * 300 +
    // 299 = 1799.
    EXPECT_EQ(box->get("k199")->toInt(), 1999);
    EXPECT_EQ(box->get("k299")->toInt(), 1799);
}

TEST_F(BoxTest, close_withWritesStillQueued_writesThemFirst) {
    Box *box = open();
    QList<QFuture<void>> futures;
    for (int i = 0; i < 500; ++i) {
        futures.append(box->put(QStringLiteral("k%1").arg(i % 50), i));
    }
    futures.append(box->remove(QStringLiteral("k0")));
    // Nothing is awaited before this, so close() itself has to finish the queue before it returns.
    box->close();
    for (QFuture<void> &f : futures) {
        ASSERT_TRUE(f.isFinished());
        // waitForFinished() rethrows an exception held by the future, so this checks success and
        // not merely completion.
        EXPECT_NO_THROW(f.waitForFinished());
    }
    box = open();
    EXPECT_EQ(box->length(), 49);
    EXPECT_EQ(box->get("k49")->toInt(), 499);
    EXPECT_FALSE(box->containsKey("k0"));
}

TEST_F(BoxTest, clearAndExplicitCompact_leaveMatchingFile) {
    Box *box = open();
    await(box->putAll({{"a", 1}, {"b", 2}}));
    await(box->put("a", 3));
    await(box->compact());
    // Compaction drops the first frame of "a". The later one stands after "b", which gives this
    // order.
    EXPECT_EQ(fileKeys(), (QStringList{"b", "a"}));
    const QFuture<void> cleared = box->clear();
    EXPECT_EQ(box->length(), 0);
    await(cleared);
    // Clearing empties the file itself and leaves no deletion frames behind.
    EXPECT_EQ(QFileInfo(boxPath()).size(), 0);
    await(box->put("c", 1));
    EXPECT_EQ(open()->keys(), (QList<BoxKey>{"c"}));
}

TEST_F(BoxTest, compact_keepsTheLatestPutOfEveryKindOfKey_andDropsDeletedKeys) {
    Box *box = open();
    const QString longKey(255, u'k');
    const QString large(70000, u'x');  // a frame longer than the compaction buffer
    await(box->putAll({{"a", 1}, {7u, large}, {longKey, 2}, {"b", 3}}));
    await(box->remove("a"));
    await(box->put(7u, 4));
    // A deletion followed by a new put: "b" has to survive with the later value, while "a",
    // deleted for good, is dropped.
    await(box->remove("b"));
    await(box->put("b", large));
    await(box->compact());
    // The integer key 7 appears as an empty string because fileKeys() takes the text of each key.
    EXPECT_EQ(fileKeys(), (QStringList{longKey, QString(), "b"}));
    box = open();
    EXPECT_EQ(box->keys(), (QList<BoxKey>{7u, "b", longKey}));
    EXPECT_EQ(box->get(7u)->toInt(), 4);
    EXPECT_EQ(box->get("b")->toString(), large);
    EXPECT_EQ(box->get(longKey)->toInt(), 2);
}

TEST_F(BoxTest, directoryAndFiles_areTheOwnersAlone_whateverTheUmask) {
    const QString directory = path(QStringLiteral("journal"));
    const QString file = directory + QStringLiteral("/memos.box");
    // With a umask of 0 nothing is masked out, so the modes below hold only if the store asks for
    // them itself. The umask belongs to the whole process, so it is put back after the block.
    const mode_t previous = ::umask(0);
    {
        BoxStore store(directory);
        Box *box = store.openBox(QStringLiteral("memos"));
        EXPECT_EQ(modeOf(directory), 0700);
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(modeOf(directory + QStringLiteral("/memos.lock")), 0600);
        await(box->put("a", 1));
        // The overwrite leaves a dead frame for the compaction to drop.
        await(box->put("a", 2));
        await(box->compact());
        EXPECT_EQ(modeOf(file), 0600);  // the compacted copy
    }
    ::umask(previous);
    EXPECT_TRUE(g_messages.isEmpty());

    // A directory left open to others by an older version is narrowed, with one line.
    ASSERT_EQ(::chmod(QFile::encodeName(directory).constData(), 0755), 0);
    { BoxStore store(directory); }
    EXPECT_EQ(modeOf(directory), 0700);
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("[BoxStore] ")));
    { BoxStore store(directory); }
    // The next store finds the directory at 0700 already and has nothing to report, so the count
    // stays at one.
    EXPECT_EQ(g_messages.size(), 1);
}

TEST_F(BoxTest, invalidWrites_throwAndChangeNothing) {
    Box *box = open();
    EXPECT_THROW(box->put(QString(256, u'k'), 1), BoxError);
    // Keys are limited in UTF-8 bytes: 86 Hangul syllables are 258 bytes, 85 fit.
    EXPECT_THROW(box->put(QString(86, u'한'), 1), BoxError);
    // A store with no adapters, in a directory of its own so that its box does not meet the lock
    // of the first.
    BoxStore bare(path(QStringLiteral("bare")));
    Box *other = bare.openBox(QStringLiteral("memos"));
    EXPECT_EQ(
        errorOf([&] { other->put("m", BoxValue::record(0, boxtest::fullMemo("m"))); }),
        QStringLiteral("Cannot write, unknown type: Memo. Did you forget to register an adapter?"));
    // Open boxes encode on their own threads, so the adapters are fixed by then.
    EXPECT_THROW(bare.registerAdapter(std::make_shared<MemoAdapter>()), BoxError);
    // Writes normally show in the box at once, so a refused one must be turned away before it gets
    // that far.
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(other->length(), 0);
    await(box->put(QString(85, u'한'), 1));
    EXPECT_EQ(open()->keys(), (QList<BoxKey>{QString(85, u'한')}));
}

TEST_F(BoxTest, closedBox_everyOperationFails_andLockFileIsGone) {
    Box *box = open();
    await(box->put("a", 1));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("memos.lock"))));
    box->close();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("memos.lock"))));
    const QString closed = QStringLiteral("Box has already been closed.");
    // errorOf() awaits nothing, so the error has to come from the call itself and not through a
    // future. The Box object still exists here because its store does.
    EXPECT_EQ(errorOf([&] { box->get("a"); }), closed);
    EXPECT_EQ(errorOf([&] { box->put("a", 2); }), closed);
    EXPECT_EQ(errorOf([&] { box->remove("a"); }), closed);
    EXPECT_EQ(errorOf([&] { box->flush(); }), closed);
    EXPECT_EQ(errorOf([&] { box->keys(); }), closed);
    EXPECT_FALSE(m_store->isOpen(QStringLiteral("memos")));
    // The same store can open the box again after a close, and the refused put of 2 has left no
    // trace.
    EXPECT_EQ(m_store->openBox(QStringLiteral("memos"))->get("a")->toInt(), 1);
}

TEST_F(BoxTest, lock_secondProcessIsRefusedWhileOpen_thenAdmitted) {
    // Runs the helper program on the same directory and returns its exit code: 3 with a message
    // when the box is locked, 0 when it opened.
    const auto runChild = [&](QString *output) {
        QProcess child;
        child.start(QStringLiteral(TARNO_BOX_CHILD), {QStringLiteral("open"), m_dir.path()});
        EXPECT_TRUE(child.waitForFinished(10000));
        *output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        return child.exitCode();
    };
    open();
    QString output;
    EXPECT_EQ(runChild(&output), 3);
    EXPECT_EQ(output, QStringLiteral("Box \"memos\" is locked by another process."));
    // Destroying the store is enough to release the lock, without a close() first.
    m_store.reset();
    EXPECT_EQ(runChild(&output), 0);
    EXPECT_EQ(output, QStringLiteral("opened"));
}

}  // namespace

// The pages a parse lets go of leave the process, and their bytes can still be read.
TEST_F(BoxTest, fileMap_releasedBytesLeaveMemory_andStayReadable) {
#ifndef __linux__
    GTEST_SKIP() << "reads the resident size from /proc";
#endif
    // The second field of statm is the resident size, counted in pages and not bytes.
    const auto residentPages = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        EXPECT_TRUE(statm.open(QIODevice::ReadOnly));
        return statm.readAll().split(' ').value(1).toLongLong();
    };
    constexpr qsizetype kSize = 32 << 20;
    QByteArray content(kSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < kSize; ++i) {
        // Since 4096 * 7 is a multiple of 256, i * 7 alone would fill each 4096-byte block alike.
        // Adding i / 4096 makes neighbours differ, so bytes read from the wrong page are noticed.
        content[i] = static_cast<char>(i * 7 + i / 4096);
    }
    writeFile(boxPath(), content);
    QFile file(boxPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const BoxFileMap map(file.handle(), boxPath());
    // The comparison also touches each page, which brings the file into memory before the first
    // measurement.
    ASSERT_EQ(map.bytes(), QByteArrayView(content));
    const long long before = residentPages();
    map.release(0, kSize);
    const long long dropped = (before - residentPages()) * ::sysconf(_SC_PAGESIZE);
    // Other memory of the process may come and go between the readings, so 24 of the 32 MB is
    // enough.
    EXPECT_GT(dropped, kSize * 3 / 4);
    // Reading released pages brings them back from the file, with the same contents.
    EXPECT_EQ(map.bytes(), QByteArrayView(content));

    QFile empty(path(QStringLiteral("empty.box")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // A system mapping cannot have length zero, so an empty file is a case of its own and must
    // give no bytes instead of failing.
    EXPECT_TRUE(BoxFileMap(empty.handle(), empty.fileName()).bytes().isEmpty());
}
