/*
 * Loads a whole file as strict UTF-8 text and saves text through QSaveFile, reporting failures as
 * MarkdownFileError.
 */
#include "core/markdown/markdown_file_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

std::optional<QString> MarkdownFileStore::read(const QString &path) const {
    QFile file(path);
    // Checked before opening, so that a missing file gives none while one that exists but won't
    // open throws.
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw MarkdownFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw MarkdownFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw MarkdownFileError(QStringLiteral("%1 is not UTF-8 text").arg(path));
    }
    return text;
}

void MarkdownFileStore::write(const QString &path, const QString &text) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The target is replaced only by commit, reached after a full write; otherwise the temporary
    // file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw MarkdownFileError(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}
