/*
 * Turns box values and keys into the bytes of the box format in one growing buffer, of which the
 * first m_size bytes are valid. A value starts with a type byte; those of variable length follow
 * it with a count and then the payload. Lists and maps recurse through writeValue(), and a record
 * hands this same writer to its adapter. check() tests a key and a value without touching a
 * buffer, and throws the errors that writing them would. takeBytes() hands the result over, while
 * clear() starts again.
 */
#include "core/box/box_codec.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace {

using namespace BoxFormat;

// The typed list a general list is written as when all its elements are of one kind
// that has one; empty lists and lists with nulls or mixed kinds stay general lists.
std::optional<BoxValue::Kind> uniformElementKind(const BoxList &list) {
    // The list must have an element before first() is called below.
    if (list.isEmpty()) {
        return std::nullopt;
    }
    const BoxValue::Kind kind = list.first().kind();
    switch (kind) {
        case BoxValue::Kind::integer:
        case BoxValue::Kind::real:
        case BoxValue::Kind::boolean:
        case BoxValue::Kind::string:
            break;
        default:
            return std::nullopt;
    }
    for (const BoxValue &v : list) {
        // Nothing is converted: integer and real are different kinds, so a list of 1 and 2.5 stays
        // general.
        if (v.kind() != kind) {
            return std::nullopt;
        }
    }
    return kind;
}

// Counts take four bytes in the format, so 4294967295 is the largest that passes. A plain cast
// would turn 4294967296 into 0 and the elements after it would be misread.
quint32 checkedCount(qsizetype n) {
    if (n > qsizetype(0xFFFFFFFFu)) {
        throw BoxError(QStringLiteral("Value too large for a box: %1 elements or bytes.").arg(n));
    }
    return static_cast<quint32>(n);
}

BoxError keyTooLong(const BoxKey &key, qsizetype bytes) {
    return BoxError(QStringLiteral("Text key is %1 bytes of UTF-8; keys hold at most %2: \"%3\"")
                        .arg(bytes)
                        .arg(kMaxTextKeyBytes)
                        .arg(key.toString().left(40)));
}

BoxError unknownType(const BoxValue &value) {
    return BoxError(QStringLiteral("Cannot write, unknown type: %1. "
                                   "Did you forget to register an adapter?")
                        .arg(value.recordTypeName()));
}

BoxError bigIntTooLong() {
    return BoxError(QStringLiteral("Big integer has more than 255 digits."));
}

// Bytes of `v` in UTF-8; a lone surrogate becomes a 3-byte replacement character.
qsizetype utf8Length(QStringView v) {
    // The sum has to match what appendUtf8() produces, since check() and writeKey() hold it
    // against the same limit. For U+0061, U+00E9, U+20AC and the pair for U+1F600, five UTF-16
    // units, it is 1 + 2 + 3 + 4 = 10.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < v.size() && v[i + 1].isLowSurrogate()) {
            bytes += 4;
            // Skips the low half of the pair; visited on its own it would add another 3 bytes.
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// Recurses into lists and into map keys as well as values, because a record or big integer can sit
// at any depth. Counts beyond 32 bits are not looked for here; checkedCount() throws for them
// during writing.
void checkValue(const BoxAdapterRegistry *registry, const BoxValue &value) {
    switch (value.kind()) {
        case BoxValue::Kind::record:
            // Without a registry no record type is known, so every record is refused, as in
            // writeValue().
            if (!registry || !registry->find(value.toRecord().typeId())) {
                throw unknownType(value);
            }
            return;
        case BoxValue::Kind::bigInt:
            if (value.toBigInt().decimal.size() > 255) {
                throw bigIntTooLong();
            }
            return;
        case BoxValue::Kind::list:
            for (const BoxValue &v : value.toList()) {
                checkValue(registry, v);
            }
            return;
        case BoxValue::Kind::map:
            for (const auto &[k, v] : value.toMap()) {
                checkValue(registry, k);
                checkValue(registry, v);
            }
            return;
        default:
            return;
    }
}

}  // namespace

void BoxWriter::check(const BoxAdapterRegistry *registry, const BoxKey &key,
                      const BoxValue *value) {
    // Three bytes per UTF-16 unit at most, so short keys need no count.
    if (!key.isInt() && key.toString().size() * 3 > kMaxTextKeyBytes) {
        if (const qsizetype bytes = utf8Length(key.toString()); bytes > kMaxTextKeyBytes) {
            throw keyTooLong(key, bytes);
        }
    }
    // A null pointer means that only the key is checked.
    if (value) {
        checkValue(registry, *value);
    }
}

void BoxWriter::clear() {
    // Only the count goes back to zero; the old bytes stay in the buffer until they are
    // overwritten.
    m_size = 0;
    // A large batch does not keep its buffer for the small writes that follow.
    if (m_buffer.size() > kEncodeKeepBytes) {
        m_buffer = QByteArray(kEncodeReserveBytes, Qt::Uninitialized);
    }
}

BoxWriter::BoxWriter(const BoxAdapterRegistry *registry, qsizetype reserve)
    : m_buffer(reserve, Qt::Uninitialized), m_registry(registry) {}

QByteArray BoxWriter::takeBytes() {
    // Cuts off the spare room first, while m_size still tells how much is valid.
    m_buffer.truncate(m_size);
    m_size = 0;
    return std::move(m_buffer);
}

void BoxWriter::reserveMore(qsizetype n) {
    // At least doubles the buffer, so many small writes cost few copies. With 1024 bytes of which
    // 1000 are used, n = 100 gives 2048 and n = 5000 gives 6000. The data may move, so positions
    // are kept across writes as offsets, not pointers.
    m_buffer.resize(std::max(m_size + n, 2 * m_buffer.size()));
}

// Encodes straight into the buffer: it claims the encoder's worst case, then gives back what was
// not used. If 18 bytes were claimed and the text took 6, m_size drops by 12 and the next write
// follows the text directly.
qsizetype BoxWriter::appendUtf8(QStringView v) {
    const qsizetype room = m_utf8.requiredSpace(v.size());
    char *start = grow(room);
    const qsizetype written = m_utf8.appendToBuffer(start, v) - start;
    m_size -= room - written;
    return written;
}

void BoxWriter::writeString(const QString &v) {
    // The byte length is known only after encoding, so a zero count holds the place and is patched
    // afterwards.
    const qsizetype countAt = m_size;
    writeUint32(0);
    patchUint32(countAt, checkedCount(appendUtf8(v)));
}

void BoxWriter::writeNull() {
    writeByte(kNull);
}

void BoxWriter::writeText(const QString &v) {
    writeByte(kString);
    writeString(v);
}

// The strings carry no type byte of their own, unlike the elements of a general list, because the
// list's type already tells what they are.
void BoxWriter::writeTexts(const QStringList &v) {
    writeByte(kStringList);
    writeUint32(checkedCount(v.size()));
    for (const QString &s : v) {
        writeString(s);
    }
}

void BoxWriter::writeTime(const DateTime &v) {
    writeByte(kDateTime);
    writeDouble(static_cast<double>(v.msecsSinceEpoch()));
    // The milliseconds name the same instant in any zone, so this byte keeps whether the value was
    // in UTC.
    writeByte(v.isUtc() ? 1 : 0);
}

void BoxWriter::writeKey(const BoxKey &key) {
    if (key.isInt()) {
        writeByte(kIntKey);
        writeUint32(key.toInt());
        return;
    }
    // The type byte goes to m_size, the one-byte length after it, then the text: with m_size 10
    // these are at 10, 11 and from 12 on.
    const qsizetype countAt = m_size + 1;
    writeByte(kTextKey);
    writeByte(0);
    const qsizetype bytes = appendUtf8(key.toString());
    if (bytes > kMaxTextKeyBytes) {
        // Drops the type, length and text again, so a refused key leaves nothing behind: with
        // countAt 11, m_size returns to 10.
        m_size = countAt - 1;
        throw keyTooLong(key, bytes);
    }
    m_buffer.data()[countAt] = static_cast<char>(bytes);
}

// If a nested element throws, the bytes written before it stay counted in m_size, so after an
// exception the buffer does not end in a complete value.
void BoxWriter::writeValue(const BoxValue &value) {
    switch (value.kind()) {
        case BoxValue::Kind::null:
            writeNull();
            return;
        case BoxValue::Kind::integer:
            writeByte(kInt);
            // Integers are stored as doubles, which hold every whole number up to 2^53 exactly.
            writeDouble(static_cast<double>(value.toInt()));
            return;
        case BoxValue::Kind::real:
            writeByte(kDouble);
            writeDouble(value.toDouble());
            return;
        case BoxValue::Kind::boolean:
            writeByte(kBool);
            writeByte(value.toBool() ? 1 : 0);
            return;
        case BoxValue::Kind::string:
            writeText(value.toString());
            return;
        case BoxValue::Kind::bytes: {
            const QByteArray bytes = value.toBytes();
            writeByte(kBytes);
            writeUint32(checkedCount(bytes.size()));
            std::memcpy(grow(bytes.size()), bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
        case BoxValue::Kind::integerList: {
            const QList<qint64> list = value.toIntList();
            writeByte(kIntList);
            writeUint32(checkedCount(list.size()));
            for (qint64 v : list) {
                writeDouble(static_cast<double>(v));
            }
            return;
        }
        case BoxValue::Kind::realList: {
            const QList<double> list = value.toDoubleList();
            writeByte(kDoubleList);
            writeUint32(checkedCount(list.size()));
            for (double v : list) {
                writeDouble(v);
            }
            return;
        }
        case BoxValue::Kind::booleanList: {
            const QList<bool> list = value.toBoolList();
            writeByte(kBoolList);
            writeUint32(checkedCount(list.size()));
            for (bool v : list) {
                writeByte(v ? 1 : 0);
            }
            return;
        }
        case BoxValue::Kind::stringList:
            writeTexts(value.toStringList());
            return;
        case BoxValue::Kind::list: {
            const BoxList list = value.toList();
            // A uniform general list gets the same bytes as the typed kind: 1 and 2 become
            // kIntList with two bare doubles, while 1 and null become kList, each element with its
            // own type byte.
            const std::optional<BoxValue::Kind> uniform = uniformElementKind(list);
            const quint8 type = !uniform                              ? kList
                                : *uniform == BoxValue::Kind::string  ? kStringList
                                : *uniform == BoxValue::Kind::integer ? kIntList
                                : *uniform == BoxValue::Kind::real    ? kDoubleList
                                                                      : kBoolList;
            writeByte(type);
            writeUint32(checkedCount(list.size()));
            for (const BoxValue &v : list) {
                switch (type) {
                    case kStringList:
                        writeString(v.toString());
                        break;
                    case kIntList:
                        writeDouble(static_cast<double>(v.toInt()));
                        break;
                    case kDoubleList:
                        writeDouble(v.toDouble());
                        break;
                    case kBoolList:
                        writeByte(v.toBool() ? 1 : 0);
                        break;
                    default:
                        writeValue(v);
                        break;
                }
            }
            return;
        }
        case BoxValue::Kind::map: {
            const BoxMap map = value.toMap();
            writeByte(kMap);
            // Counts pairs, so a count of 3 is followed by six values, each key directly before
            // its value.
            writeUint32(checkedCount(map.size()));
            for (const auto &[k, v] : map) {
                writeValue(k);
                writeValue(v);
            }
            return;
        }
        case BoxValue::Kind::dateTime:
            writeTime(value.toDateTime());
            return;
        case BoxValue::Kind::bigInt: {
            const QByteArray digits = value.toBigInt().decimal.toUtf8();
            // The length has a single byte, hence the limit. Testing before the type byte is
            // written leaves the buffer as it was on a refusal.
            if (digits.size() > 255) {
                throw bigIntTooLong();
            }
            writeByte(kBigInt);
            writeByte(static_cast<quint8>(digits.size()));
            std::memcpy(grow(digits.size()), digits.constData(),
                        static_cast<size_t>(digits.size()));
            return;
        }
        case BoxValue::Kind::record: {
            const BoxRecord &record = value.toRecord();
            const BoxTypeAdapter *adapter =
                m_registry ? m_registry->find(record.typeId()) : nullptr;
            if (!adapter) {
                throw unknownType(value);
            }
            // The adapter is looked up before this byte is written, so an unknown type adds
            // nothing. The type id is an offset from kRecordBase, and the sum has to fit in one
            // byte.
            writeByte(static_cast<quint8>(kRecordBase + record.typeId()));
            // No length is written here for the record; where it ends follows from what the
            // adapter writes.
            adapter->write(*this, record);
            return;
        }
    }
}
