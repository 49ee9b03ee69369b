#pragma once

#include <QFuture>
#include <QString>

class StandardDirectories;

// Saves attachments into the user's downloads directory.
class DownloadService {
public:
    explicit DownloadService(StandardDirectories &directories);

    // Where `name` + `extension` is saved; throws TarnoError "Downloads directory
    // unavailable" when the platform names none.
    QString targetPath(const QString &name, const QString &extension) const;
    bool exists(const QString &target) const;
    // The first of "name (2).ext", "name (3).ext", ... beside `target` that is free.
    QString keepBothPath(const QString &target) const;

    // Copies `source` to `target` off the interface thread, piece by piece, creating the
    // directory with its parents. The copy replaces `target` only once complete, so a
    // failure leaves an existing file as it was. Progress runs from 0 to kProgressRange;
    // the future gives the target or fails with TarnoError.
    QFuture<QString> save(const QString &source, const QString &target) const;

    static constexpr int kProgressRange = 1000;

private:
    StandardDirectories &m_directories;
};
