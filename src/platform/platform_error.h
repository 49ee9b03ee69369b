#pragma once

#include <QString>

#include <stdexcept>

// A platform call that failed or whose plug-in is not registered.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
