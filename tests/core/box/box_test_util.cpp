/*
 * Builds byte frames, files and sample values for box tests, and compares values deeply. Frames
 * come from two routes: rawFrame assembles length, payload and checksum by hand, so it can also
 * yield a damaged frame, while valueFrame goes through the real encoder. textKey supplies the key
 * bytes that a caller can put in front of value bytes for rawFrame. The helpers share no state and
 * need no call order; file failures surface as exceptions.
 */
#include "core/box/box_test_util.h"

#include "core/box/box_frame_encoder.h"
#include "core/box/crc32.h"
#include "core/journal/stored_memo.h"

#include <QFile>
#include <QtEndian>

#include <stdexcept>

namespace boxtest {

// The length field counts the whole frame: 4 bytes for itself, the payload and 4 for the checksum,
// so a 10-byte payload stores 18. Both integers are little-endian.
QByteArray rawFrame(const QByteArray &keyAndValue, bool validChecksum) {
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(keyAndValue.size() + 8), frame.data());
    frame.append(keyAndValue);
    // Computed before the tail exists, so the checksum covers the length field and payload but not
    // itself.
    quint32 crc = Crc32::compute(frame.constData(), frame.size());
    if (!validChecksum) {
        // Flipping one bit guarantees a mismatch while the length and payload stay well formed, so
        // only the checksum check can reject the frame.
        crc ^= 1u;
    }
    QByteArray tail(4, '\0');
    qToLittleEndian<quint32>(crc, tail.data());
    return frame + tail;
}

// Layout is a type byte of 1, one length byte, then the text. The length counts UTF-8 bytes, not
// characters, and must not exceed 255 to fit: "k1" gives 1, 2, 'k', '1'.
QByteArray textKey(const QByteArray &utf8) {
    return QByteArray(1, '\1') + QByteArray(1, static_cast<char>(utf8.size())) + utf8;
}

QByteArray valueFrame(const QString &key, const BoxValue &value,
                      const BoxAdapterRegistry *registry) {
    BoxWriter writer(registry);
    BoxFrameEncoder::append(writer, key, &value);
    return writer.takeBytes();
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // Truncating drops any longer earlier content, and a short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Kinds must match before contents are compared, so integer 1 and real 1.0 differ. Lists and maps
// recurse into their elements.
bool sameValue(const BoxValue &a, const BoxValue &b) {
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
        case BoxValue::Kind::null:
            return true;
        case BoxValue::Kind::integer:
            return a.toInt() == b.toInt();
        case BoxValue::Kind::real:
            // Exact comparison without tolerance: NaN never equals itself, while 0.0 equals -0.0.
            return a.toDouble() == b.toDouble();
        case BoxValue::Kind::boolean:
            return a.toBool() == b.toBool();
        case BoxValue::Kind::string:
            return a.toString() == b.toString();
        case BoxValue::Kind::bytes:
            return a.toBytes() == b.toBytes();
        case BoxValue::Kind::integerList:
            return a.toIntList() == b.toIntList();
        case BoxValue::Kind::realList:
            return a.toDoubleList() == b.toDoubleList();
        case BoxValue::Kind::booleanList:
            return a.toBoolList() == b.toBoolList();
        case BoxValue::Kind::stringList:
            return a.toStringList() == b.toStringList();
        case BoxValue::Kind::list: {
            const BoxList x = a.toList();
            const BoxList y = b.toList();
            if (x.size() != y.size()) {
                return false;
            }
            for (qsizetype i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i], y[i])) {
                    return false;
                }
            }
            return true;
        }
        case BoxValue::Kind::map: {
            const BoxMap x = a.toMap();
            const BoxMap y = b.toMap();
            if (x.size() != y.size()) {
                return false;
            }
            // Entries are paired by position, so order matters: {a:1, b:2} and {b:2, a:1} are
            // different.
            for (qsizetype i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i].first, y[i].first) || !sameValue(x[i].second, y[i].second)) {
                    return false;
                }
            }
            return true;
        }
        case BoxValue::Kind::dateTime:
            return a.toDateTime() == b.toDateTime();
        case BoxValue::Kind::bigInt:
            return a.toBigInt() == b.toBigInt();
        case BoxValue::Kind::record: {
            const StoredMemo *x = a.recordAs<StoredMemo>();
            const StoredMemo *y = b.recordAs<StoredMemo>();
            // Both records must hold a StoredMemo; two records of another type compare as
            // different.
            return x && y && x->toMemo() == y->toMemo();
        }
    }
    return false;
}

Memo fullMemo(const QString &id) {
    // The odd 123 ms make a loss of sub-second precision visible, and the 60, 120 and 180 second
    // offsets below keep the timestamps apart so that swapped fields show up.
    const DateTime t = DateTime::fromMSecsSinceEpoch(1709596800123, false);
    Memo m(id, t, t.addSecs(60), QStringLiteral("오늘 회의 notes {{SECURED:0}}"), t.addSecs(120));
    m.updatedAt = t.addSecs(180);
    m.imagePaths = {QStringLiteral("images/a.jpg"), QStringLiteral("images/b.png")};
    m.calendarEventId = QStringLiteral("evt-1");
    m.eventEndTime = DateTime::fromMSecsSinceEpoch(1709600400000, true);
    m.videoPaths = {QStringLiteral("videos/v.mp4")};
    m.audioPaths = {QStringLiteral("audio/r.m4a")};
    m.encryptedSegments = {QStringLiteral("c2VjcmV0")};
    m.eventLocation = QStringLiteral("서울");
    m.securedMediaIndices = {QStringLiteral("img:1")};
    m.filePaths = {QStringLiteral("files/doc.pdf")};
    m.quotedMemoId = QStringLiteral("q-id");
    m.quotedMemoDate = t;
    m.quotedMemoPreview = QStringLiteral("preview");
    m.linkCardUrls = {QStringLiteral("https://example.org")};
    m.originId = QStringLiteral("origin");
    m.mdFilePath = QStringLiteral("docs/x.md");
    m.recurrenceGroupId = QStringLiteral("group");
    m.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
    m.eventTimezone = QStringLiteral("Asia/Seoul");
    return m;
}

}  // namespace boxtest
