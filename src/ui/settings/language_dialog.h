#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class AppSettings;
class QListWidget;

// "Select Language": the system's language, Korean or English, the current choice
// checked. Choosing a row switches the whole application at once, stores the choice
// ("System default" removes it) and closes the dialog.
class LanguageDialog : public QDialog {
    Q_OBJECT

public:
    explicit LanguageDialog(AppSettings &settings, QWidget *parent = nullptr);

    // Rows, top to bottom: none (system default), "ko", "en".
    static inline const std::array<std::optional<QString>, 3> kChoices = {
        std::nullopt, QStringLiteral("ko"), QStringLiteral("en")};

    // The row's text of a stored choice: "System default", "한국어" or "English".
    static QString labelFor(const std::optional<QString> &locale);
    void choose(int row);
    QListWidget *list() const { return m_list; }

private:
    AppSettings &m_settings;
    QListWidget *m_list;
};
