#pragma once

#include "core/settings/bug_report_service.h"

#include <QByteArray>
#include <QDialog>

#include <optional>

class BusyButton;
class FileDialogs;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Report a Bug": the issue type, what went wrong, how to reproduce it and an optional
// screenshot, sent to the maker's server. A description of only spaces is refused. A
// failure to send keeps the dialog open with everything typed, for another try; an
// answer closes it and tells, over the window, whether the server took the report.
class BugReportDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kContentWidth = 400;

    BugReportDialog(FileDialogs &fileDialogs, QWidget *parent = nullptr);

    QComboBox *typeBox() const { return m_type; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *stepsField() const { return m_steps; }
    QPushButton *screenshotButton() const { return m_screenshotButton; }
    BusyButton *submitButton() const { return m_submit; }
    QString errorText() const;
    bool isSending() const { return m_sending; }
    bool hasScreenshot() const { return m_screenshot.has_value(); }

Q_SIGNALS:
    // The server answered; the dialog has closed and told the user.
    void answered(int status);

private:
    void attachScreenshot();
    void submit();
    void setSending(bool sending);
    void showScreenshotState();

    FileDialogs &m_fileDialogs;
    BugReportService m_reports;

    QComboBox *m_type;
    QPlainTextEdit *m_description;
    QPlainTextEdit *m_steps;
    QPushButton *m_screenshotButton;
    QLabel *m_error;
    QPushButton *m_cancel;
    BusyButton *m_submit;
    std::optional<QByteArray> m_screenshot;
    bool m_sending = false;
};
