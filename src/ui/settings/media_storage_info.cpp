/*
 * Measures the storage used by each kind of media when the widget is first shown, and lists the
 * sizes. A thin progress bar stands in until the result arrives in m_usage. showRows() then builds
 * the lines from rows(), and does so again after a language change without measuring anew.
 */
#include "ui/settings/media_storage_info.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcStorageInfo, "tarno.settings.storage")

QString labelOf(StorageUsage::Kind kind) {
    const AppLocalizations &texts = AppLocalizations::current();
    switch (kind) {
        case StorageUsage::Kind::image:
            return texts.mediaImage();
        case StorageUsage::Kind::video:
            return texts.mediaVideo();
        case StorageUsage::Kind::audio:
            return texts.mediaAudio();
        case StorageUsage::Kind::thumbnail:
            return texts.mediaThumbnail();
    }
    return {};
}

}  // namespace

MediaStorageInfo::MediaStorageInfo(const PathService &tree, QWidget *parent)
    : QWidget(parent), m_tree(tree), m_rows(new QVBoxLayout), m_progress(new QProgressBar(this)) {
    setObjectName(QStringLiteral("mediaStorageInfo"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    // An empty range turns the bar into a busy indicator, as the progress is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    // The selector names this widget, so the border does not spread to the labels and dividers
    // inside.
    setStyleSheet(QStringLiteral("#mediaStorageInfo { border: 1px solid %1; border-radius: 10px; }")
                      .arg(palette().color(QPalette::Mid).name()));
    // A QWidget subclass does not paint a style sheet's border or background without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
}

// Empty until the measurement has ended. Labels are looked up on each call, so they come in the
// current language.
QList<std::pair<QString, QString>> MediaStorageInfo::rows() const {
    QList<std::pair<QString, QString>> out;
    if (m_usage) {
        for (const StorageUsage &usage : *m_usage) {
            out.append({labelOf(usage.kind), MediaService::formatFileSize(usage.bytes)});
        }
    }
    return out;
}

void MediaStorageInfo::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance when its section is opened again; only the
    // first time starts a measurement.
    if (m_started) {
        return;
    }
    m_started = true;
    whenFinished(
        MediaService::measureStorage(m_tree), this, [this](QFuture<QList<StorageUsage>> done) {
            try {
                m_usage = done.result();
            } catch (const std::exception &e) {
                // Sizes are a courtesy: a directory that cannot be read shows as empty.
                qCWarning(lcStorageInfo).noquote() << "[MediaService] measureStorage:" << e.what();
                // Only the kinds are given, which keeps all four rows in place with the default
                // size.
                m_usage = QList<StorageUsage>{{StorageUsage::Kind::image},
                                              {StorageUsage::Kind::video},
                                              {StorageUsage::Kind::audio},
                                              {StorageUsage::Kind::thumbnail}};
            }
            m_progress->hide();
            showRows();
        });
}

void MediaStorageInfo::showRows() {
    // Deleting a layout does not delete the widgets in it, so each cell's widget is deleted by
    // hand before its row. For a row, `item` is the layout itself and widget() is null, which
    // delete accepts; for a divider, widget() is the line.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *cell = row->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        }
        delete item->widget();
        delete item;
    }
    const auto shown = rows();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Dividers go between rows only: four rows get three.
        if (i > 0) {
            auto *divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setForegroundRole(QPalette::Mid);
            m_rows->addWidget(divider);
        }
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(shown.at(i).first, this), 1);
        auto *size = new QLabel(shown.at(i).second, this);
        size->setObjectName(QStringLiteral("storageSize"));
        row->addWidget(size);
        m_rows->addLayout(row);
    }
}

void MediaStorageInfo::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Before the sizes arrive there is nothing to translate; the first showRows() picks up the new
    // language by itself.
    if (event->type() == QEvent::LanguageChange && m_usage) {
        showRows();
    }
}
