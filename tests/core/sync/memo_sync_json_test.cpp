// The memo sync object and the wire types built on it.

#include "core/journal/memo.h"
#include "core/sync/sync_json_writer.h"
#include "core/sync/sync_models.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Builds a time from local wall-clock parts, so the expected texts can be written as plain local
// times: local(2024, 3, 5, 9, 30) is expected back as "2024-03-05T09:30:00.000". Leaving out the
// hour and minute gives midnight.
DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

// Sets every field named in kFieldOrder to a value other than its default. The round trip relies
// on this: a field left at its default here would compare equal even if the writer or reader
// dropped it, so a new Memo field needs a value here too.
Memo fullMemo() {
    // The constructor takes the five fields a memo needs. The timestamp carries microseconds and
    // the content mixes Hangul, quotes and a newline, so fractions and string escapes are
    // exercised by each test that starts from this memo.
    Memo m(QStringLiteral("6f1c2e0a-8d4b-4c1e-9f3a-2b7d5e6c8a90"), local(2024, 3, 5, 9),
           local(2024, 3, 5, 9, 30).addMicros(123456),
           QStringLiteral("회의 {{SECURED:0}} \"notes\"\n"), local(2024, 3, 5, 9, 31));
    m.updatedAt = local(2024, 3, 6, 8);
    m.imagePaths = {QStringLiteral("memo_images/1_a.png")};
    m.calendarEventId = QStringLiteral("evt1");
    m.eventEndTime = local(2024, 3, 5, 10);
    m.videoPaths = {QStringLiteral("videos/v.mp4")};
    m.audioPaths = {QStringLiteral("audios/a.m4a")};
    m.encryptedSegments = {QStringLiteral("bm9uY2U=:Y2lwaGVy")};
    m.eventLocation = QStringLiteral("Seoul");
    m.securedMediaIndices = {QStringLiteral("img:0")};
    m.filePaths = {QStringLiteral("files/doc.pdf")};
    m.quotedMemoId = QStringLiteral("q");
    m.quotedMemoDate = local(2024, 3, 1);
    m.quotedMemoPreview = QStringLiteral("preview");
    m.linkCardUrls = {QStringLiteral("https://example.com/")};
    m.originId = QStringLiteral("origin");
    m.mdFilePath = QStringLiteral("md_files/doc.md");
    m.recurrenceGroupId = QStringLiteral("group");
    m.recurrenceRule = QStringLiteral("RRULE:FREQ=DAILY");
    m.eventTimezone = QStringLiteral("Asia/Seoul");
    return m;
}

// The exact key order of the written text. QJsonObject keeps its keys sorted by name, so this
// order can only come from the writer, and a new field has to be added here at the place where it
// is written.
const QStringList kFieldOrder = {
    QStringLiteral("id"),
    QStringLiteral("date"),
    QStringLiteral("timestamp"),
    QStringLiteral("content"),
    QStringLiteral("createdAt"),
    QStringLiteral("updatedAt"),
    QStringLiteral("imagePaths"),
    QStringLiteral("calendarEventId"),
    QStringLiteral("eventEndTime"),
    QStringLiteral("videoPaths"),
    QStringLiteral("audioPaths"),
    QStringLiteral("encryptedSegments"),
    QStringLiteral("eventLocation"),
    QStringLiteral("securedMediaIndices"),
    QStringLiteral("filePaths"),
    QStringLiteral("quotedMemoId"),
    QStringLiteral("quotedMemoDate"),
    QStringLiteral("quotedMemoPreview"),
    QStringLiteral("linkCardUrls"),
    QStringLiteral("originId"),
    QStringLiteral("mdFilePath"),
    QStringLiteral("recurrenceGroupId"),
    QStringLiteral("recurrenceRule"),
    QStringLiteral("eventTimezone"),
};

// Reads the keys from the raw text because parsing it into a QJsonObject would sort them and lose
// the order under test.
QStringList keysInTextOrder(const QByteArray &json) {
    QStringList keys;
    // A key is a quoted word straight after "{" or "," and followed by a colon, so
    // {"id":"x","date":null} gives id, date. Quotes inside string values are escaped with a
    // backslash and cannot start a match. Keys of nested objects would match as well, so the
    // helper suits flat objects.
    static const QRegularExpression key(QStringLiteral("[{,]\"(\\w+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(json)); it.hasNext();) {
        keys << it.next().captured(1);
    }
    return keys;
}

TEST(MemoSyncJsonTest, roundTrip_keepsEveryField) {
    const Memo memo = fullMemo();
    const QByteArray text = SyncJsonWriter::encode(memo.toSyncJson());
    // Goes through text and Qt's own parser rather than handing the object straight over, so the
    // writer's escapes and number forms must be valid JSON too.
    const auto back = Memo::fromSyncJson(QJsonDocument::fromJson(text).object());
    // Has to be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, memo);
}

TEST(MemoSyncJsonTest, writer_emitsEveryKeyInFieldOrderWithNullsForAbsentValues) {
    // Only the constructor's fields are given, and the content is a null QString. It must still
    // come out as "" and not as null, because the reader refuses a memo without content.
    const Memo bare(QStringLiteral("id1"), local(2024, 3, 5), local(2024, 3, 5, 9, 30), QString(),
                    local(2024, 3, 5, 9, 31));
    const QByteArray text = SyncJsonWriter::encode(bare.toSyncJson());
    EXPECT_EQ(keysInTextOrder(text), kFieldOrder);
    EXPECT_TRUE(text.startsWith(
        QByteArrayLiteral("{\"id\":\"id1\",\"date\":\"2024-03-05T00:00:00.000\",\"timestamp\":"
                          "\"2024-03-05T09:30:00.000\",\"content\":\"\",\"createdAt\":")))
        << text.toStdString();
    // Absent single values are written as null, but empty lists as []. Neither kind leaves its key
    // out, unlike a digest without an update time.
    EXPECT_TRUE(text.contains("\"updatedAt\":null,\"imagePaths\":[],\"calendarEventId\":null,"));
    EXPECT_TRUE(text.endsWith("\"recurrenceRule\":null,\"eventTimezone\":null}"));
}

// Two ways to the same bytes: the general one builds a SyncMessage object and writes it, the other
// writes straight from the memo. A change to field order, escaping or null handling in one has to
// be made in the other as well.
TEST(MemoSyncJsonTest, memoDataFromTheMemo_isTheTextOfItsSyncObject) {
    // Escapes, text beyond ASCII in every kind of field, empty lists and absent values.
    const Memo bare(QStringLiteral("id1"), local(2024, 3, 5), local(2024, 3, 5, 9, 30), QString(),
                    local(2024, 3, 5, 9, 31));
    Memo odd = fullMemo();
    // Covers a short escape, a backslash, a control character without a short escape, a two-byte
    // letter and a character that takes a surrogate pair in UTF-16.
    odd.content = QStringLiteral("tab\there \\ \x01 \u00e9 \U0001F600 end");
    // The second entry is a null string inside a list, which has to come out the same way on both
    // paths.
    odd.imagePaths = {QStringLiteral("memo_images/\u00fcber.png"), QString()};
    odd.eventLocation = QStringLiteral("\"quoted\"");
    // Half a surrogate pair has no valid UTF-8 form, so both paths must replace it identically.
    odd.quotedMemoPreview = QString(QChar(0xD800)) + QStringLiteral("lone surrogate");
    for (const Memo &memo : {fullMemo(), bare, odd}) {
        QByteArray expected;
        SyncJsonWriter::append(expected, SyncMessage{SyncMessageType::memoData,
                                                     {{QStringLiteral("memo"), memo.toSyncJson()}}}
                                             .toJson());
        // Starting from a filled buffer shows that appendMemoData adds to the end and keeps what
        // was there.
        QByteArray text("prefix");
        SyncJsonWriter::appendMemoData(text, memo);
        EXPECT_EQ(text, "prefix" + expected) << memo.id.toStdString();
    }
}

TEST(MemoSyncJsonTest, times_areLocalIsoWithoutZoneAndMicrosOnlyWhenPresent) {
    Memo memo = fullMemo();
    // 00:00 UTC is 09:00 in the tests' time zone (Asia/Seoul).
    memo.date = DateTime::fromMSecsSinceEpoch(1709596800000, true);  // 2024-03-05T00:00:00Z
    const QJsonObject json = memo.toSyncJson();
    EXPECT_EQ(json.value(QStringLiteral("date")).toString(),
              QStringLiteral("2024-03-05T09:00:00.000"));
    // The fraction has six digits because fullMemo() adds 123456 microseconds; the date above has
    // none and keeps three digits.
    EXPECT_EQ(json.value(QStringLiteral("timestamp")).toString(),
              QStringLiteral("2024-03-05T09:30:00.123456"));
}

TEST(MemoSyncJsonTest, reader_treatsMissingAndNullLikeDefaultsAndAcceptsAnyIsoForm) {
    // Only the five required keys carry values. The other lists and optionals are missing or null,
    // and both must read as empty.
    const QJsonObject json{
        {QStringLiteral("id"), QStringLiteral("m")},
        {QStringLiteral("date"), QStringLiteral("2024-03-05")},
        {QStringLiteral("timestamp"), QStringLiteral("2024-03-05T00:30:00Z")},
        {QStringLiteral("content"), QStringLiteral("c")},
        {QStringLiteral("createdAt"), QStringLiteral("2024-03-05T09:31:00.5+09:00")},
        {QStringLiteral("videoPaths"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("originId"), QJsonValue(QJsonValue::Null)},
    };
    QString error;
    const auto memo = Memo::fromSyncJson(json, &error);
    ASSERT_TRUE(memo) << error.toStdString();
    EXPECT_TRUE(memo->imagePaths.isEmpty());
    EXPECT_TRUE(memo->videoPaths.isEmpty());
    EXPECT_FALSE(memo->originId);
    EXPECT_FALSE(memo->updatedAt);
    EXPECT_EQ(memo->date.date(), QDate(2024, 3, 5));
    // 00:30 UTC plus nine hours is 09:30 in the tests' zone.
    EXPECT_EQ(memo->timestamp.toLocal().time(), QTime(9, 30));
    // The offset +09:00 equals the tests' zone, so the clock time stays, and the single digit ".5"
    // means 500 milliseconds, not 5.
    EXPECT_EQ(memo->createdAt.toLocal().time(), QTime(9, 31, 0, 500));
}

// One way to spoil a readable memo: the value under the key is replaced before reading. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Unreadable {
    const char *name;
    const char *key;
    QJsonValue value;  // Undefined: the key is removed
};

class MemoSyncJsonUnreadableTest : public ::testing::TestWithParam<Unreadable> {};

TEST_P(MemoSyncJsonUnreadableTest, fromSyncJson_fails) {
    // Starts from a complete memo, so the one changed key is the only possible cause of the
    // failure.
    QJsonObject json = fullMemo().toSyncJson();
    if (GetParam().value.isUndefined()) {
        json.remove(QString::fromLatin1(GetParam().key));
    } else {
        json.insert(QString::fromLatin1(GetParam().key), GetParam().value);
    }
    QString error;
    EXPECT_FALSE(Memo::fromSyncJson(json, &error));
    // The message has to name the key that could not be read.
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().key))) << error.toStdString();
}

// The id limit counts UTF-8 bytes, not characters: 256 times "x" is 256 bytes, and 86 Hangul
// syllables at three bytes each are 258, both over 255. The last two cases show that optional
// fields may be null or missing, but not of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoSyncJsonUnreadableTest,
    ::testing::Values(Unreadable{"missingContent", "content", QJsonValue(QJsonValue::Undefined)},
                      Unreadable{"nullId", "id", QJsonValue(QJsonValue::Null)},
                      Unreadable{"emptyId", "id", QStringLiteral("")},
                      Unreadable{"idOver255Bytes", "id", QString(256, u'x')},
                      Unreadable{"idOver255BytesOfUtf8", "id", QString(86, u'가')},
                      Unreadable{"numericCreatedAt", "createdAt", 17},
                      Unreadable{"badTimestamp", "timestamp", QStringLiteral("yesterday")},
                      Unreadable{"listWithNumber", "imagePaths", QJsonArray{1}},
                      Unreadable{"originNotText", "originId", QJsonArray{}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SyncModelsTest, digest_withoutUpdateTime_leavesKeyOut) {
    Memo memo = fullMemo();
    memo.updatedAt.reset();
    const MemoDigest digest = MemoDigest::fromMemo(memo);
    EXPECT_EQ(SyncJsonWriter::encode(digest.toJson()),
              QByteArrayLiteral("{\"id\":\"6f1c2e0a-8d4b-4c1e-9f3a-2b7d5e6c8a90\","
                                "\"createdAt\":\"2024-03-05T09:31:00.000\"}"));
    // Reading back a digest without the key must give an empty update time, not an empty text.
    EXPECT_EQ(MemoDigest::fromJson(digest.toJson()), digest);
    memo.updatedAt = local(2024, 3, 6, 8);
    // Digest stamps are texts in the same form as the memo's own times.
    EXPECT_EQ(MemoDigest::fromMemo(memo).updatedAt, QStringLiteral("2024-03-06T08:00:00.000"));
}

TEST(SyncModelsTest, message_typeOnly_readsWithEmptyPayload_unknownTypeFails) {
    const auto complete =
        SyncMessage::fromJson({{QStringLiteral("type"), QStringLiteral("syncComplete")}});
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->type, SyncMessageType::syncComplete);
    EXPECT_TRUE(complete->payload.isEmpty());

    QString error;
    EXPECT_FALSE(
        SyncMessage::fromJson({{QStringLiteral("type"), QStringLiteral("syncRequestX")}}, &error));
    EXPECT_EQ(error, QStringLiteral("unknown message type: syncRequestX"));
    // A payload alone is no message; the type is required.
    EXPECT_FALSE(SyncMessage::fromJson({{QStringLiteral("payload"), QJsonObject()}}));
}

TEST(SyncModelsTest, tombstoneAndMessage_writeKeysInProtocolOrder) {
    const Tombstone t{QStringLiteral("m1"), QStringLiteral("2024-03-05T09:00:00.000")};
    // The payload is filled in a different order from the expected text. That text is not in
    // alphabetical order either, which would put needIds before tombstones, so the writer has to
    // set the order itself.
    const SyncMessage request{SyncMessageType::syncResponse,
                              {{QStringLiteral("passwordHash"), QStringLiteral("h")},
                               {QStringLiteral("needIds"), QJsonArray{QStringLiteral("a")}},
                               {QStringLiteral("tombstones"), QJsonArray{t.toJson()}},
                               {QStringLiteral("digests"), QJsonArray()}}};
    EXPECT_EQ(
        SyncJsonWriter::encode(request.toJson()),
        QByteArrayLiteral("{\"type\":\"syncResponse\",\"payload\":{\"digests\":[],\"tombstones\":"
                          "[{\"memoId\":\"m1\",\"deletedAt\":\"2024-03-05T09:00:00.000\"}],"
                          "\"needIds\":[\"a\"],\"passwordHash\":\"h\"}}"));
    EXPECT_EQ(Tombstone::fromJson(t.toJson()), t);
    EXPECT_FALSE(Tombstone::fromJson({{QStringLiteral("memoId"), QStringLiteral("m1")}}));
}

// Ids key memos and tombstones in the store, which takes at most 255 bytes of UTF-8.
TEST(SyncModelsTest, digestAndTombstone_refuseIdsThatCannotKeyAMemo) {
    // Only the id varies. The short stamp "2024" is accepted with the valid ids below, so a
    // refusal can only come from the id.
    const auto digest = [](const QString &id) {
        return MemoDigest::fromJson(
            {{QStringLiteral("id"), id}, {QStringLiteral("createdAt"), QStringLiteral("2024")}});
    };
    const auto tombstone = [](const QString &id) {
        return Tombstone::fromJson({{QStringLiteral("memoId"), id},
                                    {QStringLiteral("deletedAt"), QStringLiteral("2024")}});
    };
    // Empty, 256 bytes, and 86 syllables of three bytes, which make 258.
    for (const QString &id : {QString(), QString(256, u'x'), QString(86, u'가')}) {
        EXPECT_FALSE(digest(id)) << id.size();
        EXPECT_FALSE(tombstone(id)) << id.size();
    }
    // Both ids are exactly 255 bytes, the longest allowed: 255 times one and 85 times three.
    for (const QString &id : {QString(255, u'x'), QString(85, u'가')}) {
        EXPECT_TRUE(digest(id)) << id.size();
        EXPECT_TRUE(tombstone(id)) << id.size();
    }
}

}  // namespace
