#pragma once

#include <QString>
#include <QWidget>

class DocumentTitleBar;
class DownloadService;
class QPdfDocument;
class QPdfView;

// A PDF attachment: pages in a scrolling view (wheel scrolls, Ctrl+wheel zooms, Page
// Up/Down turn pages), "Download" in the menu. A protected document asks for its
// password until the right one is given; "Cancel" closes the viewer.
class PdfViewerScreen : public QWidget {
    Q_OBJECT

public:
    PdfViewerScreen(const QString &absolutePath, DownloadService &downloads,
                    QWidget *parent = nullptr);

    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void askPassword();

    QString m_path;
    DownloadService &m_downloads;
    QPdfDocument *m_document;
    QPdfView *m_view;
    int m_attempts = 0;
};
