/*
 * Collects a bug report in a modal form and sends it, one send at a time. submit() checks the
 * description, locks the buttons through setSending() and hands a filled Report to the service.
 * The continuation then either unlocks the form with an error line, or closes it and emits
 * answered(). Picking a screenshot is asynchronous too: its bytes wait in m_screenshot until
 * submit() copies them into the report.
 */
#include "ui/settings/bug_report_dialog.h"

#include "core/common/when_finished.h"
#include "core/l10n/app_localizations.h"
#include "core/settings/bug_report_service.h"
#include "ui/common/busy_button.h"
#include "ui/common/line_icon_label.h"
#include "ui/common/line_icons.h"
#include "ui/common/transient_notice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kTitleIconSize = 22;
constexpr int kButtonIconSize = 18;
constexpr int kDescriptionLines = 4;
constexpr int kStepsLines = 3;

// Sizes the field from its font: the line spacing times `lines`, plus the frame and 6 pixels of
// room at top and bottom. With 4 lines, a spacing of 17 and a frame of 1 that is 4 * 17 + 2 * (1 +
// 6) = 82. Tab moves on to the next control instead of entering a tab character. The field has no
// parent until the caller puts it into a layout.
QPlainTextEdit *textField(const QString &hint, int lines, const QString &objectName) {
    auto *field = new QPlainTextEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    const int lineHeight = field->fontMetrics().lineSpacing();
    field->setFixedHeight(lines * lineHeight + 2 * (field->frameWidth() + 6));
    return field;
}

}  // namespace

// m_description, m_steps and m_submit get their widgets only in the body, so setSending() and
// submit() must not run before it ends. Widgets created without a parent get one when their layout
// is installed on `content`.
BugReportDialog::BugReportDialog(FileDialogs &fileDialogs, QWidget *parent)
    : QDialog(parent),
      m_fileDialogs(fileDialogs),
      m_type(new QComboBox),
      m_screenshotButton(new QPushButton),
      m_error(new QLabel),
      m_cancel(new QPushButton(this)),
      m_submit(nullptr) {
    const AppLocalizations &texts = AppLocalizations::current();
    setObjectName(QStringLiteral("bugReportDialog"));
    setWindowTitle(texts.settingsReportBug());
    setModal(true);
    auto *outer = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new LineIconLabel(LineIcons::Kind::bug, kTitleIconSize,
                                   palette().color(QPalette::WindowText), this);
    auto *title = new QLabel(texts.settingsReportBug(), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    auto *content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(texts.bugIssueType()));
    m_type->setObjectName(QStringLiteral("typeBox"));
    const QStringList labels = {texts.bugTypeCrash(), texts.bugTypeUi(), texts.bugTypeSync(),
                                texts.bugTypeOther()};
    // Each label carries the service's report type at the same index as its item data, and
    // submit() sends that data, not the translated text. The two lists must keep the same order,
    // and kReportTypes needs at least as many entries as `labels`.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        m_type->addItem(labels.at(i), BugReportService::kReportTypes.at(i));
    }
    // Preselects the last type: with four labels, index 3, "other".
    m_type->setCurrentIndex(static_cast<int>(labels.size() - 1));
    column->addWidget(m_type);
    m_description = textField(texts.bugDescriptionHint(), kDescriptionLines,
                              QStringLiteral("descriptionField"));
    column->addWidget(m_description);
    m_steps = textField(texts.bugStepsHint(), kStepsLines, QStringLiteral("stepsField"));
    column->addWidget(m_steps);
    m_screenshotButton->setObjectName(QStringLiteral("screenshotButton"));
    connect(m_screenshotButton, &QPushButton::clicked, this, &BugReportDialog::attachScreenshot);
    column->addWidget(m_screenshotButton, 0, Qt::AlignLeft);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();
    column->addWidget(m_error);
    showScreenshotState();

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The content has a fixed width and there is no horizontal scroll bar, so room for the
    // vertical one is added; otherwise it would cover the right edge of the fields.
    scroll->setMinimumWidth(kContentWidth + scroll->verticalScrollBar()->sizeHint().width());
    // Measured while the error label is hidden and takes no space; once it shows, the content is
    // taller and may scroll.
    scroll->setMinimumHeight(content->sizeHint().height());
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setText(texts.settingsCancel());
    m_submit = new BusyButton(texts.bugSubmit(), this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    for (QPushButton *button : {m_cancel, static_cast<QPushButton *>(m_submit)}) {
        // Keeps Enter pressed elsewhere in the dialog from triggering Cancel or Submit.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &BugReportDialog::submit);
}

// isHidden() looks at the label's own state, so the text is also returned while the dialog itself
// is not on screen; isVisible() would be false then.
QString BugReportDialog::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void BugReportDialog::showScreenshotState() {
    const AppLocalizations &texts = AppLocalizations::current();
    const QColor ink = palette().color(QPalette::ButtonText);
    m_screenshotButton->setText(m_screenshot ? texts.bugScreenshotAttached()
                                             : texts.bugAttachScreenshot());
    m_screenshotButton->setIcon(LineIcons::icon(
        m_screenshot ? LineIcons::Kind::check : LineIcons::Kind::image, kButtonIconSize, ink));
}

void BugReportDialog::attachScreenshot() {
    // The pick ends later, and the dialog may be gone by then; the pointer turns null in that
    // case.
    const QPointer<BugReportDialog> self(this);
    whenFinished(BugReportService::pickScreenshot(m_fileDialogs), this,
                 [self](QFuture<std::optional<QByteArray>> done) {
                     if (!self) {
                         return;
                     }
                     // A pick that yields nothing leaves an earlier screenshot attached.
                     if (const std::optional<QByteArray> bytes = done.result()) {
                         self->m_screenshot = bytes;
                         self->showScreenshotState();
                     }
                 });
}

// The text fields and the type box stay editable during a send; edits made then do not reach the
// report, which submit() has already filled.
void BugReportDialog::setSending(bool sending) {
    m_sending = sending;
    m_cancel->setEnabled(!sending);
    m_submit->setEnabled(!sending);
    m_submit->setBusy(sending);
    m_screenshotButton->setEnabled(!sending);
}

void BugReportDialog::submit() {
    if (m_sending) {
        return;
    }
    const AppLocalizations &texts = AppLocalizations::current();
    // Trimming serves the check alone: " a " passes and is sent with its spaces.
    if (m_description->toPlainText().trimmed().isEmpty()) {
        m_error->setText(texts.bugDescribeIssue());
        m_error->show();
        return;
    }
    setSending(true);
    m_error->hide();
    BugReportService::Report report;
    report.reportType = m_type->currentData().toString();
    report.description = m_description->toPlainText();
    report.steps = m_steps->toPlainText();
    report.screenshot = m_screenshot;
    // The notice has to outlast this dialog, so it belongs to the parent's top-level window. Null
    // without a parent, or once that window is destroyed; no notice is shown then.
    const QPointer<QWidget> window(parentWidget() ? parentWidget()->window() : nullptr);
    whenFinished(m_reports.send(report), this, [this, window](QFuture<int> done) {
        const AppLocalizations &t = AppLocalizations::current();
        int status = 0;
        try {
            // Rethrows whatever the send failed with, so reaching the code after the try block
            // means the server gave a status.
            status = done.result();
        } catch (...) {
            setSending(false);
            m_error->setText(t.bugSendFailed());
            m_error->show();
            return;
        }
        // A dialog closed during the send, by Escape for example, gives neither a notice nor the
        // signal.
        if (!isVisible()) {
            return;
        }
        setSending(false);
        // Closing comes first so that the notice is not hidden behind a modal dialog. Even with
        // WA_DeleteOnClose the deletion is deferred to the event loop, so emitting the signal
        // below still works.
        accept();
        if (window) {
            // Any status closes the form, but only 200 counts as accepted: a 503 shows the failure
            // text and still emits answered(503).
            TransientNotice::show(window, status == 200 ? t.bugSent() : t.bugSendFailed());
        }
        Q_EMIT answered(status);
    });
}
