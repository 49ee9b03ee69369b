#pragma once

#include <QString>

#include <stdexcept>

// Every failure of the box store. The message texts are part of the store's contract.
class BoxError : public std::runtime_error {
public:
    explicit BoxError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
