#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// A 256-bit key that wipes its bytes whenever a copy of it ends. Kept out of
// QByteArray on purpose: implicit sharing would leave copies nobody wipes.
class SecretKey {
public:
    static constexpr int kSize = 32;

    SecretKey() = default;
    SecretKey(const SecretKey &other) = default;
    SecretKey &operator=(const SecretKey &other) = default;
    ~SecretKey();

    // None unless `bytes` holds exactly kSize bytes.
    static std::optional<SecretKey> fromBytes(const QByteArray &bytes);

    std::uint8_t *data() { return m_bytes.data(); }
    const std::uint8_t *data() const { return m_bytes.data(); }

    // Base64 of the key, for the credential store. The caller wipes the returned text
    // where it can (the store plug-in takes its own copy).
    QByteArray toBase64() const;

private:
    std::array<std::uint8_t, kSize> m_bytes{};
};
