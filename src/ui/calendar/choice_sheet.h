#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

class QListWidget;

// A list of choices rising from the bottom of the window under a bold heading; the
// current one carries a check mark, and a tap on a row chooses it and closes the sheet.
class ChoiceSheet : public QDialog {
    Q_OBJECT

public:
    using Choice = std::pair<QVariant, QString>;  // value, label

    ChoiceSheet(const QString &heading, const QList<Choice> &choices, const QVariant &current,
                QWidget *parent = nullptr);

    // Shows the sheet modally; none when it was dismissed.
    static std::optional<QVariant> choose(QWidget *parent, const QString &heading,
                                          const QList<Choice> &choices, const QVariant &current,
                                          double heightShare = 0);

    std::optional<QVariant> chosen() const { return m_chosen; }
    QListWidget *list() const { return m_list; }

private:
    QList<Choice> m_choices;
    QListWidget *m_list;
    std::optional<QVariant> m_chosen;
};
