/*
 * Loads the bridge library at run time and turns its C calls into Qt-friendly ones. load() walks
 * the candidate paths and hands one to loadFrom(), which opens the library, fills a Calls table
 * symbol by symbol and wraps it in a shared, constant binding. After that the methods only
 * convert: QString to UTF-8 on the way in, byte buffers to QString on the way out. A binding
 * exists only with its whole table resolved, so the methods call through the pointers without
 * checking them.
 */
#include "core/tailnet/tailscale_ffi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

#if defined(Q_OS_MACOS)
const QString kLibraryFile = QStringLiteral("libtailscale_bridge.dylib");
#else
const QString kLibraryFile = QStringLiteral("libtailscale_bridge.so");
#endif

// Buffer sizes in bytes, not characters, for the two text answers of the bridge.
constexpr int32_t kIpsCapacity = 256;
constexpr int32_t kErrorCapacity = 1024;

// Runs one of the bridge's "fill this buffer" calls and takes its result as the byte count. Zero
// and negative results both become an empty string. The count is capped at the buffer size, so an
// answer of 300 with a capacity of 256 reads 256 bytes and never runs past the buffer.
QString readText(int32_t (*call)(int64_t, uint8_t *, int32_t), int64_t node, int32_t cap) {
    QByteArray buf(cap, Qt::Uninitialized);
    const int32_t n = call(node, reinterpret_cast<uint8_t *>(buf.data()), cap);
    return n < 1 ? QString() : QString::fromUtf8(buf.constData(), qMin(n, cap));
}

// Looks up one symbol and casts it to the type of the field it fills, so the field's declaration
// in Calls has to match the C signature exactly; the compiler cannot check it. `error` may be
// null.
template <typename Fn>
bool resolve(QLibrary &library, const char *name, Fn &target, QString *error) {
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (target == nullptr && error != nullptr) {
        *error = library.errorString();
    }
    return target != nullptr;
}

}  // namespace

// The order is the priority, since load() takes the first path that exists. The last entry is
// added unconditionally, so the list is never empty.
QStringList TailscaleFFI::candidatePaths() {
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("TARNO_BRIDGE_PATH");
    if (!fromEnvironment.isEmpty()) {
        paths << fromEnvironment;
    }
    // applicationDirPath() needs an application object, so this candidate is left out when none
    // has been created.
    if (QCoreApplication::instance() != nullptr) {
        // cleanPath folds the "..": an executable in /x/App/MacOS gives /x/App/Frameworks/ plus
        // the file name.
        paths << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../Frameworks/") + kLibraryFile);
    }
    paths << QDir::currentPath() + QStringLiteral("/native/tailscale/") + kLibraryFile;
    return paths;
}

std::shared_ptr<const TailscaleFFI> TailscaleFFI::load(QString *error) {
    const QStringList paths = candidatePaths();
    // The first existing file decides the outcome: if it fails to load, the later candidates are
    // not tried.
    for (const QString &path : paths) {
        if (QFileInfo::exists(path)) {
            return loadFrom(path, error);
        }
    }
    // Nothing exists, so this call is made for its error text; constFirst() is valid because the
    // list has at least one entry.
    return loadFrom(paths.constFirst(), error);
}

std::shared_ptr<const TailscaleFFI> TailscaleFFI::loadFrom(const QString &path, QString *error) {
    auto library = std::make_shared<QLibrary>(path);
    if (!library->load()) {
        if (error != nullptr) {
            *error = library->errorString();
        }
        return nullptr;
    }
    Calls c;
    QLibrary &l = *library;
    // The && chain stops at the first symbol that is missing, so `error` names that one and is not
    // overwritten by later lookups.
    const bool complete = resolve(l, "Tailscale_New", c.newNode, error) &&
                          resolve(l, "Tailscale_SetDir", c.setDir, error) &&
                          resolve(l, "Tailscale_SetHostname", c.setHostname, error) &&
                          resolve(l, "Tailscale_SetControlURL", c.setControlUrl, error) &&
                          resolve(l, "Tailscale_SetAuthKey", c.setAuthKey, error) &&
                          resolve(l, "Tailscale_Up", c.up, error) &&
                          resolve(l, "Tailscale_Close", c.close, error) &&
                          resolve(l, "Tailscale_GetIPs", c.getIps, error) &&
                          resolve(l, "Tailscale_ErrMsg", c.errMsg, error) &&
                          resolve(l, "Tailscale_Listen", c.listen, error) &&
                          resolve(l, "Tailscale_Dial", c.dial, error) &&
                          resolve(l, "Tailscale_Accept", c.accept, error) &&
                          resolve(l, "Tailscale_Read", c.read, error) &&
                          resolve(l, "Tailscale_Write", c.write, error) &&
                          resolve(l, "Tailscale_CloseConn", c.closeConn, error) &&
                          resolve(l, "Tailscale_CloseListener", c.closeListener, error);
    if (!complete) {
        return nullptr;
    }
    // The table is copied into the binding, then the library handle moves in beside it, so both
    // share one lifetime.
    auto binding = std::make_shared<TailscaleFFI>(c);
    binding->m_library = std::move(library);
    return binding;
}

// The temporary byte array lives until the end of the full expression, which covers the call;
// storing the pointer in a variable first would leave it dangling.
void TailscaleFFI::setDir(int64_t node, const QString &value) const {
    calls.setDir(node, value.toUtf8().constData());
}

void TailscaleFFI::setHostname(int64_t node, const QString &value) const {
    calls.setHostname(node, value.toUtf8().constData());
}

void TailscaleFFI::setControlUrl(int64_t node, const QString &value) const {
    calls.setControlUrl(node, value.toUtf8().constData());
}

void TailscaleFFI::setAuthKey(int64_t node, const QString &value) const {
    calls.setAuthKey(node, value.toUtf8().constData());
}

QString TailscaleFFI::ips(int64_t node) const {
    return readText(calls.getIps, node, kIpsCapacity);
}

QString TailscaleFFI::errorMessage(int64_t node) const {
    return readText(calls.errMsg, node, kErrorCapacity);
}

// Returns the bridge's handle unchanged, so judging whether it is valid is left to the caller.
int64_t TailscaleFFI::listenTcp(int64_t node, const QString &address) const {
    return calls.listen(node, "tcp", address.toUtf8().constData());
}

int64_t TailscaleFFI::dialTcp(int64_t node, const QString &address) const {
    return calls.dial(node, "tcp", address.toUtf8().constData());
}
