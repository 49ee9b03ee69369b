/*
 * Decodes a frame front to back through one position, m_pos, and reports malformed input as a
 * BoxError. Once readKey() has run, a later text with the same bytes as a text key shares the
 * key's string instead of being decoded again. readValue() picks the decoding by type byte and
 * passes record types to their adapter, which reads its fields from this same reader. Between
 * collectTexts() and shareTexts(), texts are decoded into a buffer of the thread and then moved
 * together into one shared block.
 */
#include "core/box/box_codec.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace BoxFormat;

// Largest magnitude of milliseconds whose microseconds still fit in 64 bits.
constexpr double kMaxMillis = 9.2e15;
// The largest qint64, 2^63 - 1, has no exact double and would round up to this value, so range
// checks compare strictly against 2^63 itself.
constexpr double kInt64Bound = 9223372036854775808.0;  // 2^63

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool isContinuation(uchar c) {
    return (c & 0xC0) == 0x80;
}

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) into
// `out`, which has room for `n` code units; returns the number written, or -1 when
// malformed. One pass into a scratch buffer and one exact-size copy beat sizing a
// QString by the byte count, which would keep up to three times the memory for Korean
// text for as long as the box is open.
qsizetype decodeStrictUtf8(const uchar *s, qsizetype n, char16_t *out) {
    char16_t *d = out;
    qsizetype i = 0;
    while (i < n) {
        // Takes eight ASCII bytes at a time: a set top bit in any of them makes the masked word
        // non-zero, and the bytes then go through the single-character path below. memcpy is used
        // because s + i may not be aligned for a 64-bit load.
        if (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k) {
                    d[k] = s[i + k];
                }
                d += 8;
                i += 8;
                continue;
            }
        }
        const uchar c = s[i];
        if (c < 0x80) {
            *d++ = c;
            ++i;
        } else if ((c & 0xF0) == 0xE0) {
            // The length test comes first so that the continuation bytes are read only when they
            // exist; the two- and four-byte branches do the same.
            if (n - i < 3 || !isContinuation(s[i + 1]) || !isContinuation(s[i + 2])) {
                return -1;
            }
            // EA B0 80 gives 0xA000 | 0x0C00 | 0 = U+AC00.
            const char16_t cp = static_cast<char16_t>(((c & 0x0F) << 12) |
                                                      ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            // Below 0x800 a shorter form exists, so this one is overlong; D800 to DFFF are
            // surrogates, which UTF-8 must not carry.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                return -1;
            }
            *d++ = cp;
            i += 3;
        } else if ((c & 0xE0) == 0xC0) {
            // C0 and C1 could only encode values below 0x80, which are overlong; C3 A9 gives 0xC0
            // | 0x29 = U+00E9.
            if (c < 0xC2 || n - i < 2 || !isContinuation(s[i + 1])) {
                return -1;
            }
            *d++ = static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (n - i < 4 || !isContinuation(s[i + 1]) || !isContinuation(s[i + 2]) ||
                !isContinuation(s[i + 3])) {
                return -1;
            }
            const char32_t cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                                ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            // The lead byte alone does not settle the range: F0 80 80 80 is overlong and F4 90 80
            // 80 would be 0x110000. A valid value becomes a surrogate pair: U+1F600 less 0x10000
            // is 0xF600, which splits into D83D and DE00. Four bytes thus yield two units, still
            // within the room of `out`.
            if (cp < 0x10000 || cp > 0x10FFFF) {
                return -1;
            }
            *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 4;
        } else {
            return -1;
        }
    }
    return d - out;
}

// Truncates toward zero: 1.9 gives 1 and -1.9 gives -1.
qint64 doubleToInt(double v) {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too;
    // casting NaN or an out-of-range double to an integer is undefined behaviour.
    if (!(v > -kInt64Bound && v < kInt64Bound)) {
        throw BoxError(QStringLiteral("Integer value %1 is out of range.").arg(v));
    }
    return static_cast<qint64>(v);
}

DateTime millisToDateTime(double ms, bool isUtc) {
    if (!(std::abs(ms) < kMaxMillis)) {
        throw BoxError(QStringLiteral("Date-time value %1 is out of range.").arg(ms));
    }
    return DateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(ms)), isUtc);
}

}  // namespace

BoxReader::BoxReader(const char *data, qsizetype size, const BoxAdapterRegistry *registry)
    : m_data(data), m_size(size), m_registry(registry) {}

void BoxReader::throwShort() {
    throw BoxError(QStringLiteral("Not enough bytes available."));
}

quint32 BoxReader::readUint32() {
    require(4);
    const quint32 v = qFromLittleEndian<quint32>(m_data + m_pos);
    m_pos += 4;
    return v;
}

// The bytes are swapped as an integer where the host needs it and only then copied into a double,
// so no half-converted pattern is ever handled as a floating-point value.
double BoxReader::readDouble() {
    require(8);
    const quint64 bits = qFromLittleEndian<quint64>(m_data + m_pos);
    m_pos += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Compares the next bytes with those of the key read earlier in the same data. The caller must
// have checked that byteCount bytes remain, since memcmp reads them all. The lengths are compared
// first, so most other texts cost no memory access.
bool BoxReader::nextTextIsKey(qsizetype byteCount) const {
    return byteCount == m_keyBytes && m_keyAt >= 0 &&
           std::memcmp(m_data + m_pos, m_data + m_keyAt, static_cast<size_t>(byteCount)) == 0;
}

QString BoxReader::readUtf8(qsizetype byteCount) {
    require(byteCount);
    // The key's bytes were validated when it was decoded, so equal bytes need no second pass, and
    // returning m_key shares its storage.
    if (nextTextIsKey(byteCount)) {
        m_pos += byteCount;
        return m_key;
    }
    // Grows to the longest text seen on this thread and stays there.
    thread_local std::vector<char16_t> scratch;
    if (static_cast<qsizetype>(scratch.size()) < byteCount) {
        scratch.resize(static_cast<size_t>(byteCount));
    }
    const auto *s = reinterpret_cast<const uchar *>(m_data + m_pos);
    const qsizetype units = decodeStrictUtf8(s, byteCount, scratch.data());
    if (units < 0) {
        throw BoxError(QStringLiteral("Malformed UTF-8 text at byte %1 of the frame.").arg(m_pos));
    }
    m_pos += byteCount;
    return QString(reinterpret_cast<const QChar *>(scratch.data()), units);
}

QString BoxReader::readString() {
    return readUtf8(readUint32());
}

namespace {

// Holds the texts of the records being read on this thread until shareTexts() copies them
// out; grows to the largest frame seen and stays there.
std::vector<char16_t> &collectedTexts() {
    thread_local std::vector<char16_t> buffer;
    return buffer;
}

}  // namespace

// Starts a collection, or joins the one already running when records nest. Only the outermost call
// resets the buffer; an inner one must not, because the outer record's texts still point into it.
// Each call needs a matching shareTexts().
void BoxReader::collectTexts() {
    if (m_collecting++ == 0) {
        m_collected = 0;
        // A byte of UTF-8 decodes to one code unit at most, so the texts of the rest of
        // the frame fit, and the buffer does not move while texts point into it.
        std::vector<char16_t> &buffer = collectedTexts();
        if (static_cast<qsizetype>(buffer.size()) < remaining()) {
            buffer.resize(static_cast<size_t>(remaining()));
        }
    }
}

// During a collection the result is a view into the thread's buffer, not an owner of its
// characters, so it must go through shareTexts() before the buffer is used again. Outside a
// collection, and for empty texts, the key's text or a text that does not fit, it is an ordinary
// string from readUtf8().
QString BoxReader::readTextBytes(qsizetype byteCount) {
    require(byteCount);
    std::vector<char16_t> &buffer = collectedTexts();
    if (m_collecting == 0 || byteCount == 0 || nextTextIsKey(byteCount) ||
        byteCount > static_cast<qsizetype>(buffer.size()) - m_collected) {
        return readUtf8(byteCount);
    }
    char16_t *out = buffer.data() + m_collected;
    const qsizetype units =
        decodeStrictUtf8(reinterpret_cast<const uchar *>(m_data + m_pos), byteCount, out);
    if (units < 0) {
        throw BoxError(QStringLiteral("Malformed UTF-8 text at byte %1 of the frame.").arg(m_pos));
    }
    m_pos += byteCount;
    m_collected += units;
    return QString::fromRawData(reinterpret_cast<const QChar *>(out), units);
}

// Ends the collection begun by collectTexts() and makes the given texts independent of the buffer.
// Pass every text read since then: one left out keeps pointing at characters that a later
// collection overwrites.
void BoxReader::shareTexts(std::span<QString *const> texts) {
    const char16_t *begin = collectedTexts().data();
    const char16_t *end = begin + m_collected;
    // Tells views into the buffer by their address. Empty texts, copies of the key and texts
    // already moved by a nested shareTexts() lie outside it and stay as they are.
    const auto collected = [&](const QString *text) {
        const auto *at = reinterpret_cast<const char16_t *>(text->constData());
        return !text->isEmpty() && at >= begin && at < end;
    };
    // Sizes the block with one unit more per text for its terminator: "ab" and "cde" need 3 + 4 =
    // 7.
    qsizetype units = 0;
    for (const QString *text : texts) {
        units += collected(text) ? text->size() + 1 : 0;
    }
    if (units > 0) {
        // Each text holds a reference to the block and points at its own part of it,
        // followed by a terminating zero as in any QString. Copy-on-write keeps them apart:
        // a text changes the block in place only while it is the block's last holder.
        auto [header, data] = QTypedArrayData<char16_t>::allocate(units);
        Q_CHECK_PTR(header);
        char16_t *at = data;
        bool first = true;
        for (QString *text : texts) {
            if (!collected(text)) {
                continue;
            }
            const qsizetype n = text->size();
            std::memcpy(at, text->constData(), static_cast<size_t>(n) * sizeof(char16_t));
            at[n] = u'\0';
            // allocate() returns the block with one reference, which the first text takes over;
            // each further text adds its own, so the block is freed with the last of them.
            if (!std::exchange(first, false)) {
                header->ref();
            }
            *text = QString(QString::DataPointer(header, at, n));
            at += n + 1;
        }
    }
    // The space is reused only when the outermost collection ends.
    if (--m_collecting == 0) {
        m_collected = 0;
    }
}

QByteArray BoxReader::readBytes(qsizetype count) {
    require(count);
    QByteArray out(m_data + m_pos, count);
    m_pos += count;
    return out;
}

BoxKey BoxReader::readKey() {
    switch (readByte()) {
        case kIntKey:
            return BoxKey(readUint32());
        case kTextKey: {
            const quint8 bytes = readByte();
            // Taken before readUtf8() moves m_pos. The three key fields are set together, after
            // decoding has succeeded, so that nextTextIsKey() compares against a validated key.
            const qsizetype at = m_pos;
            m_key = readUtf8(bytes);
            m_keyAt = at;
            m_keyBytes = bytes;
            return BoxKey(m_key);
        }
        default:
            throw BoxError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
}

// Like the other typed reads below, consumes nothing when the next type byte differs, so the
// caller can try another type or fall back to readValue().
bool BoxReader::readNull() {
    if (!nextTypeIs(kNull)) {
        return false;
    }
    ++m_pos;
    return true;
}

bool BoxReader::readText(QString &out) {
    if (!nextTypeIs(kString)) {
        return false;
    }
    ++m_pos;
    out = readTextBytes(readUint32());
    return true;
}

bool BoxReader::readTexts(QStringList &out) {
    if (!nextTypeIs(kStringList)) {
        return false;
    }
    ++m_pos;
    const quint32 n = readUint32();
    // Each text takes at least its four-byte length, so a damaged count fails here rather than in
    // a huge reserve(). The count is widened before the multiplication, which would overflow in 32
    // bits.
    require(qsizetype(n) * 4);
    out.clear();
    out.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        out.append(readTextBytes(readUint32()));
    }
    return true;
}

bool BoxReader::readTime(DateTime &out) {
    if (!nextTypeIs(kDateTime)) {
        return false;
    }
    ++m_pos;
    // Read in a statement of its own because the order in which function arguments are evaluated
    // is unspecified, and the zone byte follows the number.
    const double ms = readDouble();
    out = millisToDateTime(ms, readByte() != 0);
    return true;
}

// Decodes one value of any type, calling itself for the elements of lists and maps. Counts are
// checked against the smallest size an element can have before memory is reserved: 8 bytes for a
// number, 4 for a text, 1 for a general value and 2 for a map entry.
BoxValue BoxReader::readValue() {
    const quint8 type = readByte();
    switch (type) {
        case kNull:
            return {};
        case kInt:
            return BoxValue(doubleToInt(readDouble()));
        case kDouble:
            return BoxValue(readDouble());
        case kBool:
            return BoxValue(readByte() != 0);
        case kString:
            return BoxValue(readString());
        case kBytes:
            return BoxValue(readBytes(readUint32()));
        case kIntList: {
            const quint32 n = readUint32();
            require(qsizetype(n) * 8);
            QList<qint64> list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                list.append(doubleToInt(readDouble()));
            }
            return BoxValue(list);
        }
        case kDoubleList: {
            const quint32 n = readUint32();
            require(qsizetype(n) * 8);
            QList<double> list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                list.append(readDouble());
            }
            return BoxValue(list);
        }
        case kBoolList: {
            const quint32 n = readUint32();
            require(n);
            QList<bool> list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                list.append(readByte() != 0);
            }
            return BoxValue(list);
        }
        case kStringList: {
            const quint32 n = readUint32();
            require(qsizetype(n) * 4);
            QStringList list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                list.append(readString());
            }
            return BoxValue(list);
        }
        case kList: {
            const quint32 n = readUint32();
            require(n);
            BoxList list;
            list.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                list.append(readValue());
            }
            return BoxValue(list);
        }
        case kMap: {
            const quint32 n = readUint32();
            require(qsizetype(n) * 2);
            BoxMap map;
            map.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                // The key is read first, as it is stored; entries keep their stored order and
                // duplicate keys are not merged.
                BoxValue key = readValue();
                map.append({std::move(key), readValue()});
            }
            return BoxValue(map);
        }
        // This form has no zone byte, so the time is taken as local.
        case kLocalDateTime:
            return BoxValue(millisToDateTime(readDouble(), false));
        case kBigInt:
            return BoxValue(BoxBigInt{readUtf8(readByte())});
        case kDateTime: {
            const double ms = readDouble();
            return BoxValue(millisToDateTime(ms, readByte() != 0));
        }
        default:
            break;
    }
    // Type byte 40 looks up typeId 8. Bytes below 32 that no case handles, a reader without a
    // registry and an unregistered typeId all end in the error below.
    const BoxTypeAdapter *adapter =
        type >= kRecordBase && m_registry ? m_registry->find(type - kRecordBase) : nullptr;
    if (!adapter) {
        throw BoxError(QStringLiteral("Cannot read, unknown typeId: %1. "
                                      "Did you forget to register an adapter?")
                           .arg(type));
    }
    // The adapter advances this reader's position, so it has to consume exactly the bytes of its
    // layout or whatever follows is misread.
    return BoxValue(adapter->read(*this));
}
