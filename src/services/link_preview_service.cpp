#include "services/link_preview_service.h"

#include <QFuture>

// TODO: open the "linkCache" box once link previews land.
QFuture<void> LinkPreviewService::init() { return QtFuture::makeReadyFuture(); }
