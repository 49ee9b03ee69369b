/*
 * Pins the byte format that BoxWriter and BoxReader share, together with key order, strict UTF-8
 * reading, checksums and adapter registration. Everything runs on byte arrays in memory, mostly
 * through encode() and decode(). Plain values are coded without a registry in several tests, while
 * memo records need one that holds their adapter. Type bytes and error texts are compared exactly,
 * so a change to either fails here first.
 */
#include "core/box/box_test_util.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"
#include "core/box/crc32.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>
#include <functional>

namespace {

using boxtest::sameValue;

// Each call builds a new registry, so a test that registers more on its own cannot affect another.
BoxAdapterRegistry memoRegistry() {
    BoxAdapterRegistry registry;
    registry.registerAdapter(std::make_shared<MemoAdapter>());
    return registry;
}

QByteArray encode(const BoxValue &v, const BoxAdapterRegistry *registry = nullptr) {
    BoxWriter writer(registry);
    writer.writeValue(v);
    return writer.takeBytes();
}

// Reads one value and ignores whatever follows it. A test that cares about leftover bytes builds
// its own BoxReader and checks remaining().
BoxValue decode(const QByteArray &bytes, const BoxAdapterRegistry *registry = nullptr) {
    BoxReader reader(bytes.constData(), bytes.size(), registry);
    return reader.readValue();
}

// memcpy takes the bit pattern without breaking aliasing rules, and the little-endian store gives
// the same bytes on any host: 1.0 becomes six zero bytes, then f0 3f.
QByteArray doubleBytes(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

// Turns a BoxError into its text, and a call that throws nothing into a marker no expected message
// equals. Other exceptions pass through and fail the test.
QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const BoxError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// One row of the table below. written and readBack differ where the format does not keep a
// distinction, as with microseconds or a general list that holds only texts.
struct RoundTrip {
    const char *name;
    BoxValue written;
    quint8 typeByte;
    BoxValue readBack;
};

// Both dates stand above kRoundTrips because that table copies them during static initialization,
// which follows the order of definition within a file.
const DateTime kLocalWithMicros = DateTime::fromMicrosSinceEpoch(1709596800123456, false);
// -1234567 microseconds is -1234.567 ms. Flooring gives -1235 and cutting toward zero would give
// -1234, so this value tells the two apart.
const DateTime kUtcWithMicros = DateTime::fromMicrosSinceEpoch(-1234567, true);

class BoxValueRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(BoxValueRoundTrip, writeThenRead_givesTypeByteAndValue) {
    const RoundTrip &c = GetParam();
    const BoxAdapterRegistry registry = memoRegistry();
    const QByteArray bytes = encode(c.written, &registry);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(static_cast<quint8>(bytes[0]), c.typeByte);
    BoxReader reader(bytes.constData(), bytes.size(), &registry);
    const BoxValue back = reader.readValue();
    // A value that reads correctly but consumes too few bytes would put the reader out of step for
    // whatever comes next.
    EXPECT_EQ(reader.remaining(), 0);
    EXPECT_TRUE(sameValue(back, c.readBack))
        << c.name << " read back as " << back.kindName().toStdString();
}

// The form of a list depends on its contents: BoxList{"x", "y"} holds only texts and is written as
// a text list (9), while a null or a number among the items makes it a general list (10). An empty
// BoxList stays 10 and an empty QStringList 9, so the two remain distinct after reading.
const RoundTrip kRoundTrips[] = {
    {"null", BoxValue(), 0, BoxValue()},
    {"int", BoxValue(qint64(1) << 53), 1, BoxValue(qint64(1) << 53)},
    {"negativeInt", BoxValue(-42), 1, BoxValue(-42)},
    {"double", BoxValue(3.25), 2, BoxValue(3.25)},
    {"boolTrue", BoxValue(true), 3, BoxValue(true)},
    {"boolFalse", BoxValue(false), 3, BoxValue(false)},
    {"text", BoxValue(QStringLiteral("메모 memo 😀")), 4, BoxValue(QStringLiteral("메모 memo 😀"))},
    {"emptyText", BoxValue(QString()), 4, BoxValue(QString())},
    {"bytes", BoxValue(QByteArray("\0\1\xff", 3)), 5, BoxValue(QByteArray("\0\1\xff", 3))},
    {"intList", BoxValue(QList<qint64>{1, -2, 3}), 6, BoxValue(QList<qint64>{1, -2, 3})},
    {"doubleList", BoxValue(QList<double>{0.5, -1e300}), 7, BoxValue(QList<double>{0.5, -1e300})},
    {"boolList", BoxValue(QList<bool>{true, false}), 8, BoxValue(QList<bool>{true, false})},
    {"textList", BoxValue(QStringList{QStringLiteral("a"), QStringLiteral("한")}), 9,
     BoxValue(QStringList{QStringLiteral("a"), QStringLiteral("한")})},
    {"emptyTextList", BoxValue(QStringList()), 9, BoxValue(QStringList())},
    {"generalListOfTexts", BoxValue(BoxList{"x", "y"}), 9, BoxValue(QStringList{"x", "y"})},
    {"listWithNull", BoxValue(BoxList{"x", BoxValue()}), 10, BoxValue(BoxList{"x", BoxValue()})},
    {"mixedList", BoxValue(BoxList{1, "y", true}), 10, BoxValue(BoxList{1, "y", true})},
    {"emptyGeneralList", BoxValue(BoxList{}), 10, BoxValue(BoxList{})},
    {"map", BoxValue(BoxMap{{"k", 1}, {2, BoxList{"a", BoxValue()}}}), 11,
     BoxValue(BoxMap{{"k", 1}, {2, BoxList{"a", BoxValue()}}})},
    {"bigInt", BoxValue(BoxBigInt{QStringLiteral("-123456789012345678901234567890")}), 17,
     BoxValue(BoxBigInt{QStringLiteral("-123456789012345678901234567890")})},
    {"localDateTimeDropsMicros", BoxValue(kLocalWithMicros), 18,
     BoxValue(DateTime::fromMSecsSinceEpoch(1709596800123, false))},
    {"utcDateTimeBeforeEpochFloorsAndKeepsUtc", BoxValue(kUtcWithMicros), 18,
     BoxValue(DateTime::fromMSecsSinceEpoch(-1235, true))},
    {"memo", BoxValue::record(MemoAdapter::kTypeId, StoredMemo(boxtest::fullMemo("m1"))), 32,
     BoxValue::record(MemoAdapter::kTypeId, StoredMemo(boxtest::fullMemo("m1")))},
};

// The row's name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AllTypes, BoxValueRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

// Type byte 16 is followed by nothing but a double of milliseconds. With no UTC flag to read, the
// value is taken as local time, whereas type 18 in the table above keeps the flag.
TEST(BoxCodec, readValue_olderDateTimeForm_readsAsLocal) {
    const BoxValue v = decode(QByteArray(1, '\x10') + doubleBytes(1709596800123.0));
    EXPECT_EQ(v.toDateTime(), DateTime::fromMSecsSinceEpoch(1709596800123, false));
}

TEST(BoxCodec, readValue_anyNonZeroBoolByte_isTrue) {
    EXPECT_TRUE(decode(QByteArray("\x03\x07", 2)).toBool());
}

// Fixes the first two bytes of a stored memo, 32 for the type and 24 for the field count.
TEST(BoxCodec, memoRecord_startsWithTypeAndFieldCount) {
    const BoxAdapterRegistry registry = memoRegistry();
    const QByteArray bytes = encode(
        BoxValue::record(MemoAdapter::kTypeId, StoredMemo(boxtest::fullMemo(QStringLiteral("m")))),
        &registry);
    EXPECT_EQ(static_cast<quint8>(bytes[0]), 32);
    EXPECT_EQ(static_cast<quint8>(bytes[1]), 24);
}

TEST(BoxCodec, errors_haveTheirExactTexts) {
    const BoxAdapterRegistry empty;
    EXPECT_EQ(
        errorOf([] { decode(QByteArray(1, '\x0d')); }),
        QStringLiteral("Cannot read, unknown typeId: 13. Did you forget to register an adapter?"));
    // 0x20 is 32, the memo type. Without a registry it fails just like 13, a type with no adapter.
    EXPECT_EQ(
        errorOf([] { decode(QByteArray(1, '\x20')); }),
        QStringLiteral("Cannot read, unknown typeId: 32. Did you forget to register an adapter?"));
    EXPECT_EQ(
        errorOf(
            [&] { encode(BoxValue::record(0, boxtest::fullMemo(QStringLiteral("m"))), &empty); }),
        QStringLiteral("Cannot write, unknown type: Memo. Did you forget to register an adapter?"));
    // Key type 2 is unknown to the reader. The explicit length keeps the zero byte, which
    // QByteArray would otherwise take as the end of the literal.
    EXPECT_EQ(errorOf([] {
                  const QByteArray key("\x02\x00", 2);
                  BoxReader(key.constData(), key.size(), nullptr).readKey();
              }),
              QStringLiteral("Unsupported key type. Frame might be corrupted."));
    // The text claims 5 bytes and only 3 follow. The literal is split because a, b and c are hex
    // digits too and would be drawn into the last escape.
    EXPECT_EQ(errorOf([] {
                  decode(
                      QByteArray("\x04\x05\x00\x00\x00"
                                 "abc",
                                 8));
              }),
              QStringLiteral("Not enough bytes available."));
    // A list that claims 4294967295 items and holds none has to end in the ordinary error. Any
    // other exception, such as a failed allocation, would escape errorOf().
    EXPECT_EQ(errorOf([] { decode(QByteArray("\x0a\xff\xff\xff\xff", 5)); }),
              QStringLiteral("Not enough bytes available."));
    const BoxAdapterRegistry registry = memoRegistry();
    const QByteArray memo =
        encode(BoxValue::record(0, StoredMemo(boxtest::fullMemo(QStringLiteral("m")))), &registry);
    // With its last byte gone, the record runs out of input while its fields are still being read.
    EXPECT_EQ(errorOf([&] { decode(memo.left(memo.size() - 1), &registry); }),
              QStringLiteral("Not enough bytes available."));
}

TEST(BoxCodec, writeKey_longerThan255Bytes_throwsAndKeepsShortOnes) {
    BoxWriter writer(nullptr);
    // The limit counts encoded bytes, not characters: 255 Latin letters take one byte each and
    // just fit, while far fewer Hangul syllables do not.
    EXPECT_NO_THROW(writer.writeKey(QString(255, u'a')));
    EXPECT_THROW(writer.writeKey(QString(86, u'한')), BoxError);  // 258 bytes
}

TEST(BoxCodec, readUtf8_textEqualToTheKey_sharesItsStorage) {
    BoxWriter writer(nullptr);
    writer.writeKey(QStringLiteral("memo-1"));
    // The null item keeps this a general list (type 10) rather than a text list (type 9).
    writer.writeValue(BoxList{QStringLiteral("memo-2"), QStringLiteral("memo-1"), nullptr});
    const QByteArray bytes = writer.takeBytes();
    BoxReader reader(bytes.constData(), bytes.size(), nullptr);
    const BoxKey key = reader.readKey();
    const BoxList texts = reader.readValue().toList();
    EXPECT_EQ(texts[0].toString(), QStringLiteral("memo-2"));
    EXPECT_NE(texts[0].toString().constData(), key.toString().constData());
    EXPECT_EQ(texts[1].toString(), QStringLiteral("memo-1"));
    // Data pointers are compared, not contents. Copies of a QString share one buffer until one of
    // them is modified, so equal pointers mean the key's text was not allocated a second time.
    EXPECT_EQ(texts[1].toString().constData(), key.toString().constData());
}

TEST(BoxCodec, keys_orderIntegersFirstThenTextsByUtf16Units) {
    // U+FF5E sorts after U+1F600 in UTF-16 code units (0xD83D) but before it in code points.
    EXPECT_LT(BoxKey(4000000000u), BoxKey(QStringLiteral("")));
    EXPECT_LT(BoxKey(QStringLiteral("😀")), BoxKey(QStringLiteral("～")));
    EXPECT_LT(BoxKey(QStringLiteral("B")), BoxKey(QStringLiteral("a")));

    // In order; texts that share their first units, differ only in the last bit of the
    // fourth, or end where others hold a zero unit, are where a shortcut on the leading
    // units would go wrong.
    const QChar zero(u'\0');
    // 4000000000 does not fit a signed 32-bit integer. Compared as signed it would be -294967296
    // and sort before 0.
    const QList<BoxKey> ordered{0u,
                                4000000000u,
                                QString(),
                                QString(zero),
                                QString(QString(2, zero) + u'a'),
                                QStringLiteral("a"),
                                QString(QStringLiteral("a") + zero),
                                QStringLiteral("ab"),
                                QStringLiteral("abc"),
                                QString(QStringLiteral("abc") + zero),
                                QString(QStringLiteral("abc") + QChar(1)),
                                QStringLiteral("abc@"),
                                QStringLiteral("abcA"),
                                QStringLiteral("abcA0"),
                                QStringLiteral("abca"),
                                QString(QStringLiteral("abc") + QChar(0xFFFF)),
                                QStringLiteral("abd"),
                                QString(3, QChar(0xFFFF)),
                                QString(QString(3, QChar(0xFFFF)) + u'a')};
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString &text = ordered[i].toString();
        // Building the text from its characters gives the copy a buffer of its own, so equality
        // and hash cannot succeed merely because both keys share storage.
        const BoxKey copy = ordered[i].isInt() ? BoxKey(ordered[i].toInt())
                                               : BoxKey(QString(text.constData(), text.size()));
        EXPECT_EQ(copy, ordered[i]) << i;
        EXPECT_EQ(copy <=> ordered[i], std::strong_ordering::equal) << i;
        EXPECT_EQ(qHash(copy), qHash(ordered[i])) << i;
        // Each key is checked against all later ones and not just its neighbour, which would miss
        // an order that is not transitive.
        for (qsizetype j = i + 1; j < ordered.size(); ++j) {
            EXPECT_LT(ordered[i], ordered[j]) << i << " " << j;
            EXPECT_NE(ordered[i], ordered[j]) << i << " " << j;
        }
    }
}

struct Utf8Case {
    const char *name;
    QByteArray bytes;
    bool valid;
};

class BoxStrictUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(BoxStrictUtf8, readUtf8_acceptsOnlyWellFormedText) {
    const Utf8Case &c = GetParam();
    BoxReader reader(c.bytes.constData(), c.bytes.size(), nullptr);
    if (c.valid) {
        // Qt's decoder serves as the reference for valid input only. For malformed input it puts
        // in replacement characters instead of failing, so those cases expect a throw.
        EXPECT_EQ(reader.readUtf8(c.bytes.size()), QString::fromUtf8(c.bytes));
    } else {
        EXPECT_THROW(reader.readUtf8(c.bytes.size()), BoxError);
    }
}

// The limits are tried from both sides: maxCodePoint is U+10FFFF and aboveMax the value right
// after it. truncatedAtEnd puts eight plain letters before the cut sequence, so a fast run over
// ASCII still has to check what follows.
const Utf8Case kUtf8Cases[] = {
    {"ascii", QByteArray("plain ascii text, longer than one word"), true},
    {"hangul", QByteArray("\xed\x95\x9c\xea\xb8\x80"), true},
    {"fourByte", QByteArray("a\xf0\x9f\x98\x80z"), true},
    {"maxCodePoint", QByteArray("\xf4\x8f\xbf\xbf"), true},
    {"loneContinuation", QByteArray("ab\x80"), false},
    {"overlongTwoByte", QByteArray("\xc0\x80"), false},
    {"overlongThreeByte", QByteArray("\xe0\x80\xaf"), false},
    {"overlongFourByte", QByteArray("\xf0\x80\x80\xaf"), false},
    {"surrogate", QByteArray("\xed\xa0\x80"), false},
    {"aboveMax", QByteArray("\xf4\x90\x80\x80"), false},
    {"invalidLead", QByteArray("\xf8\x88\x80\x80\x80"), false},
    {"truncatedAtEnd", QByteArray("abcdefgh\xe4\xb8"), false},
    {"badContinuation", QByteArray("\xe4\x41\x41"), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoxStrictUtf8, testing::ValuesIn(kUtf8Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BoxCodec, crc32_matchesTheStandardCheckValue) {
    EXPECT_EQ(Crc32::compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::compute("", 0), 0u);
    QByteArray big(1000, '\0');
    for (int i = 0; i < big.size(); ++i) {
        // The cast keeps the low byte: i = 37 gives 259, stored as 3.
        big[i] = static_cast<char>(i * 7);
    }
    // Continuing from the checksum of the first 333 bytes must give the same result as one pass
    // over all 1000.
    EXPECT_EQ(Crc32::update(Crc32::compute(big.constData(), 333), big.constData() + 333, 667),
              Crc32::compute(big.constData(), big.size()));
}

// Every length and alignment against the definition, a bit at a time: long inputs take
// another path than the short ones, and it ends wherever the bytes do.
TEST(BoxCodec, crc32_everyLengthAndAlignment_matchesTheBitwiseDefinition) {
    // The register starts as all ones, takes in each byte from its lowest bit and is inverted at
    // the end. Empty input thus gives ~0xFFFFFFFF, which is 0, as the test above expects.
    const auto bitwise = [](const char *data, qsizetype size) {
        quint32 c = 0xFFFFFFFFu;
        for (qsizetype i = 0; i < size; ++i) {
            c ^= static_cast<quint8>(data[i]);
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
        }
        return ~c;
    };
    // The fixed seed makes the bytes the same in each run, so a failure can be repeated. Unsigned
    // overflow wraps, and the top byte is used because the low bits of such a generator repeat
    // after short periods.
    QByteArray bytes(5000, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char &b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 24);
    }
    for (qsizetype offset = 0; offset < 4; ++offset) {
        for (qsizetype size = 0; size <= 300; ++size) {
            ASSERT_EQ(Crc32::compute(bytes.constData() + offset, size),
                      bitwise(bytes.constData() + offset, size))
                << "offset " << offset << ", size " << size;
        }
        // The long run always ends at the end of the buffer, so its length goes from 5000 down to
        // 4997 and leaves a different remainder for each offset.
        const qsizetype large = bytes.size() - offset;
        EXPECT_EQ(Crc32::compute(bytes.constData() + offset, large),
                  bitwise(bytes.constData() + offset, large));
    }
}

TEST(BoxCodec, registerAdapter_sameNumberTwice_throws) {
    BoxAdapterRegistry registry = memoRegistry();
    // A new adapter object does not help: the type number is what collides with the one
    // memoRegistry() registered.
    EXPECT_THROW(registry.registerAdapter(std::make_shared<MemoAdapter>()), BoxError);
}

}  // namespace
