#pragma once

#include <QHashFunctions>
#include <QString>

#include <algorithm>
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
        return compareUtf16(toString(), other.toString());
    }

    friend size_t qHash(const BoxKey &key, size_t seed = 0) {
        return key.isInt() ? qHash(key.toInt(), seed) : qHash(key.toString(), seed);
    }

private:
    // By UTF-16 code units, inline: keys are compared millions of times while a box
    // opens and most differ within their first few units.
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

    std::variant<quint32, QString> m_data;
};
