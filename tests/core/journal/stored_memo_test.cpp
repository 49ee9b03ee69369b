/*
 * Checks that StoredMemo gives back the memo it was made from, that its encoding equals the
 * generic writer's field by field, and that memos converted from one record can be edited without
 * affecting it. The first two checks run over the same table of memos, chosen for what is set and
 * what is empty. The last one goes through a registry, writing a whole value and reading it twice,
 * then edits one copy and compares the rest with the original.
 */
#include "core/journal/stored_memo.h"

#include "core/box/box_codec.h"
#include "core/box/box_test_util.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/memo_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

namespace {

const DateTime kAt = DateTime::fromMSecsSinceEpoch(1709596800123, false);

Memo bare() {
    return Memo(QStringLiteral("bare"), kAt, kAt.addSecs(60), QStringLiteral("text"), kAt);
}

// A plain function pointer is enough because the lambdas in the table capture nothing.
Memo withOnly(void (*set)(Memo &)) {
    Memo m = bare();
    set(m);
    return m;
}

struct Conversion {
    const char *name;
    Memo memo;
};

class StoredMemoConversion : public testing::TestWithParam<Conversion> {};

TEST_P(StoredMemoConversion, toMemoAndAppendTo_giveBackTheMemoItWasMadeFrom) {
    const Memo &memo = GetParam().memo;
    const StoredMemo stored(memo);
    EXPECT_EQ(stored.toMemo(), memo);
    // Starting with one memo shows that appendTo adds at the end and leaves what is there alone.
    QList<Memo> appended{bare()};
    stored.appendTo(appended);
    EXPECT_EQ(appended, (QList<Memo>{bare(), memo}));
    EXPECT_EQ(stored.id(), memo.id);
    EXPECT_EQ(stored.date(), memo.date);
    EXPECT_EQ(stored.timestamp(), memo.timestamp);
    EXPECT_EQ(stored.content(), memo.content);
    EXPECT_EQ(stored.originId(), memo.originId);
}

// A record is its field count and then each field's index and value, as the generic
// encoder writes that value: the bytes a reader of the format expects.
TEST_P(StoredMemoConversion, encoding_isEachFieldAsItsGenericValue) {
    const Memo &memo = GetParam().memo;
    // No registry is needed, as the fields hold plain values and no nested records.
    BoxWriter expected(nullptr);
    expected.writeByte(Memo::kFieldCount);
    for (size_t i = 0; i < MemoFields::kAll.size(); ++i) {
        // The position in kAll is the index written for the field, so reordering kAll would change
        // the expected bytes.
        expected.writeByte(static_cast<quint8>(i));
        std::visit(
            [&](auto field) {
                const auto &value = memo.*field;
                // Optional fields are told apart by having has_value. An unset one is written as
                // an empty BoxValue, so it still takes its place in the record.
                if constexpr (requires { value.has_value(); }) {
                    expected.writeValue(value ? BoxValue(*value) : BoxValue());
                } else {
                    expected.writeValue(BoxValue(value));
                }
            },
            MemoFields::kAll[i]);
    }
    BoxWriter actual(nullptr);
    MemoAdapter().write(actual, BoxRecordOf<StoredMemo>(MemoAdapter::kTypeId, memo));
    EXPECT_EQ(actual.bytes(), expected.bytes());
}

// Every field set; none; empty values that are still present; only the last field; and
// the origin behind lists of several texts, which the stored form walks past to find it.
const Conversion kConversions[] = {
    {"full", boxtest::fullMemo(QStringLiteral("full"))},
    {"bare", bare()},
    {"default", Memo()},
    {"emptyButPresent", withOnly([](Memo &m) {
         m.updatedAt = DateTime();
         m.quotedMemoPreview = QString();
         m.imagePaths = {QString()};
         m.originId = QString();
     })},
    {"lastFieldOnly", withOnly([](Memo &m) { m.eventTimezone = QStringLiteral("Asia/Seoul"); })},
    {"originAfterLists", withOnly([](Memo &m) {
         m.imagePaths = {QStringLiteral("images/a.jpg"), QStringLiteral("images/b.jpg")};
         m.audioPaths = {QStringLiteral("audio/r.m4a")};
         m.quotedMemoDate = kAt;
         m.linkCardUrls = {QStringLiteral("https://example.org"), QStringLiteral("x")};
         m.originId = QStringLiteral("origin");
     })},
};

// The entry's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Memos, StoredMemoConversion, testing::ValuesIn(kConversions),
                         [](const auto &info) { return std::string(info.param.name); });

BoxValue readRecord(const QByteArray &bytes, const BoxAdapterRegistry &registry) {
    BoxReader reader(bytes.constData(), bytes.size(), &registry);
    return reader.readValue();
}

// Decoded texts share one block per memo: an edit must copy, never write into it.
TEST(StoredMemo, editingAConvertedMemo_leavesItsRecordAndOthersFromTheSameBytesAlone) {
    const Memo original = boxtest::fullMemo(QStringLiteral("m"));
    BoxAdapterRegistry registry;
    // Here the adapter is looked up by the record's type id, both when the value is written and
    // when readValue meets it, so it has to be registered first.
    registry.registerAdapter(std::make_shared<MemoAdapter>());
    BoxWriter writer(&registry);
    writer.writeValue(BoxValue::record(MemoAdapter::kTypeId, StoredMemo(original)));
    const QByteArray bytes = writer.takeBytes();
    const BoxValue record = readRecord(bytes, registry);
    const BoxValue again = readRecord(bytes, registry);
    const StoredMemo *stored = record.recordAs<StoredMemo>();
    ASSERT_TRUE(stored && again.recordAs<StoredMemo>());

    // Both memos come from one record. Only edited changes, so other, the record and the second
    // decode must still equal the original.
    Memo edited = stored->toMemo();
    const Memo other = stored->toMemo();
    edited.content.append(QStringLiteral(" more"));
    edited.imagePaths[1].prepend(u'/');
    edited.encryptedSegments.append(QStringLiteral("new"));
    edited.originId->replace(u'o', u'0');
    edited.eventTimezone = std::nullopt;

    EXPECT_EQ(other, original);
    EXPECT_EQ(stored->toMemo(), original);
    EXPECT_EQ(stored->originId(), original.originId);
    EXPECT_EQ(again.recordAs<StoredMemo>()->toMemo(), original);
    EXPECT_EQ(edited.imagePaths[1], u'/' + original.imagePaths[1]);
    EXPECT_EQ(edited.originId, QStringLiteral("0rigin"));
}

}  // namespace
