#pragma once

#include <QDialog>
#include <QFuture>
#include <QList>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What the password dialogs share: a title with a lock icon, masked fields, an error
// line under them, "Cancel" and a confirming button that turns busy while the
// security service works. The dialog ends with Accepted when it leaves a usable key
// and Rejected otherwise; Escape and the window's close button count as Cancel.
class PasswordDialogBase : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modal to its window and frees it when it closes; the future
    // holds true when it ends accepted.
    QFuture<bool> openAsync();

    QString errorText() const;
    bool isBusy() const { return m_busy; }

    // Also empties the password fields, whichever way the dialog ends.
    void done(int result) override;

protected:
    PasswordDialogBase(const QString &title, const QString &confirmText, QWidget *parent);

    void addMessage(const QString &text);
    // The warning about a forgotten password; `boxed` draws it in a highlighted box
    // with a warning icon.
    void addWarning(bool boxed);
    // A field that hides its characters with "•"; the first one added takes the focus.
    QLineEdit *addPasswordField(const QString &hint, const QString &objectName);

    void showError(const QString &text);
    // Disables both buttons and shows the ring in the confirming button.
    void setBusy(bool busy);
    // True once the dialog has ended: a result that arrives later is dropped.
    bool isClosed() const { return m_closed; }

    virtual void submit() = 0;

    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_content = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_confirm = nullptr;
    QList<QLineEdit *> m_fields;
    bool m_busy = false;
    bool m_closed = false;
};
