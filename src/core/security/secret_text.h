#pragma once

#include <QByteArray>
#include <QString>

// A password or key text held apart from every other string: copies are deep and each
// overwrites its characters when it ends. QString alone shares its buffer between
// copies and frees it without clearing, so a secret copied around stays in memory.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(const QString &text);
    SecretText(const SecretText &other);
    SecretText &operator=(const SecretText &other);
    ~SecretText();

    // Valid while this object lives; do not keep copies of it.
    const QString &text() const { return m_text; }

    // Overwrites the characters of `text` and empties it when it is the only holder
    // of its buffer; a buffer shared with others is only let go.
    static void wipe(QString &text);
    static void wipe(QByteArray &bytes);
    // Overwrites the characters of `text` in place, in every copy that shares them.
    // Only for a buffer whose every holder is done with it, such as the result of a
    // credential-store read.
    static void overwrite(const QString &text);
    static void overwrite(const QByteArray &bytes);

private:
    QString m_text;
};
