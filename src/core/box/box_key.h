#pragma once

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <compare>

// A box key: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Keys order integers first, by value, then texts by their UTF-16 code units.
class BoxKey {
public:
    BoxKey(quint32 v) : m_order(v) {}
    BoxKey(const QString &v) : m_text(v), m_order(textOrder(v)) {}
    BoxKey(const char *utf8) : BoxKey(QString::fromUtf8(utf8)) {}

    bool isInt() const { return (m_order & kTextFlag) == 0; }
    quint32 toInt() const { return static_cast<quint32>(m_order); }
    const QString &toString() const { return m_text; }

    bool operator==(const BoxKey &other) const {
        return m_order == other.m_order && m_text == other.m_text;
    }
    std::strong_ordering operator<=>(const BoxKey &other) const {
        if (m_order != other.m_order || isInt()) {
            return m_order <=> other.m_order;
        }
        return compareUtf16(m_text, other.m_text);
    }

    friend size_t qHash(const BoxKey &key, size_t seed = 0) {
        return key.isInt() ? qHash(key.toInt(), seed) : qHash(key.toString(), seed);
    }

private:
    static constexpr quint64 kTextFlag = quint64(1) << 63;

    // The flag over the first three UTF-16 units and the top 15 bits of the fourth,
    // missing ones as 0: it orders as the keys do, so lookups in a large index mostly
    // decide without reading the texts, even among keys of a few hex digits' prefix.
    static quint64 textOrder(const QString &v) {
        const auto unit = [&v](qsizetype i) -> quint64 {
            return i < v.size() ? v[i].unicode() : 0u;
        };
        return kTextFlag | unit(0) << 47 | unit(1) << 31 | unit(2) << 15 | unit(3) >> 1;
    }

    // By UTF-16 code units, inline: reached only by texts whose first units match.
    static std::strong_ordering compareUtf16(const QString &a, const QString &b) {
        const QChar *x = a.constData();
        const QChar *y = b.constData();
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (x[i] != y[i]) {
                return x[i].unicode() <=> y[i].unicode();
            }
        }
        return a.size() <=> b.size();
    }

    QString m_text;   // null for integer keys
    quint64 m_order;  // integer keys: the value; texts: textOrder()
};
