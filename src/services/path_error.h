#pragma once

#include <QString>

#include <stdexcept>

// A path that resolves outside the application's base directory.
class PathError : public std::runtime_error {
public:
    explicit PathError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
