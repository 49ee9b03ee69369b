#pragma once

#include <QFuture>
#include <QString>

// Reads text attachments for the text viewer.
class TextFileReader {
public:
    // The whole file as strict UTF-8, read off the interface thread. Fails with
    // TarnoError: the file's error, or where the bytes stop being UTF-8.
    QFuture<QString> read(const QString &path) const;

    // The bytes as text, or the TarnoError naming the first byte that is not UTF-8.
    static QString decodeUtf8(const QByteArray &bytes);
};
