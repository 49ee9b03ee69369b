#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The language the user chose; none follows the system language.
class LocaleNotifier : public QObject {
    Q_OBJECT

public:
    const std::optional<QString> &value() const { return m_value; }
    void setValue(const std::optional<QString> &value);

    // "ko" when the system's preferred language is Korean, "en" otherwise.
    static QString systemLanguage();
    static QString languageFor(const QStringList &preferredLanguages);
    // The chosen language, else the system's.
    QString effectiveLanguage() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_value;
};

LocaleNotifier &localeNotifier();
