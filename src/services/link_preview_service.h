#pragma once

#include <QFuture>

// Cached previews of web links under memos.
class LinkPreviewService {
public:
    // Opens the preview cache.
    static QFuture<void> init();
};
