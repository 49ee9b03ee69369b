#pragma once

#include <QString>

#include <stdexcept>

// Base of the system's exceptions: a user-readable message kept as QString, so that it
// survives non-ASCII text unchanged.
class TarnoError : public std::runtime_error {
public:
    explicit TarnoError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
