#pragma once

#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <QTemporaryDir>

#include <memory>

// The journal's boxes, opened in a fresh directory with a fake credential store, for the
// tests of what is kept in them.
class JournalFixture {
public:
    JournalFixture() {
        testApplication();
        credentials = std::make_shared<FakeCredentialStore>();
        platform.setCredentialStore(credentials);
        hive.init(dir.path());
    }
    ~JournalFixture() { hive.close(); }
    void reopen() {
        hive.close();
        hive.init(dir.path());
    }
    // The settings box itself, to plant values no setter writes.
    Box &settingsBox() { return *hive.store().box(HiveService::kSettingsBox); }

    PlatformPlugins platform;
    QTemporaryDir dir;
    HiveService hive;
    AppSettings settings{hive.settingsBox(), platform};
    PeerDirectory peers{hive.settingsBox()};
    std::shared_ptr<FakeCredentialStore> credentials;
};
