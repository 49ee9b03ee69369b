#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

class AppSettings;
class StandardDirectories;

// Saves attachments into the user's downloads directory, named by the user's naming rule.
class DownloadService {
public:
    DownloadService(StandardDirectories &directories, const AppSettings &settings);

    // Suggested name, without extension, for saving an attachment of `kind` ("img",
    // "vid", "aud", "doc", ...), following the stored naming rule.
    QString generateDownloadName(const QString &kind, const QString &path,
                                 const QDateTime &now = QDateTime::currentDateTime()) const;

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
    const AppSettings &m_settings;
};
