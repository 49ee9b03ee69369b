#pragma once

#include <QString>
#include <QUrl>

// Opens web addresses in the browser and files in their default application.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;
};
