/*
 * Builds the sync page of the settings once out of fixed widgets, then keeps filling them from
 * values published by the tailnet, registry and sync services. The constructor creates the
 * widgets, connects the notifiers to the refresh methods and runs refresh() for the first time.
 * Later a new status or language redraws the three parts together, while narrower changes reach
 * refreshStatus(), refreshDevices() or refreshSyncArea() alone. Button clicks go the other way,
 * through m_connection, and their handlers leave the status and the device list to the refresh
 * methods.
 */
#include "ui/settings/sync_panel.h"

#include "core/common/date_time.h"
#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/clock.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_notifier.h"
#include "core/security/security_service.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_state.h"
#include "core/tailnet/peer_device.h"
#include "core/tailnet/peer_directory.h"
#include "core/tailnet/tailscale_auth_service.h"
#include "core/tailnet/tailscale_service.h"
#include "core/tailnet/tailscale_status.h"
#include "ui/common/busy_button.h"
#include "ui/common/line_icon_label.h"
#include "ui/common/line_icons.h"
#include "ui/common/transient_notice.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStatusIconPx = 40;
constexpr int kDeviceIconPx = 28;
constexpr int kButtonIconPx = 18;
// The bar counts in thousandths, so half done is 500 and a step of 0.1 percent can still move it.
constexpr int kProgressSteps = 1000;
// One check a minute: a green mark goes off up to about a minute after its ten minutes are over.
constexpr int kAgeCheckMs = 60 * 1000;
constexpr int kNoticeMs = 4000;

// Fixed colours, the same in the light and the dark look, unlike the icon colours read from the
// palette at each refresh.
const QColor kRecentGreen(0x2E, 0x7D, 0x32);
const QColor kErrorRed(0xB3, 0x26, 0x1E);

// The platform a device name tells, first match wins.
struct Platform {
    const char *word;  // looked for in the lower-cased device name
    LineIcons::Kind icon;
    QString (AppLocalizations::*title)() const;
};
// The order decides when a name holds two of the words: "linux-android" contains both and counts
// as Android, because that entry is tried first.
const Platform kPlatforms[] = {
    {"android", LineIcons::Kind::phone, &AppLocalizations::syncPanelAndroid},
    {"ios", LineIcons::Kind::iphone, &AppLocalizations::syncPanelIos},
    {"macos", LineIcons::Kind::laptop, &AppLocalizations::syncPanelMacos},
    {"windows", LineIcons::Kind::desktop, &AppLocalizations::syncPanelWindows},
    {"linux", LineIcons::Kind::computer, &AppLocalizations::syncPanelLinux},
};

// Lower-cases the name first, so "My-Windows-PC" matches "windows". The result points into the
// static table and must not be freed. With no match it is nullptr, and deviceRow() falls back to a
// general icon and the device's own name.
const Platform *platformOf(const QString &deviceName) {
    const QString name = deviceName.toLower();
    for (const Platform &platform : kPlatforms) {
        if (name.contains(QLatin1String(platform.word))) {
            return &platform;
        }
    }
    return nullptr;
}

// The stored local time as month/day hour:minute, or "-" when it is missing or unreadable.
QString lastSyncText(const std::optional<QString> &stored) {
    const auto time = stored ? DateTime::parseIso(*stored) : std::nullopt;
    if (!time) {
        return QStringLiteral("-");
    }
    // The year is left out and both parts are padded to two digits: 5 March, 9:07 gives "03/05
    // 09:07".
    return time->date().toString(QStringLiteral("MM/dd")) + u' ' +
           time->time().toString(QStringLiteral("HH:mm"));
}

// Decides between the green and the plain device icon. A missing or unreadable time counts as not
// recent.
bool syncedRecently(const Clock &clock, const std::optional<QString> &stored) {
    const auto time = stored ? DateTime::parseIso(*stored) : std::nullopt;
    if (!time) {
        return false;
    }
    // Both times are turned into UTC before subtracting, so the time zone of either one does not
    // shift the age.
    const qint64 ageMicros =
        clock.now().toUtc().microsSinceEpoch() - time->toUtc().microsSinceEpoch();
    // The window is 600 seconds, or 600,000,000 microseconds: an age of 9:59 is recent, exactly
    // 10:00 is not. A negative age, from a sync time ahead of this clock, is not recent either.
    return ageMicros >= 0 && ageMicros < SyncPanel::kRecentSyncSecs * 1'000'000;
}

QLabel *header(QWidget *parent) {
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A frame with a rounded border. The name doubles as the style sheet selector, which keeps the
// border on this frame; a bare border rule would also reach the labels inside it. Each box
// therefore needs a name of its own.
QFrame *box(QWidget *parent, const QString &name) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 8px; }").arg(name));
    return frame;
}

}  // namespace

// The services and the clock are held by reference, so they must outlive the panel. The widgets
// get no texts here; the refresh() at the end sets them, in the current language.
SyncPanel::SyncPanel(GoogleSignIn &signIn, AppSettings &settings, PeerDirectory &peers,
                     SecurityService &security, TailscaleService &tailnet,
                     TailscaleAuthService &registry, SyncService &sync, const Clock &clock,
                     QWidget *parent)
    : QWidget(parent),
      m_clock(clock),
      m_peers(peers),
      m_tailnet(tailnet),
      m_registry(registry),
      m_syncService(sync),
      m_connection(signIn, settings, peers, tailnet, registry, sync),
      m_security(security) {
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    m_statusHeader = header(this);
    layout->addWidget(m_statusHeader);
    QFrame *card = box(this, QStringLiteral("syncStatusCard"));
    auto *cardLayout = new QHBoxLayout(card);
    m_statusIcon = new LineIconLabel(card);
    m_statusIcon->setObjectName(QStringLiteral("syncStatusIcon"));
    cardLayout->addWidget(m_statusIcon, 0, Qt::AlignTop);
    auto *statusTexts = new QVBoxLayout;
    m_statusWord = new QLabel(card);
    QFont wordFont = m_statusWord->font();
    wordFont.setPointSizeF(wordFont.pointSizeF() * 1.25);
    wordFont.setBold(true);
    m_statusWord->setFont(wordFont);
    m_address = new QLabel(card);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error = new QLabel(card);
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, kErrorRed);
    m_error->setPalette(errorPalette);
    statusTexts->addWidget(m_statusWord);
    statusTexts->addWidget(m_address);
    statusTexts->addWidget(m_error);
    cardLayout->addLayout(statusTexts, 1);
    // A button without text, flat and disabled, serves purely as a spinner: it cannot be clicked,
    // and refreshStatus() shows it and sets it busy while the node is connecting.
    m_connectingRing = new BusyButton(QString(), card);
    m_connectingRing->setFlat(true);
    m_connectingRing->setEnabled(false);
    m_connectingRing->setFixedSize(28, 28);
    cardLayout->addWidget(m_connectingRing, 0, Qt::AlignVCenter);
    layout->addWidget(card);

    m_noKeyring = new QLabel(this);
    m_noKeyring->setWordWrap(true);
    m_noKeyring->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_noKeyring);

    m_libraryMissing = new QLabel(this);
    m_libraryMissing->setObjectName(QStringLiteral("syncLibraryMissing"));
    m_libraryMissing->setStyleSheet(
        QStringLiteral("#syncLibraryMissing { border: 1px solid palette(mid); "
                       "border-radius: 8px; padding: 12px; }"));
    layout->addWidget(m_libraryMissing);

    m_connect = new BusyButton(QString(), this);
    m_connect->setObjectName(QStringLiteral("syncConnect"));
    m_connect->setDefault(true);
    connect(m_connect, &QPushButton::clicked, this, &SyncPanel::connectWithGoogle);
    layout->addWidget(m_connect);
    m_disconnect = new QPushButton(this);
    m_disconnect->setFlat(true);
    m_disconnect->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 6px; "
                       "padding: 6px 12px; }"));
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_connection.disconnect(); });
    layout->addWidget(m_disconnect);

    m_devicesArea = new QWidget(this);
    auto *devicesLayout = new QVBoxLayout(m_devicesArea);
    // Without its own margins the area lines up with the widgets above it. The devices and the
    // sync controls share this one parent, so hiding it hides them together.
    devicesLayout->setContentsMargins(0, 0, 0, 0);
    m_devicesHeader = header(m_devicesArea);
    devicesLayout->addWidget(m_devicesHeader);
    m_noDevices = new QLabel(m_devicesArea);
    m_noDevices->setObjectName(QStringLiteral("syncNoDevices"));
    m_noDevices->setAlignment(Qt::AlignCenter);
    m_noDevices->setStyleSheet(
        QStringLiteral("#syncNoDevices { border: 1px solid palette(mid); border-radius: 8px; "
                       "padding: 16px; }"));
    devicesLayout->addWidget(m_noDevices);
    m_deviceList = box(m_devicesArea, QStringLiteral("syncDeviceList"));
    m_deviceRows = new QVBoxLayout(m_deviceList);
    m_deviceRows->setSpacing(0);
    devicesLayout->addWidget(m_deviceList);

    m_syncingLabel = new QLabel(m_devicesArea);
    devicesLayout->addWidget(m_syncingLabel);
    m_progress = new QProgressBar(m_devicesArea);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    devicesLayout->addWidget(m_progress);
    m_partial = new QLabel(m_devicesArea);
    QFont small = m_partial->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_partial->setFont(small);
    QPalette partialPalette = m_partial->palette();
    partialPalette.setColor(QPalette::WindowText, kErrorRed);
    m_partial->setPalette(partialPalette);
    devicesLayout->addWidget(m_partial);
    m_sync = new BusyButton(QString(), m_devicesArea);
    connect(m_sync, &QPushButton::clicked, this, [this] { m_connection.syncWithAllDevices(); });
    devicesLayout->addWidget(m_sync);
    layout->addWidget(m_devicesArea);
    layout->addStretch(1);

    // The status decides which of the parts are shown at all, so it refreshes the whole panel. The
    // address and the error text below matter to the status card alone.
    connect(&m_tailnet.statusNotifier(), &ValueNotifierBase::changed, this, &SyncPanel::refresh);
    connect(&m_tailnet.ipNotifier(), &ValueNotifierBase::changed, this, &SyncPanel::refreshStatus);
    connect(&m_tailnet.errorNotifier(), &ValueNotifierBase::changed, this,
            &SyncPanel::refreshStatus);
    connect(&m_registry.peerDevicesNotifier(), &ValueNotifierBase::changed, this,
            &SyncPanel::refreshDevices);
    connect(&m_syncService.syncStateNotifier(), &ValueNotifierBase::changed, this,
            &SyncPanel::refreshSyncArea);
    connect(&m_syncService.progressNotifier(), &ValueNotifierBase::changed, this,
            &SyncPanel::refreshSyncArea);
    connect(&m_syncService.lastSyncResultNotifier(), &ValueNotifierBase::changed, this,
            &SyncPanel::refreshSyncArea);
    connect(m_security.notifier(), &SecurityNotifier::credentialStoreFailed, this,
            &SyncPanel::refreshStatus);
    connect(&localeNotifier(), &LocaleNotifier::changed, this, &SyncPanel::refresh);
    m_ageTimer.setInterval(kAgeCheckMs);
    // Time passing changes no published value, so the timer has to ask for the device rows to be
    // rebuilt; otherwise a green icon would stay until the next change of the list, status,
    // language or palette.
    connect(&m_ageTimer, &QTimer::timeout, this, &SyncPanel::refreshDevices);
    m_ageTimer.start();
    // Has to come after the last widget is created, since the refresh methods use the pointers
    // without checking them.
    refresh();
}

void SyncPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still running. m_sync is the last
    // widget pointer it sets, so once that is non-null the others are too. A widget created after
    // it would break this test.
    if (event->type() == QEvent::PaletteChange && m_sync != nullptr) {
        refresh();
    }
}

void SyncPanel::refresh() {
    refreshStatus();
    refreshDevices();
    refreshSyncArea();
}

// Redraws the status card, the notices and the connect and disconnect buttons, and decides whether
// the devices area shows. It reads the current values afresh, so it can be called at any time and
// in any order with the other two refresh methods.
void SyncPanel::refreshStatus() {
    const AppLocalizations &texts = AppLocalizations::current();
    const TailscaleStatus status = m_tailnet.statusNotifier().value();
    const QColor plain = palette().color(QPalette::WindowText);
    m_statusHeader->setText(texts.syncPanelConnectionStatus());
    switch (status) {
        case TailscaleStatus::disconnected:
            m_statusWord->setText(texts.syncPanelDisconnected());
            m_statusIcon->setIcon(LineIcons::Kind::cloudOff, kStatusIconPx, plain);
            break;
        case TailscaleStatus::connecting:
            m_statusWord->setText(texts.syncPanelConnecting());
            m_statusIcon->setIcon(LineIcons::Kind::cloudQueue, kStatusIconPx, plain);
            break;
        case TailscaleStatus::connected:
            m_statusWord->setText(texts.syncPanelConnected());
            m_statusIcon->setIcon(LineIcons::Kind::cloudDone, kStatusIconPx,
                                  palette().color(QPalette::Highlight));
            break;
        case TailscaleStatus::error:
            m_statusWord->setText(texts.syncPanelError());
            m_statusIcon->setIcon(LineIcons::Kind::cloudOff, kStatusIconPx, kErrorRed);
            break;
    }
    m_connectingRing->setVisible(status == TailscaleStatus::connecting);
    m_connectingRing->setBusy(status == TailscaleStatus::connecting);
    // No address and an empty one are treated alike: the line is hidden.
    const QString address = m_tailnet.ipNotifier().value().value_or(QString());
    m_address->setText(texts.syncPanelIpAddress(address));
    m_address->setVisible(!address.isEmpty());
    const QString error = m_tailnet.errorNotifier().value().value_or(QString());
    m_error->setText(texts.syncPanelErrorLine(error));
    // The error line needs both the error status and a text, so a message still held by the
    // notifier does not show once the status has moved on.
    m_error->setVisible(status == TailscaleStatus::error && !error.isEmpty());
    m_noKeyring->setText(texts.syncPanelNoKeyring());
    m_noKeyring->setVisible(m_security.hasCredentialStoreFailed());

    const bool bound = m_tailnet.isBound();
    m_libraryMissing->setText(texts.syncPanelLibraryNotFound());
    m_libraryMissing->setVisible(!bound);
    m_connect->setText(texts.syncPanelConnectWithGoogle());
    m_connect->setIcon(LineIcons::icon(LineIcons::Kind::login, kButtonIconPx,
                                       palette().color(QPalette::ButtonText)));
    // Connecting is offered when disconnected and again after an error. During connecting neither
    // this button nor the disconnect button shows, just the spinner. While isBound() is false both
    // stay hidden and the notice about the library stands in their place.
    m_connect->setVisible(
        bound && (status == TailscaleStatus::disconnected || status == TailscaleStatus::error));
    m_disconnect->setText(texts.syncPanelDisconnect());
    m_disconnect->setIcon(LineIcons::icon(LineIcons::Kind::stop, kButtonIconPx,
                                          palette().color(QPalette::ButtonText)));
    m_disconnect->setVisible(bound && status == TailscaleStatus::connected);
    m_devicesArea->setVisible(bound && status == TailscaleStatus::connected);
}

// Rebuilds the device rows from the registry's published list. It throws away the old rows and
// makes new ones, so no pointer to a row or to a widget in it may be kept across a call.
void SyncPanel::refreshDevices() {
    const AppLocalizations &texts = AppLocalizations::current();
    m_devicesHeader->setText(texts.syncPanelRegisteredDevices());
    m_noDevices->setText(texts.syncPanelNoDevices());
    const QList<PeerDevice> &devices = m_registry.peerDevicesNotifier().value();
    if (devices.isEmpty() && !m_peers.getPeerDevices().isEmpty()) {
        // Published list not filled yet: the refresh brings this back with the stored one.
        m_registry.refreshPeerDevices();
        // Leaves the rows and their visibility as they are, rather than claiming there are no
        // devices while the stored list has some.
        return;
    }
    // takeAt() hands over the layout item but not its widget, which belongs to m_deviceList. Both
    // must be deleted, the widget first because the item is what leads to it; otherwise old rows
    // would stay on screen under the new ones.
    while (QLayoutItem *item = m_deviceRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // A line goes before each row but the first, so three devices make three rows and two
        // lines, and a single device has no line.
        if (i > 0) {
            auto *line = new QFrame(m_deviceList);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setForegroundRole(QPalette::Mid);
            m_deviceRows->addWidget(line);
        }
        m_deviceRows->addWidget(deviceRow(devices[i]));
    }
    m_noDevices->setVisible(devices.isEmpty());
    m_deviceList->setVisible(!devices.isEmpty());
}

// Builds one row: icon, three lines of text and a remove button. The row is a child of
// m_deviceList, and refreshDevices() puts it in the layout and deletes it at the next rebuild.
QWidget *SyncPanel::deviceRow(const PeerDevice &device) {
    const AppLocalizations &texts = AppLocalizations::current();
    const Platform *platform = platformOf(device.deviceName);
    auto *row = new QWidget(m_deviceList);
    row->setObjectName(QStringLiteral("syncDeviceRow"));
    auto *layout = new QHBoxLayout(row);
    auto *icon = new LineIconLabel(row);
    icon->setObjectName(QStringLiteral("syncDeviceIcon"));
    // The shape tells the platform and the colour tells how fresh the last sync is; the two are
    // chosen independently.
    icon->setIcon(platform ? platform->icon : LineIcons::Kind::devices, kDeviceIconPx,
                  syncedRecently(m_clock, device.lastSyncTime)
                      ? kRecentGreen
                      : palette().color(QPalette::WindowText));
    layout->addWidget(icon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // A recognised platform replaces the device name by its translated title, so two Android
    // devices have the same heading and differ by the address below it. The title is a pointer to
    // a member function, called on the current language's texts.
    auto *title = new QLabel(platform ? (texts.*platform->title)() : device.deviceName, row);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *address = new QLabel(device.tailscaleIp, row);
    address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *lastSync = new QLabel(texts.syncPanelLastSync(lastSyncText(device.lastSyncTime)), row);
    lastSync->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(title);
    lines->addWidget(address);
    lines->addWidget(lastSync);
    layout->addLayout(lines, 1);
    auto *remove = new QPushButton(row);
    remove->setObjectName(QStringLiteral("syncRemoveDevice"));
    remove->setFlat(true);
    remove->setIcon(
        LineIcons::icon(LineIcons::Kind::close, 14, palette().color(QPalette::WindowText)));
    remove->setToolTip(texts.syncPanelRemoveDeviceTitle());
    // The id is copied because `device` refers to an entry of the published list, which may have
    // changed by the time the button is clicked.
    const QString id = device.deviceId;
    connect(remove, &QPushButton::clicked, this, [this, id] { confirmRemove(id); });
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

// Redraws the progress label, the bar, the note about failed devices and the sync button from
// three notifiers. The current peer is named once its number is above 0; until then the label has
// the general text.
void SyncPanel::refreshSyncArea() {
    const AppLocalizations &texts = AppLocalizations::current();
    const bool syncing = m_syncService.syncStateNotifier().value() == SyncState::syncing;
    const std::optional<SyncProgress> &progress = m_syncService.progressNotifier().value();
    m_syncingLabel->setText(
        progress && progress->peer > 0
            ? texts.syncPanelSyncingWith(progress->peerName, progress->peer, progress->peers,
                                         progress->sentMemos + progress->receivedMemos,
                                         progress->totalMemos, progress->transferredFiles,
                                         progress->totalFiles)
            : texts.syncPanelSyncing());
    // Both conditions are needed: progress left over after a sync stays hidden, and a sync that
    // has not reported yet shows no empty bar.
    m_syncingLabel->setVisible(syncing && progress);
    m_progress->setVisible(syncing && progress);
    if (progress) {
        const int done = progress->sentMemos + progress->receivedMemos + progress->transferredFiles;
        const int total = progress->totalMemos + progress->totalFiles;
        // Memos and files count alike. With 3 memos sent, 2 received and 1 file out of 10 memos
        // and 2 files, 6 of 12 gives 0.5 and the bar stands at 500. Nothing to transfer counts as
        // done and avoids dividing by zero. The clamp matters because QProgressBar ignores a value
        // outside its range.
        const double fraction = total == 0 ? 1.0 : std::clamp(double(done) / total, 0.0, 1.0);
        m_progress->setValue(qRound(fraction * kProgressSteps));
    }
    m_partial->setText(texts.syncPanelSomeDevicesFailed());
    m_partial->setVisible(m_syncService.lastSyncResultNotifier().value() ==
                          QStringLiteral("partial"));
    m_sync->setText(syncing ? texts.syncPanelSyncing() : texts.syncPanelSyncWithAllDevices());
    m_sync->setIcon(syncing ? QIcon()
                            : LineIcons::icon(LineIcons::Kind::sync, kButtonIconPx,
                                              palette().color(QPalette::ButtonText)));
    // The button turns into the busy sign, and disabling it keeps a second click from asking for
    // another sync.
    m_sync->setBusy(syncing);
    m_sync->setEnabled(!syncing);
}

// Starts the sign-in and connection and returns at once; the outcome is handled in the callback.
void SyncPanel::connectWithGoogle() {
    // One attempt at a time: a second would sign in again and start a second node.
    if (m_connect->isBusy()) {
        return;
    }
    m_connect->setBusy(true);
    m_connect->setEnabled(false);
    whenFinished(
        m_connection.connectWithGoogle(), this,
        [this](QFuture<SyncConnection::ConnectResult> done) {
            // The button is released before the result is looked at, so it becomes usable again on
            // each of the paths below, including the early return.
            m_connect->setBusy(false);
            m_connect->setEnabled(true);
            // A future that was cancelled or failed can finish without a result, and result() must
            // not be called on it.
            if (done.resultCount() == 0) {
                return;
            }
            // Looked up now and not before the sign-in, so a language changed in the meantime is
            // respected.
            const AppLocalizations &texts = AppLocalizations::current();
            const SyncConnection::ConnectResult result = done.result();
            if (std::holds_alternative<SyncConnection::SignInRefused>(result)) {
                tell(texts.syncPanelSignInRequired());
            } else if (const auto *failed = std::get_if<SyncConnection::Failed>(&result)) {
                // The three outcomes exclude each other. A connection that added no devices gives
                // no notice; with 2 new ones the notice gets the number 2.
                tell(texts.syncPanelAuthenticationFailed(failed->error));
            } else if (const auto *connected = std::get_if<SyncConnection::Connected>(&result);
                       connected && connected->newDevices > 0) {
                tell(texts.syncPanelDevicesAutoRegistered(connected->newDevices));
            }
        });
}

// Asks before removing a device. Nothing is removed unless the delete button is clicked;
// cancelling just closes the dialog.
void SyncPanel::confirmRemove(const QString &deviceId) {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *dialog =
        new QMessageBox(QMessageBox::NoIcon, texts.syncPanelRemoveDeviceTitle(),
                        texts.syncPanelRemoveDeviceMessage(), QMessageBox::NoButton, this);
    // open() does not wait for an answer, so the dialog must live on the heap and delete itself
    // when closed. Its parent is the panel and not the row, because the rows may be rebuilt while
    // it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(texts.syncPanelCancel(), QMessageBox::RejectRole);
    QPushButton *remove = dialog->addButton(texts.syncPanelDelete(), QMessageBox::DestructiveRole);
    // The id is captured by value, since the reference passed in is gone when the click comes.
    connect(remove, &QPushButton::clicked, this,
            [this, deviceId] { m_connection.removeDevice(deviceId); });
    dialog->open();
}

void SyncPanel::tell(const QString &text) {
    TransientNotice::show(this, text, kNoticeMs);
}
