#pragma once

#include "core/common/date_time.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The one record of the system: a journal entry, a calendar event, an occurrence of
// a recurring event or a markdown document. Field order is the stored field index.
struct Memo {
    static constexpr int kFieldCount = 24;

    Memo() = default;
    Memo(QString id, DateTime date, DateTime timestamp, QString content, DateTime createdAt);

    QString id;                                // 0
    DateTime date;                             // 1: only year, month and day count
    DateTime timestamp;                        // 2: orders memos within the day
    QString content;                           // 3: secured spans replaced by markers
    DateTime createdAt;                        // 4
    std::optional<DateTime> updatedAt;         // 5: set only by in-place updates
    QStringList imagePaths;                    // 6
    std::optional<QString> calendarEventId;    // 7
    std::optional<DateTime> eventEndTime;      // 8
    QStringList videoPaths;                    // 9
    QStringList audioPaths;                    // 10
    QStringList encryptedSegments;             // 11: entry k belongs to marker k
    std::optional<QString> eventLocation;      // 12
    QStringList securedMediaIndices;           // 13: "img:0", "vid:2", ...
    QStringList filePaths;                     // 14
    std::optional<QString> quotedMemoId;       // 15
    std::optional<DateTime> quotedMemoDate;    // 16
    std::optional<QString> quotedMemoPreview;  // 17
    QStringList linkCardUrls;                  // 18
    std::optional<QString> originId;           // 19: identity that survives edits
    std::optional<QString> mdFilePath;         // 20
    std::optional<QString> recurrenceGroupId;  // 21
    std::optional<QString> recurrenceRule;     // 22
    std::optional<QString> eventTimezone;      // 23

    // Same year, month and day, each read in its own basis.
    bool isOnDate(const QDate &day) const { return date.date() == day; }
    bool hasMedia() const;
    bool isMediaSecured(const QString &kind, int index) const;
    bool isEvent() const { return calendarEventId.has_value(); }
    bool isMarkdown() const { return mdFilePath.has_value(); }

    bool operator==(const Memo &) const = default;

    // The memo sync object that travels between peers: every field under its own name,
    // JSON null where absent; times as local ISO-8601 text without zone designator.
    // SyncJsonWriter writes its keys in field order.
    QJsonObject toSyncJson() const;
    // A missing key reads like null and a null list as empty. Nothing (with `error` set
    // when given) when a required key is missing or not a string, the id is not
    // storable, a time does not parse as ISO-8601, or a value has another type than its
    // field.
    static std::optional<Memo> fromSyncJson(const QJsonObject &json, QString *error = nullptr);

    // A random version-4 UUID in canonical lowercase form, from the OS random source.
    static QString newId();
    // Ids are store keys, which hold at most this many bytes of UTF-8.
    static constexpr qsizetype kMaxIdBytes = 255;
    // Whether `id` can key a memo or a tombstone: not empty, at most kMaxIdBytes.
    static bool isStorableId(const QString &id);
};
