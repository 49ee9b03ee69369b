#pragma once

#include "ui/settings/settings_panel.h"

#include <QUrl>

class AppSettings;
class SecurityService;

// The More section: language, sensitive-text detection, the password, the caches, the
// licenses and the legal pages.
class MorePanel : public SettingsPanel {
    Q_OBJECT

public:
    // Setting key suffixes of the detection switches, in their order.
    static inline const QStringList kDetectionTypes = {
        QStringLiteral("nationalId"), QStringLiteral("cardNumber"), QStringLiteral("bankAccount"),
        QStringLiteral("phone"), QStringLiteral("email")};

    MorePanel(AppSettings &settings, SecurityService &security, QWidget *parent = nullptr);

    // Opens `url` in the browser when it is an http or https address; anything else
    // does nothing.
    static void openLegalPage(const QUrl &url);

protected:
    void build() override;

private:
    void addDetectionSwitches();
    void addSecurityTile();
    void openPasswordDialog();
    void clearAppCache();

    AppSettings &m_settings;
    SecurityService &m_security;
};
