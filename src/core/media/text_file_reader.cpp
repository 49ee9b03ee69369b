/*
 * Reads a whole file on the thread pool and accepts it only as strict UTF-8. The bytes are first
 * scanned for the first malformed sequence and converted only when there is none. An open, read or
 * decoding failure leaves through the future as the exception thrown.
 */
#include "core/media/text_file_reader.h"

#include "core/common/tarno_error.h"

#include <QFile>
#include <QPromise>
#include <QtConcurrent>

namespace {

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence
// (overlong forms, surrogates and code points above U+10FFFF included), or -1.
qsizetype firstInvalidUtf8(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 needs a second byte from A0, as lower ones would encode values below U+0800 that
            // fit two bytes; ED stops at 9F because A0 begins the surrogates at U+D800.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= n) {
                return i;
            }
            const unsigned char next = p[i + k];
            // Only the second byte has the narrowed range. For ED A0 80, high is 9F, so A0 fails
            // and the offset of ED is returned, not that of A0.
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return i;
            }
        }
        i += length;
    }
    return -1;
}

}  // namespace

QString TextFileReader::decodeUtf8(const QByteArray &bytes) {
    const qsizetype bad = firstInvalidUtf8(bytes);
    // The check has to come first: fromUtf8 would silently put replacement characters in place of
    // bad bytes.
    if (bad >= 0) {
        throw TarnoError(QStringLiteral("Invalid UTF-8 at byte %1").arg(bad));
    }
    return QString::fromUtf8(bytes);
}

QFuture<QString> TextFileReader::read(const QString &path) const {
    // Failures travel as they are: QtConcurrent would wrap them in QUnhandledException.
    return QtConcurrent::run([path](QPromise<QString> &promise) {
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                throw TarnoError(file.errorString());
            }
            const QByteArray bytes = file.readAll();
            // readAll returns whatever it got before an error, so only this check tells a partial
            // read from a complete one.
            if (file.error() != QFileDevice::NoError) {
                throw TarnoError(file.errorString());
            }
            promise.addResult(decodeUtf8(bytes));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}
