#pragma once

#include "core/media/download_service.h"
#include "core/media/text_file_reader.h"
#include "core/media/video_thumbnailer.h"

#include <QString>

#include <optional>

class AppSettings;
class StandardDirectories;

// The media services of one window: created by the home screen (or a viewer's host) and
// lent to the cards and viewers, which do no file I/O of their own.
class MediaServices {
public:
    MediaServices(StandardDirectories &directories, const QString &thumbnailDirectory,
                  const AppSettings &settings);

    VideoThumbnailer &thumbnailer() { return m_thumbnailer; }
    DownloadService &downloads() { return m_downloads; }
    TextFileReader &textReader() { return m_textReader; }

    // The file's length in bytes, or none when it is missing or no regular file.
    std::optional<qint64> fileSize(const QString &path) const;

private:
    VideoThumbnailer m_thumbnailer;
    DownloadService m_downloads;
    TextFileReader m_textReader;
};
