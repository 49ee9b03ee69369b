/*
 * Gives the files, image or text of the platform clipboard, or none when that part is empty. The
 * getters share one guarded read, which turns a standard exception into a logged warning and an
 * empty answer. Each getter reads afresh, so two calls in a row may see different contents.
 */
#include "core/platform/clipboard_service.h"

#include "core/platform/clipboard.h"

#include <QLoggingCategory>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "tarno.clipboard")

std::optional<ClipboardContent> readClipboard(Clipboard &clipboard) {
    try {
        return clipboard.read();
    } catch (const std::exception &error) {
        qCWarning(lcClipboard).noquote() << "[ClipboardService] read failed:" << error.what();
        return std::nullopt;
    }
}

}  // namespace

std::optional<QStringList> ClipboardService::getClipboardFiles(Clipboard &clipboard) {
    const std::optional<ClipboardContent> content = readClipboard(clipboard);
    // A failed read and a clipboard without files look the same to the caller; only the log tells
    // them apart.
    if (!content || content->filePaths.isEmpty()) {
        return std::nullopt;
    }
    return content->filePaths;
}

std::optional<QByteArray> ClipboardService::getClipboardImage(Clipboard &clipboard) {
    const std::optional<ClipboardContent> content = readClipboard(clipboard);
    if (!content || content->pngImage.isEmpty()) {
        return std::nullopt;
    }
    return content->pngImage;
}

std::optional<QString> ClipboardService::getClipboardText(Clipboard &clipboard) {
    const std::optional<ClipboardContent> content = readClipboard(clipboard);
    if (!content || content->text.isEmpty()) {
        return std::nullopt;
    }
    return content->text;
}
