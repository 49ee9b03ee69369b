/*
 * Shows a PDF in a multi-page view that starts fitted to the window's width. Once the event loop
 * runs, open() loads the file and either hands the document to the view or, if a password is
 * needed, goes to askPassword(). That sets the typed password and calls open() again, so the two
 * alternate until the file loads, another error occurs or the user gives up. An event filter on
 * the view adds zooming and page keys.
 */
#include "ui/media/pdf_viewer_screen.h"

#include "ui/media/document_title_bar.h"
#include "ui/media/download_flow.h"
#include "ui/media/pdf_password_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

PdfViewerScreen::PdfViewerScreen(const QString &absolutePath, DownloadService &downloads,
                                 QWidget *parent)
    : QWidget(parent),
      m_path(absolutePath),
      m_downloads(downloads),
      m_document(new QPdfDocument(this)),
      m_view(new QPdfView(this)) {
    setObjectName(QStringLiteral("pdfViewer"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new DocumentTitleBar(absolutePath, [this] {
        DownloadFlow::start(this, m_downloads, QStringLiteral("doc"), m_path);
    });
    bar->setParent(this);
    connect(bar, &DocumentTitleBar::closeClicked, this, &PdfViewerScreen::closeRequested);
    column->addWidget(bar);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // Wheel events arrive at the viewport and key presses at the view itself, so both are
    // filtered.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
    // The password dialog waits until the viewer is on screen.
    QTimer::singleShot(0, this, &PdfViewerScreen::open);
}

// Runs again after each password; a wrong one gives the same error and so a new dialog.
void PdfViewerScreen::open() {
    m_document->load(m_path);
    if (m_document->error() == QPdfDocument::Error::IncorrectPassword) {
        askPassword();
        return;
    }
    // Other errors are only logged, and the view gets the document all the same.
    if (m_document->error() != QPdfDocument::Error::None) {
        qWarning("[MediaService] opening the PDF %s failed: %d", qPrintable(m_path),
                 int(m_document->error()));
    }
    m_view->setDocument(m_document);
}

void PdfViewerScreen::askPassword() {
    auto *dialog = new PdfPasswordDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PdfViewerScreen> self(this);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        const QString password = result == QDialog::Accepted ? dialog->field()->text() : QString();
        // Cancel and an empty password both end here. The signal is put off to the next event loop
        // turn, so that a receiver may delete this viewer, the dialog's parent, after the dialog's
        // own handler has returned.
        if (password.isEmpty()) {
            m_view->hide();
            QTimer::singleShot(0, this, &PdfViewerScreen::closeRequested);
            return;
        }
        ++m_attempts;
        m_document->setPassword(password);
        open();
    });
    dialog->open();
}

bool PdfViewerScreen::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            m_view->setZoomMode(QPdfView::ZoomMode::Custom);
            // One wheel notch is 120 units, so a notch up multiplies the zoom by 1.1 and a notch
            // down divides it by 1.1. The result stays between 0.25 and 8.
            const qreal factor = std::pow(1.1, wheel->angleDelta().y() / 120.0);
            m_view->setZoomFactor(std::clamp(m_view->zoomFactor() * factor, 0.25, 8.0));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
            QPdfPageNavigator *navigator = m_view->pageNavigator();
            const int page = navigator->currentPage() + (key->key() == Qt::Key_PageDown ? 1 : -1);
            // Page Up on page 0 gives -1 and does not jump, but the key is still consumed.
            if (page >= 0 && page < m_document->pageCount()) {
                navigator->jump(page, {}, navigator->currentZoom());
            }
            return true;
        }
    }
    return false;
}

void PdfViewerScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
