#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QLibrary;

// The binding to libtailscale_bridge, loaded at run time. The function pointers are
// plain data so every worker thread can bind the library again (the loader shares one
// copy of the code) and tests can wrap a single call. Handles are 64-bit integers valid
// in every thread.
class TailscaleFFI {
public:
    // The C calls of the bridge, by their C names without the "Tailscale_" prefix.
    struct Calls {
        int64_t (*newNode)() = nullptr;
        int32_t (*setDir)(int64_t node, const char *value) = nullptr;
        int32_t (*setHostname)(int64_t node, const char *value) = nullptr;
        int32_t (*setControlUrl)(int64_t node, const char *value) = nullptr;
        int32_t (*setAuthKey)(int64_t node, const char *value) = nullptr;
        int32_t (*up)(int64_t node) = nullptr;
        int32_t (*close)(int64_t node) = nullptr;
        int32_t (*getIps)(int64_t node, uint8_t *buf, int32_t cap) = nullptr;
        int32_t (*errMsg)(int64_t node, uint8_t *buf, int32_t cap) = nullptr;
        int64_t (*listen)(int64_t node, const char *network, const char *address) = nullptr;
        int64_t (*dial)(int64_t node, const char *network, const char *address) = nullptr;
        int64_t (*accept)(int64_t listener, int64_t node) = nullptr;
        int32_t (*read)(int64_t conn, uint8_t *buf, int32_t len, int64_t node) = nullptr;
        int32_t (*write)(int64_t conn, const uint8_t *buf, int32_t len, int64_t node) = nullptr;
        int32_t (*closeConn)(int64_t conn) = nullptr;
        int32_t (*closeListener)(int64_t listener) = nullptr;
    };

    // Where the library is looked for, in order: TARNO_BRIDGE_PATH when set, the parent
    // of the executable's directory + "/Frameworks/", the current directory +
    // "/native/tailscale/"; the file name carries the platform's library suffix.
    static QStringList candidatePaths();
    // Binds the first candidate that exists (else the first candidate, which then fails
    // to load); nullptr with `error` set when loading or resolving fails.
    static std::shared_ptr<const TailscaleFFI> load(QString *error);
    static std::shared_ptr<const TailscaleFFI> loadFrom(const QString &path, QString *error);

    // A binding over the given calls (tests).
    explicit TailscaleFFI(const Calls &calls) : calls(calls) {}

    Calls calls;

    // Texts are passed as NUL-terminated UTF-8 copies that live for the call.
    void setDir(int64_t node, const QString &value) const;
    void setHostname(int64_t node, const QString &value) const;
    void setControlUrl(int64_t node, const QString &value) const;
    void setAuthKey(int64_t node, const QString &value) const;
    QString ips(int64_t node) const;           // "" when none
    QString errorMessage(int64_t node) const;  // "" when none
    int64_t listenTcp(int64_t node, const QString &address) const;
    int64_t dialTcp(int64_t node, const QString &address) const;

private:
    std::shared_ptr<QLibrary> m_library;  // keeps the code mapped while the calls live
};
