#pragma once

#include "core/media/media_service.h"

#include <QList>
#include <QWidget>

#include <optional>

class PathService;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The space used by the image, video, audio and thumbnail directories. Measured once,
// off the user-interface thread, when first shown; a progress bar stands in until then.
// Deleting the thumbnail cache does not measure again.
class MediaStorageInfo : public QWidget {
    Q_OBJECT

public:
    explicit MediaStorageInfo(const PathService &tree, QWidget *parent = nullptr);

    // The rows shown, as label and size text.
    QList<std::pair<QString, QString>> rows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showRows();

    const PathService &m_tree;
    QVBoxLayout *m_rows;
    QProgressBar *m_progress;
    std::optional<QList<StorageUsage>> m_usage;
    bool m_started = false;
};
