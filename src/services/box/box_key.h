#pragma once

#include <QString>

#include <compare>
#include <variant>

// A box key: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Keys order integers first, by value, then texts by their UTF-16 code units.
class BoxKey {
public:
    BoxKey(quint32 v) : m_data(v) {}
    BoxKey(const QString &v) : m_data(v) {}
    BoxKey(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}

    bool isInt() const { return m_data.index() == 0; }
    quint32 toInt() const { return std::get<0>(m_data); }
    const QString &toString() const { return std::get<1>(m_data); }

    bool operator==(const BoxKey &) const = default;
    std::strong_ordering operator<=>(const BoxKey &other) const {
        if (m_data.index() != other.m_data.index()) {
            return m_data.index() <=> other.m_data.index();
        }
        if (isInt()) {
            return toInt() <=> other.toInt();
        }
        const int c = QString::compare(toString(), other.toString(), Qt::CaseSensitive);
        return c <=> 0;
    }

private:
    std::variant<quint32, QString> m_data;
};
