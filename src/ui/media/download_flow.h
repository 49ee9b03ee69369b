#pragma once

#include <QString>

class DownloadService;
class QWidget;

// Saving an attachment to the downloads directory from a card or viewer: the suggested
// name, the name dialog, a choice when the name is taken, the copy with progress for
// large files, then "Saved" or "Save failed: ...".
namespace DownloadFlow {

// `kind`: "img", "vid", "aud" or "doc". Nothing happens after `context` is gone.
void start(QWidget *context, DownloadService &downloads, const QString &kind,
           const QString &absolutePath);

}  // namespace DownloadFlow
