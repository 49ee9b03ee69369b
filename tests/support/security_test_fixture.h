#pragma once

#include "core/journal/hive_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"
#include "support/fake_biometrics.h"
#include "support/fake_credential_store.h"

#include <QTemporaryDir>

#include <memory>

// A fresh store, credential store and biometrics for each test, and a security service
// of its own that starts virgin.
class SecurityFixture {
public:
    SecurityFixture() {
        credentials = std::make_shared<FakeCredentialStore>();
        biometrics = std::make_shared<FakeBiometrics>();
        platform.setCredentialStore(credentials);
        platform.setBiometrics(biometrics);
        hive.init(dir.path());
    }
    ~SecurityFixture() { hive.close(); }

    PlatformPlugins platform;
    QTemporaryDir dir;
    HiveService hive;
    AppSettings settings{hive.settingsBox(), platform};
    PeerDirectory peers{hive.settingsBox()};
    std::shared_ptr<FakeCredentialStore> credentials;
    std::shared_ptr<FakeBiometrics> biometrics;
    // Replaced by a new one where a test restarts the program.
    std::unique_ptr<SecurityService> security = std::make_unique<SecurityService>(hive, platform);
};
