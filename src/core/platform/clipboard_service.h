#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Clipboard;

// What a paste into the composer can bring, read through the platform clipboard.
class ClipboardService {
public:
    // The file paths on the clipboard; none when there are none or reading fails.
    static std::optional<QStringList> getClipboardFiles(Clipboard &clipboard);
    // The image on the clipboard as PNG bytes; none when there is none or reading fails.
    static std::optional<QByteArray> getClipboardImage(Clipboard &clipboard);
    // The plain text on the clipboard; none when it is empty or reading fails.
    static std::optional<QString> getClipboardText(Clipboard &clipboard);
};
