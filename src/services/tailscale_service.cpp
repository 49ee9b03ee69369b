#include "services/tailscale_service.h"

#include <QFuture>

// TODO: bind the bridge library once the peer network lands; until then no binding
// exists, which every caller already handles as "network unavailable".
bool TailscaleService::initBindings() { return false; }

bool TailscaleService::isBound() { return false; }

QFuture<void> TailscaleService::disconnect() { return QtFuture::makeReadyFuture(); }
