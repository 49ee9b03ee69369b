/*
 * Shows the account state in the settings: a card with actions for a signed-in Google or Apple
 * account, or the two sign-in buttons. build() reads the state afresh from both services and the
 * panel keeps no copy of it. Sign-in and sign-out are asynchronous, and each ends in rebuild(), so
 * the outcome shows through isSignedIn() rather than through the result of the call.
 */
#include "ui/settings/account_panel.h"

#include "core/account/apple_sign_in_service.h"
#include "core/calendar/calendar_session.h"
#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "ui/common/busy_button.h"
#include "ui/common/transient_notice.h"
#include "ui/settings/calendar_sync_button.h"
#include "ui/settings/confirmation_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 18;
constexpr int kAppleButtonHeight = 44;
// Used as a minimum, so a longer translation can still widen a button.
constexpr int kButtonWidth = 260;

}  // namespace

AccountPanel::AccountPanel(CalendarSession &calendar, AppleSignInService &apple, QWidget *parent)
    : SettingsPanel(parent), m_calendar(calendar), m_apple(apple) {
    setObjectName(QStringLiteral("accountPanel"));
    // The content depends on both services, whose references the initializer list has bound by
    // now.
    rebuild();
}

void AccountPanel::build() {
    const AppLocalizations &texts = AppLocalizations::current();
    const GoogleSignIn &google = m_calendar.googleCalendar().account();
    // Google is checked first and returns early: if both accounts are signed in, only the Google
    // one is shown, and the Apple card can appear once Google is signed out.
    if (google.isSignedIn()) {
        addHeader(texts.accountGoogleHeader());
        // The account may be unset even while signed in; the empty address then makes the card
        // show the general "connected" text.
        const QString email = google.account() ? google.account()->email : QString();
        addAccountCard(email.isEmpty() ? texts.accountConnected() : email,
                       texts.accountGoogleSyncActive());
        auto *sync = new CalendarSyncButton(m_calendar.googleCalendar());
        sync->setMinimumWidth(kButtonWidth);
        addWidget(sync, Qt::AlignLeft);
        addSignedInActions(true);
        return;
    }
    if (m_apple.isSignedIn()) {
        addHeader(texts.accountAppleHeader());
        // Falls back in steps: the email, then the display name, then the general "connected"
        // text, so the card does not end up without a title.
        QString name = m_apple.email();
        if (name.isEmpty()) {
            name = m_apple.displayName();
        }
        addAccountCard(name.isEmpty() ? texts.accountConnected() : name,
                       texts.accountConnectedWithApple());
        addSignedInActions(false);
        return;
    }
    addSignInButtons();
}

void AccountPanel::addAccountCard(const QString &name, const QString &status) {
    QVBoxLayout *card = addCard(QStringLiteral("accountCard"));
    auto *nameLabel = new QLabel(name);
    nameLabel->setObjectName(QStringLiteral("accountName"));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    nameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(nameLabel);
    auto *statusLabel = new QLabel(status);
    statusLabel->setObjectName(QStringLiteral("accountStatus"));
    statusLabel->setForegroundRole(QPalette::PlaceholderText);
    card->addWidget(statusLabel);
}

// `google` tells which service the buttons act on and must match the branch of build() that calls
// this; the click handlers capture it and pass it on to signOut().
void AccountPanel::addSignedInActions(bool google) {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *signOutButton = new QPushButton(
        LineIcons::icon(LineIcons::Kind::logout, kIconSize, palette().color(QPalette::ButtonText)),
        texts.accountSignOut());
    signOutButton->setObjectName(QStringLiteral("signOutButton"));
    signOutButton->setMinimumWidth(kButtonWidth);
    connect(signOutButton, &QPushButton::clicked, this,
            [this, google] { later([this, google] { signOut(google, false); }); });
    addWidget(signOutButton, Qt::AlignLeft);

    // One colour serves both the icon and the style sheet, where name() writes it as "#d32f2f", so
    // icon and text stay alike.
    const QColor danger(0xd3, 0x2f, 0x2f);
    auto *deleteButton = new QPushButton(
        LineIcons::icon(LineIcons::Kind::remove, kIconSize - 4, danger), texts.accountDelete());
    deleteButton->setObjectName(QStringLiteral("deleteAccountButton"));
    deleteButton->setFlat(true);
    deleteButton->setStyleSheet(QStringLiteral("color: %1;").arg(danger.name()));
    QFont small = deleteButton->font();
    // Scales the button's own font instead of setting a fixed size: 10 points become 9.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    deleteButton->setFont(small);
    connect(deleteButton, &QPushButton::clicked, this, [this, google] {
        // Fetched again at the time of the click, because `texts` is a local of the enclosing
        // method that this handler does not capture.
        const AppLocalizations &t = AppLocalizations::current();
        auto *dialog = new ConfirmationDialog(t.accountDeleteTitle(), t.accountDeleteMessage(),
                                              t.settingsDelete(), this);
        dialog->ask([this, google] { signOut(google, true); });
    });
    addWidget(deleteButton, Qt::AlignLeft);
}

void AccountPanel::addSignInButtons() {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *googleButton = new BusyButton(texts.accountSignInGoogle());
    googleButton->setObjectName(QStringLiteral("googleSignInButton"));
    googleButton->setIcon(LineIcons::icon(LineIcons::Kind::login, kIconSize,
                                          palette().color(QPalette::HighlightedText)));
    googleButton->setMinimumWidth(kButtonWidth);
    // The palette() entries take their colours from the application's palette, and the icon above
    // uses HighlightedText to match the label. The disabled rule is what shows during a sign-in,
    // since the click disables the button.
    googleButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text);"
        " border: none; border-radius: 8px; padding: 10px 16px; }"
        "QPushButton:disabled { background: palette(mid); }"));
    connect(googleButton, &QPushButton::clicked, this, [this, googleButton] {
        // Disabling the button keeps a second click from starting another sign-in. Nothing here
        // turns it back: the handler ignores the bool and rebuilds either way, and after a refused
        // sign-in build() creates new, enabled buttons.
        googleButton->setBusy(true);
        googleButton->setEnabled(false);
        whenFinished(m_calendar.googleCalendar().signIn(), this,
                     [this](const QFuture<bool> &) { rebuild(); });
    });
    addWidget(googleButton, Qt::AlignHCenter);

    auto *orLabel = new QLabel(texts.accountOr());
    orLabel->setForegroundRole(QPalette::PlaceholderText);
    addWidget(orLabel, Qt::AlignHCenter);

    auto *appleButton = new BusyButton(texts.accountSignInApple());
    appleButton->setObjectName(QStringLiteral("appleSignInButton"));
    appleButton->setFixedHeight(kAppleButtonHeight);
    appleButton->setMinimumWidth(kButtonWidth);
    // Fixed black and white instead of palette colours, so this button looks the same in light and
    // dark themes.
    appleButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #000000; color: #ffffff; border: none; border-radius: 8px; }"
        "QPushButton:disabled { background: #555555; }"));
    connect(appleButton, &QPushButton::clicked, this, [this, appleButton] {
        appleButton->setBusy(true);
        appleButton->setEnabled(false);
        whenFinished(m_apple.signIn(), this, [this](const QFuture<bool> &) { rebuild(); });
    });
    addWidget(appleButton, Qt::AlignHCenter);
}

void AccountPanel::signOut(bool google, bool deleted) {
    // Both services return a QFuture<void>, so the rest is shared. The rebuild waits for the
    // future because build() decides by isSignedIn(), which may still report the old account
    // before that.
    QFuture<void> done = google ? m_calendar.googleCalendar().signOut() : m_apple.signOut();
    whenFinished(done, this, [this, deleted](const QFuture<void> &) {
        if (deleted) {
            TransientNotice::show(this, AppLocalizations::current().accountDeleted());
        }
        rebuild();
    });
}
