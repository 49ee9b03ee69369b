#pragma once

#include <QFuture>
#include <QString>

class PathService;
class StandardDirectories;

// Frees space the application can make again: the video thumbnails under the base
// directory and the application's temporary directory. The work runs off the
// user-interface thread; a future fails with TarnoError when something could not be
// deleted, after a diagnostic line.
class AppCacheService {
public:
    // Empties "thumbnails" under the base directory of `tree` when it exists; it stays,
    // empty.
    static QFuture<void> deleteThumbnailCache(const PathService &tree);
    // Deletes every entry of the temporary directory of `directories`; the directory stays. A
    // directory other programs share (the system's temporary directory, the home or
    // root directory) is refused: its entries are not ours.
    static QFuture<void> clearAppCache(const StandardDirectories &directories);
};
