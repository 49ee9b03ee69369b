/*
 * Reads a text file in the background and swaps a busy indicator for the result. The constructor
 * starts the read; its outcome goes to show() or, on an exception, to showError(). Both put a new
 * widget in m_body, bring it to the front of m_stack, clear m_loading and emit loaded().
 */
#include "ui/media/text_viewer_screen.h"

#include "core/common/tarno_error.h"
#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/media/media_service.h"
#include "core/media/text_file_reader.h"
#include "ui/media/document_title_bar.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

TextViewerScreen::TextViewerScreen(const QString &absolutePath, TextFileReader &reader,
                                   QWidget *parent)
    : QWidget(parent), m_path(absolutePath) {
    setObjectName(QStringLiteral("textViewer"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new DocumentTitleBar(absolutePath, {}, this);
    connect(bar, &DocumentTitleBar::closeClicked, this, &TextViewerScreen::closeRequested);
    column->addWidget(bar);
    m_stack = new QStackedLayout;
    auto *busy = new QProgressBar(this);
    // An empty range from 0 to 0 makes the bar run without showing a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    auto *busyHolder = new QWidget(this);
    auto *centre = new QVBoxLayout(busyHolder);
    centre->addWidget(busy, 0, Qt::AlignCenter);
    m_stack->addWidget(busyHolder);
    column->addLayout(m_stack, 1);
    whenFinished(reader.read(absolutePath), this, [this](QFuture<QString> f) {
        try {
            // result() rethrows an exception stored by the read, so failures surface here and not
            // at the call to read().
            show(f.result());
        } catch (const TarnoError &e) {
            showError(e.message());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    });
}

void TextViewerScreen::show(const QString &text) {
    // The extension is compared with its leading dot and in lower case.
    if (MediaService::getFileExtension(m_path) == u".md") {
        auto *browser = new QTextBrowser(this);
        browser->setOpenExternalLinks(false);
        browser->setMarkdown(text);
        m_body = browser;
    } else {
        auto *plain = new QPlainTextEdit(this);
        plain->setReadOnly(true);
        // setReadOnly() sets interaction flags of its own, so keyboard selection has to be added
        // after it.
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // This comes to 10.5 points.
        mono.setPointSizeF(14 * 0.75);
        plain->setFont(mono);
        plain->setPlainText(text);
        m_body = plain;
    }
    m_body->setObjectName(QStringLiteral("textBody"));
    m_body->setContentsMargins(16, 16, 16, 16);
    m_stack->addWidget(m_body);
    m_stack->setCurrentWidget(m_body);
    // The state is complete before the signal, so a receiver of loaded() already sees isLoading()
    // as false and body() set.
    m_loading = false;
    Q_EMIT loaded();
}

// The error label also becomes m_body and also ends with loaded(); that signal therefore means the
// read is over, not that it succeeded. Receivers can tell by the object name, "textError" or
// "textBody".
void TextViewerScreen::showError(const QString &error) {
    auto *label = new QLabel(AppLocalizations::current().mediaCannotOpenFile(error), this);
    label->setObjectName(QStringLiteral("textError"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
    label->setPalette(red);
    m_body = label;
    m_stack->addWidget(label);
    m_stack->setCurrentWidget(label);
    m_loading = false;
    Q_EMIT loaded();
}

void TextViewerScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
