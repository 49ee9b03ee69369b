#pragma once

#include "ui/settings/settings_panel.h"

class AppleSignInService;
class CalendarSession;

// The Account section: the Google account when one is signed in, else the Apple
// account, else the sign-in buttons. Sign-in failures leave it signed out silently.
class AccountPanel : public SettingsPanel {
    Q_OBJECT

public:
    AccountPanel(CalendarSession &calendar, AppleSignInService &apple, QWidget *parent = nullptr);

protected:
    void build() override;

private:
    void addAccountCard(const QString &name, const QString &status);
    void addSignedInActions(bool google);
    void addSignInButtons();
    // Signs out of the shown account, then rebuilds; `deleted` also tells the user.
    void signOut(bool google, bool deleted);

    CalendarSession &m_calendar;
    AppleSignInService &m_apple;
};
