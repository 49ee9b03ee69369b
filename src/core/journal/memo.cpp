/*
 * Gives memos their random ids and turns them into JSON for syncing and back. toSyncJson() and
 * fromSyncJson() are two halves of one format, so a key added, renamed or retyped in one has to
 * change in the other. Reading goes through SyncJsonReader, which remembers the first bad field
 * while the remaining reads still run; fromSyncJson() therefore judges the result once, at the
 * end, where the id must also pass isStorableId().
 */
#include "core/journal/memo.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <array>

Memo::Memo(QString id, DateTime date, DateTime timestamp, QString content, DateTime createdAt)
    : id(std::move(id)),
      date(date),
      timestamp(timestamp),
      content(std::move(content)),
      createdAt(createdAt) {}

bool Memo::hasMedia() const {
    return !imagePaths.isEmpty() || !videoPaths.isEmpty() || !audioPaths.isEmpty() ||
           !filePaths.isEmpty();
}

// Entries have the form "kind:index", so kind "x" with index 2 looks for "x:2". The index is part
// of the stored text, so reordering a media list without rewriting the entries would make them
// point at other items.
bool Memo::isMediaSecured(const QString &kind, int index) const {
    return securedMediaIndices.contains(kind % u':' % QString::number(index));
}

// Builds a version 4 UUID in lower-case text from 128 random bits, six of which are then
// overwritten by the fixed version and variant bits.
QString Memo::newId() {
    std::array<quint32, 4> words{};
    // QRandomGenerator::system() reads the operating system's cryptographic source.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<quint8, 16> b{};
    for (int i = 0; i < 16; ++i) {
        // Takes each word apart from its lowest byte up: byte 5 is bits 8 to 15 of words[1].
        b[i] = static_cast<quint8>(words[i / 4] >> ((i % 4) * 8));
    }
    // The high half of byte 6 becomes the version, 4 (0xAB turns into 0x4B), and the top two bits
    // of byte 8 become the variant, binary 10 (0xFF turns into 0xBF).
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(b.data()), 16).toHex();
    const QString h = QString::fromLatin1(hex);
    // The 32 hex digits are cut into groups of 8, 4, 4, 4 and 12.
    return h.mid(0, 8) % u'-' % h.mid(8, 4) % u'-' % h.mid(12, 4) % u'-' % h.mid(16, 4) % u'-' %
           h.mid(20, 12);
}

// The limit counts UTF-8 bytes while size() counts UTF-16 units. Were the limit 30, an id of 31
// units would fail and one of 10 would pass without encoding; only 11 to 30 units need the exact
// count.
bool Memo::isStorableId(const QString &id) {
    // A UTF-16 unit takes one to three bytes of UTF-8, so only some ids need encoding.
    return !id.isEmpty() && id.size() <= kMaxIdBytes &&
           (id.size() * 3 <= kMaxIdBytes || id.toUtf8().size() <= kMaxIdBytes);
}

namespace {

// An absent value is written as an explicit null, so the key is present in every object.
QJsonValue timeValue(const std::optional<DateTime> &t) {
    return t ? QJsonValue(t->toLocal().toIsoString()) : QJsonValue(QJsonValue::Null);
}

QJsonValue textValue(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Reads the fields of a memo sync object; the first problem met stops the reading.
class SyncJsonReader {
public:
    // Only a reference is kept, so the object must outlive the reader.
    explicit SyncJsonReader(const QJsonObject &json) : m_json(json) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // A missing key reads as undefined and fails the same test as null or a number. An empty
    // string passes.
    QString requiredText(const QString &key) {
        const QJsonValue v = m_json.value(key);
        if (!v.isString()) {
            failOn(key, QStringLiteral("missing or not a string"));
            return {};
        }
        return v.toString();
    }

    DateTime requiredTime(const QString &key) {
        const QString text = requiredText(key);
        // Also true after an earlier field failed; the time is then not parsed, since the memo
        // will be rejected anyway.
        if (!ok()) {
            return {};
        }
        return parseTime(key, text).value_or(DateTime());
    }

    // A missing key and a null both mean none, without an error; a value of another type is an
    // error.
    std::optional<QString> text(const QString &key) {
        const QJsonValue v = m_json.value(key);
        if (v.isNull() || v.isUndefined()) {
            return std::nullopt;
        }
        if (!v.isString()) {
            failOn(key, QStringLiteral("not a string"));
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<DateTime> time(const QString &key) {
        const std::optional<QString> t = text(key);
        // None comes back both for an absent time and for an unparsable one; only the second sets
        // the error.
        return t ? parseTime(key, *t) : std::nullopt;
    }

    // Missing or null gives an empty list. One item that is not a string discards the whole list
    // and records an error, rather than dropping that item and shifting the ones after it.
    QStringList list(const QString &key) {
        const QJsonValue v = m_json.value(key);
        if (v.isNull() || v.isUndefined()) {
            return {};
        }
        if (!v.isArray()) {
            failOn(key, QStringLiteral("not a list"));
            return {};
        }
        QStringList out;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString()) {
                failOn(key, QStringLiteral("holds a non-string"));
                return {};
            }
            out.append(item.toString());
        }
        return out;
    }

private:
    std::optional<DateTime> parseTime(const QString &key, const QString &text) {
        auto t = DateTime::parseIso(text);
        if (!t) {
            failOn(key, QStringLiteral("not an ISO-8601 time"));
        }
        return t;
    }

    void failOn(const QString &key, const QString &what) {
        // Later problems must not overwrite the first one. A memo without an id reports: "id"
        // missing or not a string.
        if (ok()) {
            m_error = u'"' + key + QStringLiteral("\" ") + what;
        }
    }

    const QJsonObject &m_json;
    // Empty means no problem so far, which is what ok() tests.
    QString m_error;
};

}  // namespace

// Times go out as local-time text, and optional fields through timeValue() and textValue().
QJsonObject Memo::toSyncJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("date"), date.toLocal().toIsoString()},
        {QStringLiteral("timestamp"), timestamp.toLocal().toIsoString()},
        {QStringLiteral("content"), content},
        {QStringLiteral("createdAt"), createdAt.toLocal().toIsoString()},
        {QStringLiteral("updatedAt"), timeValue(updatedAt)},
        {QStringLiteral("imagePaths"), QJsonArray::fromStringList(imagePaths)},
        {QStringLiteral("calendarEventId"), textValue(calendarEventId)},
        {QStringLiteral("eventEndTime"), timeValue(eventEndTime)},
        {QStringLiteral("videoPaths"), QJsonArray::fromStringList(videoPaths)},
        {QStringLiteral("audioPaths"), QJsonArray::fromStringList(audioPaths)},
        {QStringLiteral("encryptedSegments"), QJsonArray::fromStringList(encryptedSegments)},
        {QStringLiteral("eventLocation"), textValue(eventLocation)},
        {QStringLiteral("securedMediaIndices"), QJsonArray::fromStringList(securedMediaIndices)},
        {QStringLiteral("filePaths"), QJsonArray::fromStringList(filePaths)},
        {QStringLiteral("quotedMemoId"), textValue(quotedMemoId)},
        {QStringLiteral("quotedMemoDate"), timeValue(quotedMemoDate)},
        {QStringLiteral("quotedMemoPreview"), textValue(quotedMemoPreview)},
        {QStringLiteral("linkCardUrls"), QJsonArray::fromStringList(linkCardUrls)},
        {QStringLiteral("originId"), textValue(originId)},
        {QStringLiteral("mdFilePath"), textValue(mdFilePath)},
        {QStringLiteral("recurrenceGroupId"), textValue(recurrenceGroupId)},
        {QStringLiteral("recurrenceRule"), textValue(recurrenceRule)},
        {QStringLiteral("eventTimezone"), textValue(eventTimezone)},
    };
}

// `error` may be null and is written only on failure.
std::optional<Memo> Memo::fromSyncJson(const QJsonObject &json, QString *error) {
    SyncJsonReader r(json);
    Memo m;
    m.id = r.requiredText(QStringLiteral("id"));
    m.date = r.requiredTime(QStringLiteral("date"));
    m.timestamp = r.requiredTime(QStringLiteral("timestamp"));
    m.content = r.requiredText(QStringLiteral("content"));
    m.createdAt = r.requiredTime(QStringLiteral("createdAt"));
    m.updatedAt = r.time(QStringLiteral("updatedAt"));
    m.imagePaths = r.list(QStringLiteral("imagePaths"));
    m.calendarEventId = r.text(QStringLiteral("calendarEventId"));
    m.eventEndTime = r.time(QStringLiteral("eventEndTime"));
    m.videoPaths = r.list(QStringLiteral("videoPaths"));
    m.audioPaths = r.list(QStringLiteral("audioPaths"));
    m.encryptedSegments = r.list(QStringLiteral("encryptedSegments"));
    m.eventLocation = r.text(QStringLiteral("eventLocation"));
    m.securedMediaIndices = r.list(QStringLiteral("securedMediaIndices"));
    m.filePaths = r.list(QStringLiteral("filePaths"));
    m.quotedMemoId = r.text(QStringLiteral("quotedMemoId"));
    m.quotedMemoDate = r.time(QStringLiteral("quotedMemoDate"));
    m.quotedMemoPreview = r.text(QStringLiteral("quotedMemoPreview"));
    m.linkCardUrls = r.list(QStringLiteral("linkCardUrls"));
    m.originId = r.text(QStringLiteral("originId"));
    m.mdFilePath = r.text(QStringLiteral("mdFilePath"));
    m.recurrenceGroupId = r.text(QStringLiteral("recurrenceGroupId"));
    m.recurrenceRule = r.text(QStringLiteral("recurrenceRule"));
    m.eventTimezone = r.text(QStringLiteral("eventTimezone"));
    // The reader's error comes first, as a failed read may be what left the id empty. An empty
    // string in the JSON passes the reader and is caught only here.
    if (!r.ok() || !isStorableId(m.id)) {
        if (error != nullptr) {
            *error = r.ok() ? QStringLiteral("\"id\" is empty or longer than ") +
                                  QString::number(kMaxIdBytes) + QStringLiteral(" bytes")
                            : r.error();
        }
        return std::nullopt;
    }
    return m;
}
