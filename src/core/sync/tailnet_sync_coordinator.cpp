#include "core/sync/tailnet_sync_coordinator.h"

#include "core/sync/sync_completion_counter.h"
#include "core/sync/sync_service.h"
#include "core/tailnet/tailscale_auth_service.h"

void TailnetSyncCoordinator::init(SyncService &sync, TailscaleAuthService &registry) {
    // Called on emission: the registration starts before the listener restarts.
    QObject::connect(&sync.syncCompletionCounter(), &SyncCompletionCounter::incomingCompleted,
                     [&registry] { registry.autoRegisterPeers(); });
}
