#pragma once

class SyncService;
class TailscaleAuthService;

// Keeps the tailnet registration in step with sync: a peer that has just synced with
// this device may be one of the user's devices it does not know yet, so every incoming
// exchange that completes registers the user's devices again. Outgoing exchanges go to
// devices already known. Used on the user-interface thread.
class TailnetSyncCoordinator {
public:
    // Call once for the application's sync service, right after it is made; `registry`
    // must outlive `sync`.
    static void init(SyncService &sync, TailscaleAuthService &registry);
};
