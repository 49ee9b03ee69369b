/*
 * Turns the clipboard's current content into one ClipboardContent, which may carry text, file
 * paths and an image at once, and puts plain text back.
 */
#include "desktop_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

ClipboardContent DesktopClipboard::read() {
    ClipboardContent content;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr) {
        return content;
    }
    content.text = mime->text();
    for (const QUrl &url : mime->urls()) {
        // Web addresses are left out here, as they have no local path.
        if (url.isLocalFile()) {
            content.filePaths.append(url.toLocalFile());
        }
    }
    // Whatever format the image came in, it is encoded again as PNG straight into the result's
    // byte array.
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QBuffer buffer(&content.pngImage);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return content;
}

void DesktopClipboard::setText(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
}
