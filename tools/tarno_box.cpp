// tarno-box: inspects box files without changing them.
//
//   tarno-box dump FILE    prints the live entries as a JSON array, in key order
//   tarno-box check FILE   prints a one-line summary; exit 0 clean, 3 damaged (opening
//                          would truncate or skip bytes), 4 undecodable frame
//
// The file is only read: no lock is taken and nothing is repaired or created.
#include "core/box/box_codec.h"
#include "core/box/box_error.h"
#include "core/box/box_file_parser.h"
#include "core/journal/memo.h"
#include "core/journal/memo_adapter.h"
#include "core/journal/stored_memo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;
// Only check returns this. dump reports damage on stderr and still exits with kExitOk.
constexpr int kExitDamaged = 3;
// Returned by both commands when the parser throws a BoxError.
constexpr int kExitUndecodable = 4;

const char kUsage[] =
    "usage: tarno-box dump FILE\n"
    "       tarno-box check FILE\n"
    "  dump   print the live entries of the box file as JSON, in key order\n"
    "  check  print a summary; exit 0 clean, 3 damaged, 4 undecodable\n";

QJsonValue toJson(const BoxValue &v);

// A default QJsonValue is null, so an unset field appears as null and its key stays in the output.
QJsonValue optionalText(const std::optional<QString> &v) {
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue optionalTime(const std::optional<DateTime> &v) {
    return v ? QJsonValue(v->toIsoString()) : QJsonValue();
}

// Names each field by hand, so a field added to Memo does not show up in a dump until it is listed
// here. QJsonObject sorts its keys, so the order of this list does not affect the output.
QJsonObject memoToJson(const Memo &m) {
    return {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("date"), m.date.toIsoString()},
        {QStringLiteral("timestamp"), m.timestamp.toIsoString()},
        {QStringLiteral("content"), m.content},
        {QStringLiteral("createdAt"), m.createdAt.toIsoString()},
        {QStringLiteral("updatedAt"), optionalTime(m.updatedAt)},
        {QStringLiteral("imagePaths"), QJsonArray::fromStringList(m.imagePaths)},
        {QStringLiteral("calendarEventId"), optionalText(m.calendarEventId)},
        {QStringLiteral("eventEndTime"), optionalTime(m.eventEndTime)},
        {QStringLiteral("videoPaths"), QJsonArray::fromStringList(m.videoPaths)},
        {QStringLiteral("audioPaths"), QJsonArray::fromStringList(m.audioPaths)},
        {QStringLiteral("encryptedSegments"), QJsonArray::fromStringList(m.encryptedSegments)},
        {QStringLiteral("eventLocation"), optionalText(m.eventLocation)},
        {QStringLiteral("securedMediaIndices"), QJsonArray::fromStringList(m.securedMediaIndices)},
        {QStringLiteral("filePaths"), QJsonArray::fromStringList(m.filePaths)},
        {QStringLiteral("quotedMemoId"), optionalText(m.quotedMemoId)},
        {QStringLiteral("quotedMemoDate"), optionalTime(m.quotedMemoDate)},
        {QStringLiteral("quotedMemoPreview"), optionalText(m.quotedMemoPreview)},
        {QStringLiteral("linkCardUrls"), QJsonArray::fromStringList(m.linkCardUrls)},
        {QStringLiteral("originId"), optionalText(m.originId)},
        {QStringLiteral("mdFilePath"), optionalText(m.mdFilePath)},
        {QStringLiteral("recurrenceGroupId"), optionalText(m.recurrenceGroupId)},
        {QStringLiteral("recurrenceRule"), optionalText(m.recurrenceRule)},
        {QStringLiteral("eventTimezone"), optionalText(m.eventTimezone)},
    };
}

// T must be something QJsonValue can be built from, as the integers, doubles and booleans passed
// below are.
template <typename T>
QJsonArray arrayOf(const QList<T> &list) {
    QJsonArray out;
    for (const T &v : list) {
        out.append(QJsonValue(v));
    }
    return out;
}

// Calls itself for nested lists and maps. The result is meant for reading and not for loading
// back: bytes and integer lists both become arrays of numbers, and times and big integers both
// become strings.
QJsonValue toJson(const BoxValue &v) {
    switch (v.kind()) {
        case BoxValue::Kind::null:
            return QJsonValue();
        case BoxValue::Kind::integer:
            return QJsonValue(v.toInt());
        case BoxValue::Kind::real:
            // JSON has no NaN or infinity, and Qt writes null for them.
            return v.toDouble();
        case BoxValue::Kind::boolean:
            return v.toBool();
        case BoxValue::Kind::string:
            return v.toString();
        case BoxValue::Kind::bytes: {
            QJsonArray out;
            for (const char c : v.toBytes()) {
                // char may be signed; without the cast the byte 0xFF would come out as -1 where
                // signed, not as 255.
                out.append(static_cast<quint8>(c));
            }
            return out;
        }
        case BoxValue::Kind::integerList:
            return arrayOf(v.toIntList());
        case BoxValue::Kind::realList:
            return arrayOf(v.toDoubleList());
        case BoxValue::Kind::booleanList:
            return arrayOf(v.toBoolList());
        case BoxValue::Kind::stringList:
            return QJsonArray::fromStringList(v.toStringList());
        case BoxValue::Kind::list: {
            QJsonArray out;
            for (const BoxValue &e : v.toList()) {
                out.append(toJson(e));
            }
            return out;
        }
        case BoxValue::Kind::map: {
            // Map keys may be any value, so entries stay pairs.
            QJsonArray out;
            for (const auto &[key, value] : v.toMap()) {
                // A map from 1 to "a" prints as [[1, "a"]].
                out.append(QJsonArray{toJson(key), toJson(value)});
            }
            return out;
        }
        case BoxValue::Kind::dateTime:
            return v.toDateTime().toIsoString();
        case BoxValue::Kind::bigInt:
            // Kept as decimal text, because a JSON number read as a double would lose digits of a
            // large integer.
            return v.toBigInt().decimal;
        case BoxValue::Kind::record:
            // A record that is not a StoredMemo is shown by the name of its kind only.
            if (const StoredMemo *memo = v.recordAs<StoredMemo>()) {
                return memoToJson(memo->toMemo());
            }
            return v.kindName();
    }
    return QJsonValue();
}

// Writes UTF-8 whatever the locale, and by length, so a zero character in the text does not cut it
// short.
void print(FILE *stream, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
}

// Gives an empty string for a report without damage, so callers test isClean() first. With both
// kinds present the result reads like "12 damaged bytes in 1 place(s) before intact frames;
// damaged tail from byte 900".
QString describeDamage(const BoxFileParser::Report &report) {
    QStringList parts;
    if (!report.skipped.isEmpty()) {
        parts.append(QStringLiteral("%1 damaged bytes in %2 place(s) before intact frames")
                         .arg(report.skippedBytes())
                         .arg(report.skipped.size()));
    }
    // A negative offset means that there is no damaged tail. 0 is a real offset: the damage starts
    // at the first byte.
    if (report.tornTailOffset >= 0) {
        parts.append(QStringLiteral("damaged tail from byte %1").arg(report.tornTailOffset));
    }
    return parts.join(QStringLiteral("; "));
}

}  // namespace

int main(int argc, char **argv) {
    // Only these two commands get past this point, so below a command that is not dump must be
    // check.
    if (argc != 3 || (qstrcmp(argv[1], "dump") != 0 && qstrcmp(argv[1], "check") != 0)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const bool dump = qstrcmp(argv[1], "dump") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    QFile file(path);
    // Opening for reading only fails on a missing file and does not create it.
    if (!file.open(QIODevice::ReadOnly)) {
        print(stderr,
              QStringLiteral("tarno-box: cannot read %1: %2\n").arg(path, file.errorString()));
        return kExitIoError;
    }
    const QByteArray data = file.readAll();

    BoxAdapterRegistry registry;
    // Registered before parsing, so that memo records decode into the StoredMemo that toJson looks
    // for.
    registry.registerAdapter(std::make_shared<MemoAdapter>());
    // An ordered map, which is what puts the dump in key order.
    std::map<BoxKey, BoxValue> live;
    BoxFileParser::Report report;
    try {
        report = BoxFileParser(&registry).parse(data, [&](BoxParsedFrame &&frame) {
            // Replays the frames: a value sets its key, and a frame without one deletes it. This
            // relies on frames arriving in file order, so that the last one for a key wins. Frames
            // a=1, b=2, a=3 and delete b leave only a=3, which is four frames and one live key.
            if (frame.value) {
                live.insert_or_assign(std::move(frame.key), std::move(*frame.value));
            } else {
                live.erase(frame.key);
            }
        });
    } catch (const BoxError &e) {
        // For check this verdict is the normal output. For dump it goes to stderr, so that stdout
        // carries nothing but JSON.
        print(dump ? stderr : stdout,
              QStringLiteral("undecodable: %1: %2\n").arg(path, e.message()));
        return kExitUndecodable;
    }

    if (dump) {
        QJsonArray entries;
        // Integer keys stay numbers and the others become strings, so 1 and "1" can be told apart.
        for (const auto &[key, value] : live) {
            entries.append(QJsonObject{
                {QStringLiteral("key"),
                 key.isInt() ? QJsonValue(qint64(key.toInt())) : QJsonValue(key.toString())},
                {QStringLiteral("value"), toJson(value)},
            });
        }
        print(stdout, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Indented)));
        // The intact entries have been printed by now, and the note on stderr leaves the JSON on
        // stdout parseable.
        if (!report.isClean()) {
            print(stderr, QStringLiteral("tarno-box: %1: %2\n").arg(path, describeDamage(report)));
        }
        return kExitOk;
    }
    // The counts cover only what could be read around the damage.
    if (!report.isClean()) {
        print(stdout, QStringLiteral("damaged: %1: %2 intact frames, %3 live keys; %4\n")
                          .arg(path)
                          .arg(report.frameCount)
                          .arg(live.size())
                          .arg(describeDamage(report)));
        return kExitDamaged;
    }
    // A frame count above the number of live keys shows how many frames were since overwritten or
    // concern deletions.
    print(stdout, QStringLiteral("ok: %1: %2 frames, %3 live keys, %4 bytes\n")
                      .arg(path)
                      .arg(report.frameCount)
                      .arg(live.size())
                      .arg(data.size()));
    return kExitOk;
}
