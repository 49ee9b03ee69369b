#pragma once

#include <QStringList>
#include <QWidget>

class DownloadService;
class FlickToDismiss;
class QLabel;
class ZoomableImageView;

// A memo's images one at a time on black: paging with the arrow keys, zoom and
// pan, "n / m" when there are several, "Download" in the menu, and a flick up (or
// Escape) to close. Full-window or in the side panel.
class ImageViewerScreen : public QWidget {
    Q_OBJECT

public:
    ImageViewerScreen(QStringList absolutePaths, int initialIndex, DownloadService &downloads,
                      QWidget *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    ZoomableImageView *imageView() const { return m_view; }
    FlickToDismiss *flick() const { return m_flick; }
    // The counter's text; empty with one image.
    QString counterText() const;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeContent();
    void loadCurrent();

    QStringList m_paths;
    int m_currentIndex;
    DownloadService &m_downloads;
    QWidget *m_content;
    ZoomableImageView *m_view;
    QLabel *m_counter;
    FlickToDismiss *m_flick;
};
