#include "core/journal/memo_adapter.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"
#include "core/journal/memo.h"
#include "core/journal/memo_fields.h"
#include "core/journal/stored_memo.h"

#include <QVarLengthArray>

#include <array>
#include <bitset>
#include <optional>
#include <variant>

namespace {

using Field = MemoFields::Field;
constexpr const auto &kFields = MemoFields::kAll;

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

void requireKind(const BoxValue &v, BoxValue::Kind kind, int index) {
    if (v.kind() != kind) {
        throw BoxError(
            QStringLiteral("Memo field %1 is missing or has the wrong type.").arg(index));
    }
}

// Writes each field as its index and then the same bytes as BoxWriter::writeValue() of
// its value.
class FieldEncoder final : public StoredMemo::FieldVisitor {
public:
    explicit FieldEncoder(BoxWriter &writer) : m_writer(writer) {}

    void text(int index, const QString &value) override {
        m_writer.writeByte(static_cast<quint8>(index));
        m_writer.writeText(value);
    }
    void time(int index, const DateTime &value) override {
        m_writer.writeByte(static_cast<quint8>(index));
        m_writer.writeTime(value);
    }
    void absent(int index) override {
        m_writer.writeByte(static_cast<quint8>(index));
        m_writer.writeNull();
    }
    void list(int index, qsizetype count) override {
        m_writer.writeByte(static_cast<quint8>(index));
        m_writer.writeByte(BoxFormat::kStringList);
        m_writer.writeUint32(static_cast<quint32>(count));
    }
    void listText(const QString &value) override { m_writer.writeString(value); }

private:
    BoxWriter &m_writer;
};

// Reads the next value into the field when it has the type write() gives it.
bool readField(BoxReader &reader, Memo &m, const Field &field) {
    return std::visit(Overloaded{
                          [&](QString Memo::*f) { return reader.readText(m.*f); },
                          [&](DateTime Memo::*f) { return reader.readTime(m.*f); },
                          [&](QStringList Memo::*f) { return reader.readTexts(m.*f); },
                          [&](std::optional<QString> Memo::*f) {
                              QString v;
                              if (reader.readNull()) {
                                  (m.*f).reset();
                              } else if (reader.readText(v)) {
                                  m.*f = std::move(v);
                              } else {
                                  return false;
                              }
                              return true;
                          },
                          [&](std::optional<DateTime> Memo::*f) {
                              DateTime v;
                              if (reader.readNull()) {
                                  (m.*f).reset();
                              } else if (reader.readTime(v)) {
                                  m.*f = v;
                              } else {
                                  return false;
                              }
                              return true;
                          },
                      },
                      field);
}

// Sets the field from a value of any other layout; null stands for a missing field.
void convertField(Memo &m, int index, const BoxValue &v) {
    std::visit(
        Overloaded{
            [&](QString Memo::*f) {
                requireKind(v, BoxValue::Kind::string, index);
                m.*f = v.toString();
            },
            [&](DateTime Memo::*f) {
                requireKind(v, BoxValue::Kind::dateTime, index);
                m.*f = v.toDateTime();
            },
            [&](QStringList Memo::*f) { m.*f = v.isNull() ? QStringList() : v.toStringList(); },
            [&](std::optional<QString> Memo::*f) {
                m.*f = v.isNull() ? std::nullopt : std::optional(v.toString());
            },
            [&](std::optional<DateTime> Memo::*f) {
                m.*f = v.isNull() ? std::nullopt : std::optional(v.toDateTime());
            },
        },
        kFields[static_cast<size_t>(index)]);
}

}  // namespace

void MemoAdapter::write(BoxWriter &writer, const BoxRecord &record) const {
    const StoredMemo *stored = record.as<StoredMemo>();
    if (!stored) {
        throw BoxError(QStringLiteral("Memo records cannot hold a value of another type."));
    }
    // Fields go straight into the writer: building a BoxValue for each of the 24, or a
    // Memo, costs more than encoding them, and sync imports write thousands of memos at
    // a time.
    writer.writeByte(Memo::kFieldCount);
    FieldEncoder encoder(writer);
    stored->visitFields(encoder);
}

std::shared_ptr<const BoxRecord> MemoAdapter::read(BoxReader &reader) const {
    // Values of the type write() gives their field are decoded straight into a Memo, a
    // large box's worth of them without a BoxValue each; any other value is kept and
    // converted once every field is read, as the last value of an index wins. The stored
    // form then takes the memo's texts over.
    Memo m;
    std::bitset<Memo::kFieldCount> direct;
    std::array<BoxValue, Memo::kFieldCount> other;
    reader.collectTexts();
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const size_t index = reader.readByte();
        if (index >= kFields.size()) {
            reader.readValue();
        } else if (readField(reader, m, kFields[index])) {
            direct.set(index);
            other[index] = BoxValue();
        } else {
            direct.reset(index);
            other[index] = reader.readValue();
        }
    }
    for (size_t i = 0; i < kFields.size(); ++i) {
        if (!direct.test(i)) {
            convertField(m, static_cast<int>(i), other[i]);
        }
    }
    QVarLengthArray<QString *, Memo::kFieldCount> texts;
    for (const Field &field : kFields) {
        std::visit(Overloaded{
                       [&](QString Memo::*f) { texts.push_back(&(m.*f)); },
                       [&](QStringList Memo::*f) {
                           for (QString &text : m.*f) {
                               texts.push_back(&text);
                           }
                       },
                       [&](std::optional<QString> Memo::*f) {
                           if (m.*f) {
                               texts.push_back(&*(m.*f));
                           }
                       },
                       [](auto) {},
                   },
                   field);
    }
    reader.shareTexts(texts);
    return std::make_shared<BoxRecordOf<StoredMemo>>(kTypeId, std::move(m));
}
