#include "core/journal/memo_adapter.h"

#include "core/box/box_error.h"
#include "core/journal/memo.h"

#include <array>
#include <optional>

namespace {

std::optional<QString> textOrAbsent(const BoxValue &v) {
    if (v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

std::optional<DateTime> timeOrAbsent(const BoxValue &v) {
    if (v.isNull()) {
        return std::nullopt;
    }
    return v.toDateTime();
}

QStringList listOrEmpty(const BoxValue &v) {
    return v.isNull() ? QStringList() : v.toStringList();
}

void requireKind(const BoxValue &v, BoxValue::Kind kind, int index) {
    if (v.kind() != kind) {
        throw BoxError(
            QStringLiteral("Memo field %1 is missing or has the wrong type.").arg(index));
    }
}

}  // namespace

void MemoAdapter::write(BoxWriter &writer, const std::any &value) const {
    // Fields go straight into the writer: building a BoxValue for each of the 24 costs
    // more than encoding them, and sync imports write thousands of memos at a time.
    const Memo &m = std::any_cast<const Memo &>(value);
    int index = 0;
    const auto field = [&writer, &index] { writer.writeByte(static_cast<quint8>(index++)); };
    const auto text = [&](const QString &v) {
        field();
        writer.writeText(v);
    };
    const auto texts = [&](const QStringList &v) {
        field();
        writer.writeTexts(v);
    };
    const auto time = [&](const DateTime &v) {
        field();
        writer.writeTime(v);
    };
    const auto absent = [&] {
        field();
        writer.writeNull();
    };
    const auto optionalText = [&](const std::optional<QString> &v) { v ? text(*v) : absent(); };
    const auto optionalTime = [&](const std::optional<DateTime> &v) { v ? time(*v) : absent(); };
    writer.writeByte(Memo::kFieldCount);
    text(m.id);
    time(m.date);
    time(m.timestamp);
    text(m.content);
    time(m.createdAt);
    optionalTime(m.updatedAt);
    texts(m.imagePaths);
    optionalText(m.calendarEventId);
    optionalTime(m.eventEndTime);
    texts(m.videoPaths);
    texts(m.audioPaths);
    texts(m.encryptedSegments);
    optionalText(m.eventLocation);
    texts(m.securedMediaIndices);
    texts(m.filePaths);
    optionalText(m.quotedMemoId);
    optionalTime(m.quotedMemoDate);
    optionalText(m.quotedMemoPreview);
    texts(m.linkCardUrls);
    optionalText(m.originId);
    optionalText(m.mdFilePath);
    optionalText(m.recurrenceGroupId);
    optionalText(m.recurrenceRule);
    optionalText(m.eventTimezone);
    Q_ASSERT(index == Memo::kFieldCount);
}

std::any MemoAdapter::read(BoxReader &reader) const {
    std::array<BoxValue, Memo::kFieldCount> f;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const int index = reader.readByte();
        BoxValue v = reader.readValue();
        if (index < Memo::kFieldCount) {
            f[static_cast<size_t>(index)] = std::move(v);
        }
    }
    requireKind(f[0], BoxValue::Kind::string, 0);
    requireKind(f[1], BoxValue::Kind::dateTime, 1);
    requireKind(f[2], BoxValue::Kind::dateTime, 2);
    requireKind(f[3], BoxValue::Kind::string, 3);
    requireKind(f[4], BoxValue::Kind::dateTime, 4);

    Memo m(f[0].toString(), f[1].toDateTime(), f[2].toDateTime(), f[3].toString(),
           f[4].toDateTime());
    m.updatedAt = timeOrAbsent(f[5]);
    m.imagePaths = listOrEmpty(f[6]);
    m.calendarEventId = textOrAbsent(f[7]);
    m.eventEndTime = timeOrAbsent(f[8]);
    m.videoPaths = listOrEmpty(f[9]);
    m.audioPaths = listOrEmpty(f[10]);
    m.encryptedSegments = listOrEmpty(f[11]);
    m.eventLocation = textOrAbsent(f[12]);
    m.securedMediaIndices = listOrEmpty(f[13]);
    m.filePaths = listOrEmpty(f[14]);
    m.quotedMemoId = textOrAbsent(f[15]);
    m.quotedMemoDate = timeOrAbsent(f[16]);
    m.quotedMemoPreview = textOrAbsent(f[17]);
    m.linkCardUrls = listOrEmpty(f[18]);
    m.originId = textOrAbsent(f[19]);
    m.mdFilePath = textOrAbsent(f[20]);
    m.recurrenceGroupId = textOrAbsent(f[21]);
    m.recurrenceRule = textOrAbsent(f[22]);
    m.eventTimezone = textOrAbsent(f[23]);
    return m;
}
