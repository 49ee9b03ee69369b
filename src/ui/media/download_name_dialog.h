#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

// Confirms the name an attachment is saved under: the suggestion, all selected, and
// the extension beside it (shown, not editable).
class DownloadNameDialog : public QDialog {
    Q_OBJECT

public:
    DownloadNameDialog(const QString &suggestion, const QString &extension,
                       QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // The trimmed name once saved.
    std::optional<QString> name() const { return m_name; }

private:
    void save();

    QLineEdit *m_field;
    std::optional<QString> m_name;
};

// Shows the dialog over `parent` and calls `done` with the trimmed name, or none when it
// was cancelled or dismissed.
void showDownloadNameDialog(QWidget *parent, const QString &suggestion, const QString &extension,
                            std::function<void(std::optional<QString>)> done);
