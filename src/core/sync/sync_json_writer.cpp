#include "core/sync/sync_json_writer.h"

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

void writeString(QByteArray &out, const QString &text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    // Runs of bytes that need no escape are copied whole: memo text is mostly such runs.
    for (const char *p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (!needsEscape(u)) {
            continue;
        }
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
    out.append(run, end - run);
    out += '"';
}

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
            if (!std::isfinite(d)) {
                out += "null";
            } else if (d == std::floor(d) && std::fabs(d) < kInt64Range) {
                // Integers held as such (sizes, counts) keep every digit.
                out += QByteArray::number(value.toInteger());
            } else {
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

}  // namespace

QByteArray SyncJsonWriter::encode(const QJsonObject &object) {
    QByteArray out;
    writeObject(out, object);
    return out;
}

void SyncJsonWriter::append(QByteArray &out, const QJsonObject &object) {
    writeObject(out, object);
}
