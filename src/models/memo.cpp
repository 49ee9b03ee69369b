/*
 * Implements memo construction, the media queries and the random identifiers given to memos.
 */
#include "models/memo.h"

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

// Secured media are stored as "kind:index" texts, so kind "x" with index 2 looks up "x:2".
bool Memo::isMediaSecured(const QString &kind, int index) const {
    return securedMediaIndices.contains(kind % u':' % QString::number(index));
}

QString Memo::newId() {
    std::array<quint32, 4> words{};
    // QRandomGenerator::system() reads the operating system's cryptographic source.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<quint8, 16> b{};
    for (int i = 0; i < 16; ++i) {
        // Takes each word from its lowest byte up: byte 5 is bits 8 to 15 of words[1].
        b[i] = static_cast<quint8>(words[i / 4] >> ((i % 4) * 8));
    }
    // UUID version 4 in the high four bits: 0xAB becomes 0x4B.
    b[6] = (b[6] & 0x0F) | 0x40;
    // UUID variant, top bits 10: 0xFF becomes 0xBF.
    b[8] = (b[8] & 0x3F) | 0x80;
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(b.data()), 16).toHex();
    const QString h = QString::fromLatin1(hex);
    return h.mid(0, 8) % u'-' % h.mid(8, 4) % u'-' % h.mid(12, 4) % u'-' % h.mid(16, 4) % u'-' %
           h.mid(20, 12);
}
