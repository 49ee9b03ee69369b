/*
 * Checks a memo's date, media and id helpers, and how MemoAdapter turns a memo into bytes and
 * back. The normal path is encode, which writes a StoredMemo record, then decode, which reads it
 * and converts it to a plain Memo. encodeFields builds a record by hand instead, so a test can
 * choose order, repeats, unknown indexes and wrong types. A record is one count byte and then, per
 * entry, an index byte and a value. The registries here stay empty because the adapter is called
 * directly, not looked up.
 */
#include "core/journal/memo.h"
#include "core/box/box_codec.h"
#include "core/box/box_error.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::fromLocal(QDate(y, mo, d), QTime(h, mi));
}

// The id is new on each call, so a test must keep the memo it encoded and compare with that one.
// Some fields stay unset, such as the video paths, so a round trip covers set and unset fields
// together.
Memo sampleMemo() {
    Memo m(Memo::newId(), local(2024, 3, 5, 9), local(2024, 3, 5, 9, 30),
           QStringLiteral("회의 notes"), local(2024, 3, 5, 9, 31));
    m.imagePaths = {QStringLiteral("memo_images/1_a.png")};
    m.eventEndTime = local(2024, 3, 5, 10);
    m.quotedMemoDate = DateTime::fromMSecsSinceEpoch(1700000000000, true);
    m.originId = QStringLiteral("origin");
    m.securedMediaIndices = {QStringLiteral("img:0")};
    return m;
}

QByteArray encode(const Memo &memo, const BoxAdapterRegistry &registry) {
    BoxWriter writer(&registry);
    MemoAdapter().write(writer, BoxRecordOf<StoredMemo>(MemoAdapter::kTypeId, memo));
    return writer.takeBytes();
}

// Writes a record from (index, value) pairs, the way an older or newer layout would.
QByteArray encodeFields(const QList<std::pair<int, BoxValue>> &fields,
                        const BoxAdapterRegistry &registry) {
    BoxWriter writer(&registry);
    writer.writeByte(static_cast<quint8>(fields.size()));
    for (const auto &[index, value] : fields) {
        writer.writeByte(static_cast<quint8>(index));
        writer.writeValue(value);
    }
    return writer.takeBytes();
}

Memo decode(const QByteArray &bytes, const BoxAdapterRegistry &registry) {
    BoxReader reader(bytes.constData(), bytes.size(), &registry);
    return MemoAdapter().read(reader)->as<StoredMemo>()->toMemo();
}

// Entry n holds field n, which the failure tests use when they remove entry 3 to drop the text or
// change entry 1 to spoil the date.
QList<std::pair<int, BoxValue>> requiredFields() {
    return {{0, QStringLiteral("id-1")},
            {1, local(2024, 3, 5)},
            {2, local(2024, 3, 5, 8)},
            {3, QStringLiteral("text")},
            {4, local(2024, 3, 5, 8)}};
}

}  // namespace

TEST(Memo, isOnDate_comparesCalendarDayOnly) {
    Memo lateEvening(QStringLiteral("a"), local(2024, 3, 5, 23, 59), local(2024, 3, 5), {},
                     local(2024, 3, 5));
    Memo midnight(QStringLiteral("b"), local(2024, 3, 5, 0, 0), local(2024, 3, 5), {},
                  local(2024, 3, 5));
    EXPECT_TRUE(lateEvening.isOnDate(QDate(2024, 3, 5)));
    EXPECT_FALSE(lateEvening.isOnDate(QDate(2024, 3, 6)));
    EXPECT_TRUE(midnight.isOnDate(QDate(2024, 3, 5)));
    EXPECT_FALSE(midnight.isOnDate(QDate(2024, 3, 4)));
}

TEST(Memo, isOnDate_readsUtcValuesInUtc) {
    // 2024-03-05T23:30Z is already March 6th in Seoul, but the value's own basis is UTC.
    const DateTime utc = *DateTime::parseIso(u"2024-03-05T23:30:00Z");
    // At UTC+9 the value would be 08:30 on the 6th in local time, so converting it there would
    // fail the check. On a machine at or west of UTC both readings give the 5th.
    Memo m(QStringLiteral("a"), utc, utc, {}, utc);
    EXPECT_TRUE(m.isOnDate(QDate(2024, 3, 5)));
}

TEST(Memo, hasMedia_ignoresLinkCards) {
    Memo m = sampleMemo();
    // The sample memo has an image, which would make hasMedia true by itself.
    m.imagePaths.clear();
    m.linkCardUrls = {QStringLiteral("https://example.org")};
    EXPECT_FALSE(m.hasMedia());
    m.filePaths = {QStringLiteral("files/1_a.pdf")};
    EXPECT_TRUE(m.hasMedia());
}

TEST(Memo, isMediaSecured_matchesWholeEntry) {
    Memo m = sampleMemo();
    // "vid:20" starts with "vid:2", so matching by prefix would wrongly report index 2 as secured.
    m.securedMediaIndices = {QStringLiteral("vid:20")};
    EXPECT_FALSE(m.isMediaSecured(QStringLiteral("vid"), 2));
    m.securedMediaIndices.append(QStringLiteral("vid:2"));
    EXPECT_TRUE(m.isMediaSecured(QStringLiteral("vid"), 2));
    EXPECT_FALSE(m.isMediaSecured(QStringLiteral("img"), 2));
}

TEST(Memo, newId_isCanonicalVersion4Uuid) {
    // The fixed 4 is the UUID version and [89ab] holds the variant bits. Upper case and the braces
    // that QUuid::toString adds by default are refused.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = Memo::newId();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000);
}

TEST(MemoAdapter, roundTrip_keepsEveryFieldAndWrites24) {
    BoxAdapterRegistry registry;
    const Memo m = sampleMemo();
    const QByteArray bytes = encode(m, registry);
    // The count is 24 although the sample leaves fields unset, so unset fields are written too.
    EXPECT_EQ(static_cast<quint8>(bytes.at(0)), 24);
    const Memo back = decode(bytes, registry);
    EXPECT_EQ(back, m);
    EXPECT_TRUE(back.videoPaths.isEmpty());
    EXPECT_FALSE(back.calendarEventId.has_value());
    EXPECT_TRUE(back.quotedMemoDate->isUtc());
}

TEST(MemoAdapter, read_textsStayApartWhenAnyOfThemIsEdited) {
    BoxAdapterRegistry registry;
    Memo m = sampleMemo();
    m.imagePaths.append(QStringLiteral("memo_images/2_b.png"));
    m.eventLocation = QString();  // empty, yet present
    m.quotedMemoPreview = QStringLiteral("앞 memo");
    const QByteArray bytes = encode(m, registry);
    const Memo first = decode(bytes, registry);
    const Memo second = decode(bytes, registry);
    ASSERT_EQ(first, m);
    ASSERT_TRUE(first.eventLocation.has_value());

    Memo edited = first;
    edited.content.append(QStringLiteral(" more"));
    edited.imagePaths[0].prepend(u'/');
    // This edit keeps the length, so it could happen in place and would reach the other memos if
    // the text did not detach from shared storage first.
    edited.originId->replace(u'o', u'0');
    EXPECT_EQ(first, m);
    EXPECT_EQ(second, m);
    EXPECT_EQ(edited.content, m.content + QStringLiteral(" more"));
    EXPECT_EQ(edited.imagePaths,
              (QStringList{QStringLiteral("/memo_images/1_a.png"), m.imagePaths[1]}));
    EXPECT_EQ(edited.originId, QStringLiteral("0rigin"));
    EXPECT_EQ(edited.quotedMemoPreview, m.quotedMemoPreview);

    // A text that outlives its memo is the last to hold their shared storage, and grows at
    // either end without touching storage it does not own.
    QString path = decode(bytes, registry).imagePaths[0];
    // The decoded memo was a temporary and is already gone. The path grows from 19 to 619
    // characters.
    path.prepend(QString(300, u'<'));
    path.append(QString(300, u'>'));
    EXPECT_EQ(path, QString(300, u'<') + m.imagePaths[0] + QString(300, u'>'));
    EXPECT_EQ(decode(bytes, registry), m);
}

TEST(MemoAdapter, read_toleratesOlderAndNewerLayouts) {
    BoxAdapterRegistry registry;
    auto fields = requiredFields();
    fields.append({30, QStringLiteral("from the future")});  // unknown index: dropped
    fields.append({19, QStringLiteral("first")});
    fields.append({19, QStringLiteral("second")});                       // repeated: last wins
    fields.append({6, BoxList{QStringLiteral("memo_images/1_a.png")}});  // general list of texts
    const Memo m = decode(encodeFields(fields, registry), registry);
    // A field the record does not mention reads as absent, or as an empty list for filePaths
    // below.
    EXPECT_FALSE(m.quotedMemoId.has_value());
    EXPECT_EQ(m.originId, QStringLiteral("second"));
    EXPECT_EQ(m.imagePaths, QStringList{QStringLiteral("memo_images/1_a.png")});
    EXPECT_TRUE(m.filePaths.isEmpty());
}

TEST(MemoAdapter, read_lastValueWinsWhetherOrNotInTheWrittenForm) {
    BoxAdapterRegistry registry;
    const DateTime first = DateTime::fromMSecsSinceEpoch(1700000000000, true);
    const DateTime older = DateTime::fromMSecsSinceEpoch(1710000000000, false);
    auto fields = requiredFields();
    fields.append({5, first});
    fields.append({8, first});
    QByteArray bytes = encodeFields(fields, registry);
    // Field 5 again, then field 8, in the older local date-time form (type 16).
    QByteArray millis(8, '\0');
    qToLittleEndian(1710000000000.0, millis.data());
    // Field 5 comes as type 0x10 (16) with eight bytes of milliseconds; field 8 as type 0x12 (18)
    // with the same eight bytes and a final 1, which reads back as UTC.
    bytes += QByteArray("\x05\x10", 2) + millis + QByteArray("\x08\x12", 2) + millis + '\x01';
    // Five required entries, two appended and these two make 9, so the count goes from 7 to 9.
    // Without this the reader would stop before the new entries.
    bytes[0] = static_cast<char>(bytes[0] + 2);
    const Memo m = decode(bytes, registry);
    EXPECT_EQ(m.updatedAt, older);
    EXPECT_EQ(m.eventEndTime, DateTime::fromMSecsSinceEpoch(1710000000000, true));
}

TEST(MemoAdapter, write_recordOfAnotherType_throws) {
    BoxAdapterRegistry registry;
    BoxWriter writer(&registry);
    // The type id is right but the record holds a QString, so write has to check the held type
    // itself.
    EXPECT_THROW(MemoAdapter().write(writer, BoxRecordOf<QString>(MemoAdapter::kTypeId)), BoxError);
}

TEST(MemoAdapter, read_failsWithoutRequiredFieldOrBytes) {
    BoxAdapterRegistry registry;
    auto withoutContent = requiredFields();
    withoutContent.removeAt(3);
    EXPECT_THROW(decode(encodeFields(withoutContent, registry), registry), BoxError);

    auto wrongType = requiredFields();
    wrongType[1].second = QStringLiteral("2024-03-05");
    EXPECT_THROW(decode(encodeFields(wrongType, registry), registry), BoxError);

    auto wrongOptional = requiredFields();
    // An optional field may be missing, but a value of the wrong type is an error and isn't read
    // as missing.
    wrongOptional.append({7, qint64(7)});
    EXPECT_THROW(decode(encodeFields(wrongOptional, registry), registry), BoxError);

    QByteArray truncated = encode(sampleMemo(), registry);
    // The count still says 24, so the reader runs into the end of the bytes part way.
    truncated.chop(10);
    try {
        decode(truncated, registry);
        FAIL() << "expected a read failure";
    } catch (const BoxError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Not enough bytes available."));
    }
}
