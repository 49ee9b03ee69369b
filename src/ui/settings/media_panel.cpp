/*
 * Shows the naming rule, the storage directories and the cache controls, and runs the two actions
 * that start here. build() recreates the tiles and cards, while the storage widget is made once
 * and added again each time. A changed naming rule leads back to rebuild() so that the tile's
 * summary follows it. Deleting thumbnails goes through a confirmation, then an asynchronous job,
 * then a notice.
 */
#include "ui/settings/media_panel.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/path_service.h"
#include "core/settings/app_cache_service.h"
#include "core/settings/app_settings.h"
#include "ui/common/transient_notice.h"
#include "ui/media/naming_rule_sheet.h"
#include "ui/settings/confirmation_dialog.h"
#include "ui/settings/media_storage_info.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

MediaPanel::MediaPanel(AppSettings &settings, const PathService &tree, QWidget *parent)
    : SettingsPanel(parent),
      m_settings(settings),
      m_tree(tree),
      m_storage(new MediaStorageInfo(tree)) {
    setObjectName(QStringLiteral("mediaPanel"));
    // build() adds this same widget on every run, so it must survive rebuilds and be registered
    // before the first one. Its measured sizes stay with it.
    keep(m_storage);
    rebuild();
}

void MediaPanel::build() {
    const AppLocalizations &texts = AppLocalizations::current();
    addHeader(texts.namingRuleTitle());
    addTile(QStringLiteral("namingRuleTile"), LineIcons::Kind::download, texts.namingRuleTitle(),
            NamingRuleSheet::summary(m_settings.getDownloadNamingRule(),
                                     m_settings.getDownloadCustomPrefix()),
            [this] { openNamingRuleSheet(); });

    addHeader(texts.settingsStoragePath());
    QVBoxLayout *paths = addCard(QStringLiteral("storagePathCard"));
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const std::array<std::pair<QString, QString>, 4> directories = {{
        {texts.mediaImage(), PathService::kImagesDir},
        {texts.mediaVideo(), PathService::kVideosDir},
        {texts.mediaAudio(), PathService::kAudiosDir},
        {texts.mediaThumbnail(), PathService::kThumbnailsDir},
    }};
    for (const auto &[label, directory] : directories) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label), 1);
        // The slash is added for display only, to mark the name as a directory.
        auto *path = new QLabel(directory + u'/');
        path->setFont(mono);
        row->addWidget(path);
        paths->addLayout(row);
    }

    addHeader(texts.settingsCacheManagement());
    addWidget(m_storage);
    auto *deleteButton = new QPushButton(texts.settingsDeleteThumbnailCache());
    deleteButton->setObjectName(QStringLiteral("deleteThumbnailCacheButton"));
    connect(deleteButton, &QPushButton::clicked, this, &MediaPanel::deleteThumbnailCache);
    addWidget(deleteButton, Qt::AlignLeft);
}

// The dialog frees itself on closing, and open() returns at once, so nothing after it may count on
// a choice having been made.
void MediaPanel::openNamingRuleSheet() {
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("namingRuleDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppLocalizations::current().namingRuleTitle());
    auto *column = new QVBoxLayout(dialog);
    // The callback passes rebuild() to later() instead of calling it directly, so the panel is not
    // rebuilt in the middle of the sheet's own call.
    column->addWidget(new NamingRuleSheet(
        m_settings, m_settings.getDownloadNamingRule(), [this] { later([this] { rebuild(); }); },
        dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(AppLocalizations::current().settingsClose(),
                                            QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    dialog->open();
}

void MediaPanel::deleteThumbnailCache() {
    const AppLocalizations &texts = AppLocalizations::current();
    auto *dialog = new ConfirmationDialog(texts.settingsDeleteThumbnailTitle(),
                                          texts.settingsDeleteThumbnailMessage(),
                                          texts.settingsDelete(), this);
    // The callback captures the panel and not the dialog, which frees itself on closing while the
    // deletion may still be running. The panel is also the context of whenFinished() and the place
    // where the notice appears.
    dialog->ask([this] {
        whenFinished(AppCacheService::deleteThumbnailCache(m_tree), this,
                     [this](QFuture<void> done) {
                         const AppLocalizations &t = AppLocalizations::current();
                         try {
                             // The future has already finished, so this does not block; it is here
                             // to rethrow an exception from the job, which a future without a
                             // result offers no other value to reveal.
                             done.waitForFinished();
                             TransientNotice::show(this, t.settingsThumbnailDeleted());
                         } catch (...) {
                             TransientNotice::show(this, t.settingsCacheDeleteFailed());
                         }
                     });
    });
}
