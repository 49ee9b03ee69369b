#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AppSettings;
class QLineEdit;
class QToolButton;

// Where the user picks how downloaded attachments are named: date-based, the original
// name, or a custom prefix with the date. Every choice and every non-blank prefix is
// stored at once, then `changed` runs (the settings screen rebuilds its summary).
class NamingRuleSheet : public QWidget {
    Q_OBJECT

public:
    NamingRuleSheet(AppSettings &settings, const QString &rule, std::function<void()> changed,
                    QWidget *parent = nullptr);

    QString selectedRule() const { return m_rule; }
    void select(const QString &rule);
    QLineEdit *prefixField() const { return m_prefix; }
    // The example line under "Custom prefix".
    QString customExample() const;

    // The settings screen's one-line summary of a stored rule.
    static QString summary(const QString &rule, const QString &prefix);

private:
    void refresh();

    AppSettings &m_settings;
    QString m_rule;
    std::function<void()> m_changed;
    QList<QToolButton *> m_options;
    QLineEdit *m_prefix;
};
