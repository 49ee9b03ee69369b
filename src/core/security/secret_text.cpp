#include "core/security/secret_text.h"

#include <openssl/crypto.h>

namespace {

QString deepCopy(const QString &text) {
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

}  // namespace

SecretText::SecretText(const QString &text) : m_text(deepCopy(text)) {}

SecretText::SecretText(const SecretText &other) : m_text(deepCopy(other.m_text)) {}

SecretText &SecretText::operator=(const SecretText &other) {
    if (this != &other) {
        wipe(m_text);
        m_text = deepCopy(other.m_text);
    }
    return *this;
}

SecretText::~SecretText() {
    wipe(m_text);
}

void SecretText::wipe(QString &text) {
    if (text.isDetached()) {
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}

void SecretText::wipe(QByteArray &bytes) {
    if (bytes.isDetached()) {
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    bytes = QByteArray();
}

void SecretText::overwrite(const QString &text) {
    // Static data (a literal) has no heap buffer and is never a secret read at run time.
    if (text.data_ptr().isMutable()) {
        OPENSSL_cleanse(const_cast<QChar *>(text.constData()),
                        static_cast<size_t>(text.size()) * sizeof(QChar));
    }
}

void SecretText::overwrite(const QByteArray &bytes) {
    // data_ptr() has no const form here; reading it neither detaches nor writes.
    if (const_cast<QByteArray &>(bytes).data_ptr().isMutable()) {
        OPENSSL_cleanse(const_cast<char *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
}
