#pragma once

#include "services/box/box_key.h"
#include "services/box/box_value.h"

#include <QByteArray>
#include <QStringEncoder>

#include <any>
#include <map>
#include <memory>

class BoxReader;
class BoxWriter;

// Encodes and decodes the values of one registered record type. Its values travel as
// type byte 32 + typeId followed by the adapter's own layout.
class BoxTypeAdapter {
public:
    virtual ~BoxTypeAdapter() = default;
    virtual int typeId() const = 0;
    virtual QString typeName() const = 0;
    virtual void write(BoxWriter &writer, const std::any &value) const = 0;
    virtual std::any read(BoxReader &reader) const = 0;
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
// "Not enough bytes available.". Texts are decoded as strict UTF-8.
class BoxReader {
public:
    BoxReader(const char *data, qsizetype size, const BoxAdapterRegistry *registry);

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    QString readUtf8(qsizetype byteCount);
    // A text with its 4-byte byte count.
    QString readString();
    QByteArray readBytes(qsizetype count);
    BoxKey readKey();
    // A full value: type byte and data.
    BoxValue readValue();

private:
    void require(qsizetype n) const;

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const BoxAdapterRegistry *m_registry;
};

// Appends encoded values to a growing buffer.
class BoxWriter {
public:
    explicit BoxWriter(const BoxAdapterRegistry *registry, qsizetype reserve = 4096);

    const QByteArray &bytes() const { return m_buffer; }
    QByteArray takeBytes() { return std::move(m_buffer); }
    // Empties the buffer and keeps its capacity, for encoding the next batch.
    void clear() { m_buffer.resize(0); }
    qsizetype size() const { return m_buffer.size(); }

    void writeByte(quint8 v);
    void writeUint32(quint32 v);
    void writeDouble(double v);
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
    void patchUint32(qsizetype offset, quint32 v);

private:
    // Encodes UTF-8 straight into the buffer; returns the number of bytes written.
    qsizetype appendUtf8(QStringView v);

    QByteArray m_buffer;
    const BoxAdapterRegistry *m_registry;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
