#pragma once

#include <QString>

#include <stdexcept>

// A segment that cannot be opened: a malformed segment, or one sealed under another
// key or altered (the cipher's authentication failure).
class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
