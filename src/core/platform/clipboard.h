#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the clipboard holds, as far as memos care.
struct ClipboardContent {
    QString text;
    QStringList filePaths;
    QByteArray pngImage;  // an image, encoded as PNG; empty when there is none
};

// The platform's rich clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual ClipboardContent read() = 0;
    virtual void setText(const QString &text) = 0;
};
