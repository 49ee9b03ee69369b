/*
 * Writes JSON text straight into a byte buffer by two routes. The general one walks a QJsonObject
 * recursively, sorting the members of each object by their rank in one table of protocol keys. The
 * other writes a Memo field by field, with its key order fixed in the code, and skips building the
 * JSON object. Both share the string writer, which does all escaping of text. Each helper only
 * appends to the buffer, so what the caller already placed there stays in front.
 */
#include "core/sync/sync_json_writer.h"

#include "core/journal/memo.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// One rank for every key of the protocol. Objects never mix keys of different groups
// in a conflicting order, so one table serves all of them.
const QStringList kKeyOrder = {
    // message
    QStringLiteral("type"),
    QStringLiteral("payload"),
    // syncRequest / syncResponse
    QStringLiteral("digests"),
    QStringLiteral("tombstones"),
    QStringLiteral("needIds"),
    QStringLiteral("pbkdf2Salt"),
    QStringLiteral("passwordHash"),
    QStringLiteral("passwordChangedAt"),
    // memoData
    QStringLiteral("memo"),
    // fileHeader / fileAck
    QStringLiteral("path"),
    QStringLiteral("size"),
    QStringLiteral("sha256"),
    QStringLiteral("chunks"),
    QStringLiteral("ok"),
    // pong / peer device
    QStringLiteral("deviceId"),
    QStringLiteral("deviceName"),
    QStringLiteral("tailscaleIp"),
    QStringLiteral("lastSyncTime"),
    // tombstone
    QStringLiteral("memoId"),
    QStringLiteral("deletedAt"),
    // memo sync object and digest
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

// Position of the key in kKeyOrder, from a hash built on the first call: "type" gives 0, "payload"
// 1. An unlisted key gets INT_MAX and so sorts behind the listed ones. If a key were listed twice,
// the later position would win, as insert() replaces the earlier one.
int rankOf(const QString &key) {
    static const QHash<QString, int> ranks = [] {
        QHash<QString, int> r;
        for (int i = 0; i < kKeyOrder.size(); ++i) {
            r.insert(kKeyOrder[i], i);
        }
        return r;
    }();
    return ranks.value(key, INT_MAX);
}

// Bytes that JSON text must escape: the quote, the backslash and control characters.
bool needsEscape(unsigned char u) {
    return u < 0x20 || u == '"' || u == '\\';
}

// Tries a direct copy first and starts over with the UTF-8 route at the first character that is
// not plain ASCII or needs an escape. Empty text passes the first loop untouched and comes out as
// two quotes.
void writeString(QByteArray &out, QStringView text) {
    out += '"';
    // ASCII that needs no escape, as most memo text is, goes straight into `out`; the
    // rest through one conversion to UTF-8.
    const qsizetype at = out.size();
    // One byte per UTF-16 unit is exactly enough here, since this route only keeps ASCII. The
    // pointer has to be taken after the resize, which may move the buffer.
    out.resize(at + text.size());
    char *dst = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The range test comes before the narrowing cast: U+0141 would otherwise become 0x41 and
        // be written as the letter A.
        if (u >= 0x80 || needsEscape(static_cast<unsigned char>(u))) {
            dst = nullptr;
            break;
        }
        *dst++ = static_cast<char>(u);
    }
    if (dst != nullptr) {
        out += '"';
        return;
    }
    // Drops the partial copy and the unused reserve but keeps the opening quote, which lies before
    // `at`.
    out.truncate(at);
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    // Runs of bytes that need no escape are copied whole: memo text is mostly such runs.
    for (const char *p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        // The bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so they are not taken
        // for a quote, a backslash or a control character and stay together in the run.
        if (!needsEscape(u)) {
            continue;
        }
        // Flushes the run before the escaped byte and restarts behind it. For a"b this appends a,
        // then the escaped quote, and leaves b as the run for the append after the loop. Two
        // escapes in a row simply flush an empty run.
        out.append(run, p - run);
        run = p + 1;
        switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            }
        }
    }
    // The run after the last escape, or the whole text when only non-ASCII characters led here.
    out.append(run, end - run);
    out += '"';
}

// Declared ahead because objects and values call each other for nested data.
void writeValue(QByteArray &out, const QJsonValue &value);

void writeObject(QByteArray &out, const QJsonObject &object) {
    struct Member {
        int rank;
        QString key;
        QJsonValue value;
    };
    // Each key ranked once; the object iterates alphabetically, which a stable sort by
    // rank keeps among unknown keys.
    std::vector<Member> members;
    members.reserve(static_cast<size_t>(object.size()));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QString key = it.key();
        const int rank = rankOf(key);
        members.push_back({rank, std::move(key), it.value()});
    }
    // With the keys alpha, payload, type and zeta the ranks are INT_MAX, 1, 0 and INT_MAX, which
    // gives type, payload, alpha, zeta. A plain sort could swap alpha and zeta, and the text would
    // no longer be determined by the content.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member &a, const Member &b) { return a.rank < b.rank; });
    out += '{';
    bool first = true;
    for (const Member &member : members) {
        if (!first) {
            out += ',';
        }
        first = false;
        writeString(out, member.key);
        out += ':';
        writeValue(out, member.value);
    }
    out += '}';
}

void writeValue(QByteArray &out, const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            out += "null";
            break;
        case QJsonValue::Bool:
            out += value.toBool() ? "true" : "false";
            break;
        case QJsonValue::Double: {
            const double d = value.toDouble();
            constexpr double kInt64Range = 9223372036854775808.0;  // 2^63
            // JSON has no notation for infinity or NaN.
            if (!std::isfinite(d)) {
                out += "null";
            } else if (d == std::floor(d) && std::fabs(d) < kInt64Range) {
                // Integers held as such (sizes, counts) keep every digit.
                out += QByteArray::number(value.toInteger());
            } else {
                // 17 significant digits are enough to read back the same double; 0.1 is written as
                // 0.10000000000000001.
                out += QByteArray::number(d, 'g', 17);
            }
            break;
        }
        case QJsonValue::String:
            writeString(out, value.toString());
            break;
        case QJsonValue::Array: {
            out += '[';
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                writeValue(out, array.at(i));
            }
            out += ']';
            break;
        }
        case QJsonValue::Object:
            writeObject(out, value.toObject());
            break;
    }
}

// The key is written unescaped, so pass only names without quotes, backslashes or control
// characters.
void writeKey(QByteArray &out, QByteArrayView key) {
    out += '"';
    out += key;
    out += "\":";
}

void writeText(QByteArray &out, const std::optional<QString> &text) {
    if (text) {
        writeString(out, *text);
    } else {
        out += "null";
    }
}

// Converts to local time before formatting. The format has to stay the one Memo::toSyncJson uses,
// or the two routes give different text for one memo.
void writeTime(QByteArray &out, const DateTime &time) {
    writeString(out, time.toLocal().toIsoString());
}

void writeTime(QByteArray &out, const std::optional<DateTime> &time) {
    if (time) {
        writeTime(out, *time);
    } else {
        out += "null";
    }
}

// An empty list is written as [], whereas an absent optional text or time is written as null.
void writeList(QByteArray &out, const QStringList &list) {
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        writeString(out, list[i]);
    }
    out += ']';
}

// The keys and order of Memo::toSyncJson, which kKeyOrder ranks the same way.
void writeMemo(QByteArray &out, const Memo &m) {
    // Every field is written, absent ones as null, so each comma can be placed without a test. A
    // new field has to be added here, in Memo::toSyncJson and in kKeyOrder at the same position;
    // missing from the table alone, it would move to the end of the text that append() writes.
    out += '{';
    writeKey(out, "id");
    writeString(out, m.id);
    out += ',';
    writeKey(out, "date");
    writeTime(out, m.date);
    out += ',';
    writeKey(out, "timestamp");
    writeTime(out, m.timestamp);
    out += ',';
    writeKey(out, "content");
    writeString(out, m.content);
    out += ',';
    writeKey(out, "createdAt");
    writeTime(out, m.createdAt);
    out += ',';
    writeKey(out, "updatedAt");
    writeTime(out, m.updatedAt);
    out += ',';
    writeKey(out, "imagePaths");
    writeList(out, m.imagePaths);
    out += ',';
    writeKey(out, "calendarEventId");
    writeText(out, m.calendarEventId);
    out += ',';
    writeKey(out, "eventEndTime");
    writeTime(out, m.eventEndTime);
    out += ',';
    writeKey(out, "videoPaths");
    writeList(out, m.videoPaths);
    out += ',';
    writeKey(out, "audioPaths");
    writeList(out, m.audioPaths);
    out += ',';
    writeKey(out, "encryptedSegments");
    writeList(out, m.encryptedSegments);
    out += ',';
    writeKey(out, "eventLocation");
    writeText(out, m.eventLocation);
    out += ',';
    writeKey(out, "securedMediaIndices");
    writeList(out, m.securedMediaIndices);
    out += ',';
    writeKey(out, "filePaths");
    writeList(out, m.filePaths);
    out += ',';
    writeKey(out, "quotedMemoId");
    writeText(out, m.quotedMemoId);
    out += ',';
    writeKey(out, "quotedMemoDate");
    writeTime(out, m.quotedMemoDate);
    out += ',';
    writeKey(out, "quotedMemoPreview");
    writeText(out, m.quotedMemoPreview);
    out += ',';
    writeKey(out, "linkCardUrls");
    writeList(out, m.linkCardUrls);
    out += ',';
    writeKey(out, "originId");
    writeText(out, m.originId);
    out += ',';
    writeKey(out, "mdFilePath");
    writeText(out, m.mdFilePath);
    out += ',';
    writeKey(out, "recurrenceGroupId");
    writeText(out, m.recurrenceGroupId);
    out += ',';
    writeKey(out, "recurrenceRule");
    writeText(out, m.recurrenceRule);
    out += ',';
    writeKey(out, "eventTimezone");
    writeText(out, m.eventTimezone);
    out += '}';
}

}  // namespace

QByteArray SyncJsonWriter::encode(const QJsonObject &object) {
    QByteArray out;
    writeObject(out, object);
    return out;
}

// Does not clear `out`: a caller that reuses the buffer empties it first.
void SyncJsonWriter::append(QByteArray &out, const QJsonObject &object) {
    writeObject(out, object);
}

// The envelope is spelled out with "type" before "payload", as the ranks would order it. The two
// closing braces end the payload and the message; writeMemo() closes the memo itself.
void SyncJsonWriter::appendMemoData(QByteArray &out, const Memo &memo) {
    out += "{\"type\":\"memoData\",\"payload\":{\"memo\":";
    writeMemo(out, memo);
    out += "}}";
}
