#pragma once

#include "ui/settings/settings_panel.h"

#include <QUrl>

class AppSettings;
class PlatformPlugins;
class SecurityService;
class UrlLauncher;

// The More section: language, sensitive-text detection, the password, the caches, the
// licenses and the legal pages.
class MorePanel : public SettingsPanel {
    Q_OBJECT

public:
    // Setting key suffixes of the detection switches, in their order.
    static inline const QStringList kDetectionTypes = {
        QStringLiteral("nationalId"), QStringLiteral("cardNumber"), QStringLiteral("bankAccount"),
        QStringLiteral("phone"), QStringLiteral("email")};

    MorePanel(AppSettings &settings, SecurityService &security, PlatformPlugins &platform,
              QWidget *parent = nullptr);

    // Opens `url` through `launcher` when it is an http or https address; anything
    // else does nothing.
    static void openLegalPage(UrlLauncher &launcher, const QUrl &url);

protected:
    void build() override;

private:
    void addDetectionSwitches();
    void addSecurityTile();
    void openPasswordDialog();
    void clearAppCache();

    PlatformPlugins &m_platform;

    AppSettings &m_settings;
    SecurityService &m_security;
};
