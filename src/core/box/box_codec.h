#pragma once

#include "core/box/box_key.h"
#include "core/box/box_value.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <span>

class BoxReader;
class BoxWriter;

// Encodes and decodes the values of one registered record type. Its values travel as
// type byte 32 + typeId followed by the adapter's own layout. Both run off the box's
// thread, and read() on several threads at once while a large box opens. read() returns a
// BoxRecordOf its value type with this adapter's typeId; write() is given only records
// of this typeId.
class BoxTypeAdapter {
public:
    virtual ~BoxTypeAdapter() = default;
    virtual int typeId() const = 0;
    virtual QString typeName() const = 0;
    virtual void write(BoxWriter &writer, const BoxRecord &record) const = 0;
    virtual std::shared_ptr<const BoxRecord> read(BoxReader &reader) const = 0;
};

// Record types by number (0 to 223).
class BoxAdapterRegistry {
public:
    // Throws BoxError when the number is taken or out of range.
    void registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter);
    const BoxTypeAdapter *find(int typeId) const;

private:
    std::map<int, std::shared_ptr<const BoxTypeAdapter>> m_adapters;
};

// Reads values from a byte range; every read past the end throws BoxError
// "Not enough bytes available.". Texts are decoded as strict UTF-8. A text with the same
// bytes as the last text key read shares that key's storage, so a record that holds its
// own key (a memo's id) keeps it once.
class BoxReader {
public:
    BoxReader(const char *data, qsizetype size, const BoxAdapterRegistry *registry);

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }

    quint8 readByte() {
        require(1);
        return static_cast<quint8>(m_data[m_pos++]);
    }
    quint32 readUint32();
    double readDouble();
    QString readUtf8(qsizetype byteCount);
    // A text with its 4-byte byte count.
    QString readString();
    QByteArray readBytes(qsizetype count);
    BoxKey readKey();
    // A full value: type byte and data.
    BoxValue readValue();
    // The counterparts of BoxWriter::writeNull() and its kin, for adapters that read their
    // fields without building a BoxValue for each: when the next value has the type the
    // writer gives it, each reads it (into `out`) and returns true; otherwise it reads
    // nothing and returns false, and readValue() reads the value.
    bool readNull();
    bool readText(QString &out);
    bool readTexts(QStringList &out);
    bool readTime(DateTime &out);

    // From collectTexts() to shareTexts(), readText() and readTexts() decode into a buffer
    // of this thread and hand out texts that only point into it; shareTexts() then moves the
    // given texts into one allocation that they share. A record's texts so cost one
    // allocation instead of one each (a decoded memo holds several). Every text read in
    // between must be given, and none may be copied elsewhere before. The pair may nest,
    // as records hold records; texts that share the last key's storage stay as they are.
    void collectTexts();
    void shareTexts(std::span<QString *const> texts);

private:
    // Inline, as a large box calls it millions of times while it opens.
    void require(qsizetype n) const {
        if (n < 0 || n > m_size - m_pos) [[unlikely]] {
            throwShort();
        }
    }
    [[noreturn]] static void throwShort();
    bool nextTypeIs(quint8 type) const { return m_pos < m_size && quint8(m_data[m_pos]) == type; }
    // Whether the next `byteCount` bytes spell the last text key read.
    bool nextTextIsKey(qsizetype byteCount) const;
    // readUtf8(), into the collecting buffer while texts are collected.
    QString readTextBytes(qsizetype byteCount);

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const BoxAdapterRegistry *m_registry;
    // The last text key read and where its UTF-8 lies; m_keyAt is -1 before one.
    QString m_key;
    qsizetype m_keyAt = -1;
    qsizetype m_keyBytes = 0;
    // Nesting depth of collectTexts(), and the code units its buffer holds.
    int m_collecting = 0;
    qsizetype m_collected = 0;
};

// Appends encoded values to a growing buffer.
//
// The buffer keeps its own fill level so that the small fixed-size writes a frame is
// made of are plain stores, not a container call each.
class BoxWriter {
public:
    explicit BoxWriter(const BoxAdapterRegistry *registry, qsizetype reserve = 4096);

    // Throws the BoxError that writing `key` and `value` (null: a deletion) would throw,
    // without writing anything.
    static void check(const BoxAdapterRegistry *registry, const BoxKey &key, const BoxValue *value);

    QByteArrayView bytes() const { return {m_buffer.constData(), m_size}; }
    QByteArray takeBytes();
    // Empties the buffer for the next batch.
    void clear();
    // Drops what was written after the first `size` bytes.
    void truncate(qsizetype size) { m_size = std::min(m_size, size); }
    qsizetype size() const { return m_size; }

    void writeByte(quint8 v) { *grow(1) = static_cast<char>(v); }
    void writeUint32(quint32 v) { qToLittleEndian(v, grow(4)); }
    void writeDouble(double v) { qToLittleEndian(std::bit_cast<quint64>(v), grow(8)); }
    // A text with its 4-byte byte count.
    void writeString(const QString &v);
    void writeKey(const BoxKey &key);
    // A full value: type byte and data.
    void writeValue(const BoxValue &value);
    // The same bytes as writeValue() of the matching BoxValue, for adapters that write
    // their fields without building a BoxValue for each.
    void writeNull();
    void writeText(const QString &v);
    void writeTexts(const QStringList &v);
    void writeTime(const DateTime &v);
    // Overwrites 4 bytes at `offset` (used to patch a frame's length).
    void patchUint32(qsizetype offset, quint32 v) { qToLittleEndian(v, m_buffer.data() + offset); }

private:
    // Room for `n` more bytes at the end, counted as written.
    char *grow(qsizetype n) {
        if (m_buffer.size() - m_size < n) {
            reserveMore(n);
        }
        char *at = m_buffer.data() + m_size;
        m_size += n;
        return at;
    }
    void reserveMore(qsizetype n);
    // Encodes UTF-8 straight into the buffer; returns the number of bytes written.
    qsizetype appendUtf8(QStringView v);

    QByteArray m_buffer;  // its size is the room; m_size is what was written
    qsizetype m_size = 0;
    const BoxAdapterRegistry *m_registry;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
