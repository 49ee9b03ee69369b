#include "core/platform/platform_plugins.h"

#include "core/platform/apple_id_provider.h"
#include "core/platform/biometrics.h"
#include "core/platform/clipboard.h"
#include "core/platform/clock.h"
#include "core/platform/credential_store.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/platform_error.h"
#include "core/platform/standard_directories.h"
#include "core/platform/url_launcher.h"

#include <QDir>
#include <QFuture>

namespace {

// Gives back a future that has already failed, so the error reaches the caller through the future
// and is not thrown by the call itself. The exception keeps its type, so a handler for
// PlatformError catches it; "save dialog" gives the message "save dialog is not available".
template <typename T>
QFuture<T> unavailable(const char *what) {
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(
        PlatformError(QString::fromUtf8(what) + QStringLiteral(" is not available"))));
}

class MissingCredentialStore final : public CredentialStore {
public:
    QFuture<std::optional<QString>> read(const QString &) override {
        return unavailable<std::optional<QString>>("credential store");
    }
    QFuture<void> write(const QString &, const QString &) override {
        return unavailable<void>("credential store");
    }
    QFuture<void> remove(const QString &) override { return unavailable<void>("credential store"); }
};

// Having no biometrics is an ordinary answer here, not an error: both futures succeed, and callers
// need no exception handling for this case.
class MissingBiometrics final : public Biometrics {
public:
    QFuture<bool> isAvailable() override { return QtFuture::makeReadyFuture(false); }
    QFuture<Result> authenticate(const QString &) override {
        return QtFuture::makeReadyFuture(Result::unavailable);
    }
};

class MissingFileDialogs final : public FileDialogs {
public:
    QFuture<QList<PickedFile>> pickFiles(bool, const QStringList &) override {
        return unavailable<QList<PickedFile>>("file picker");
    }
    QFuture<std::optional<QString>> saveFile(const QString &) override {
        return unavailable<std::optional<QString>>("save dialog");
    }
};

class MissingClipboard final : public Clipboard {
public:
    // An empty content stands for nothing to paste, and text that is set is dropped silently.
    ClipboardContent read() override { return {}; }
    void setText(const QString &) override {}
};

class MissingUrlLauncher final : public UrlLauncher {
public:
    // False is the only sign of failure, as these calls return no future.
    bool openUrl(const QUrl &) override { return false; }
    bool openFile(const QString &) override { return false; }
};

// Without a registered plug-in, directories fall back to the temporary directory so
// that nothing is written to an unexpected place.
class MissingDirectories final : public StandardDirectories {
public:
    QString documents() const override { return QDir::tempPath(); }
    QString downloads() const override { return QDir::tempPath(); }
    QString temporary() const override { return QDir::tempPath(); }
};

class SystemClock final : public Clock {
public:
    DateTime now() const override { return DateTime::now(); }
};

class MissingAppleIdProvider final : public AppleIdProvider {
public:
    QFuture<AppleIdCredential> requestCredential() override {
        return unavailable<AppleIdCredential>("Sign in with Apple");
    }
};

// `Missing` must derive from `T`: both branches then yield a `T` reference, and neither object is
// copied.
template <typename Missing, typename T>
T &orMissing(const std::shared_ptr<T> &plugin) {
    static Missing missing;
    return plugin ? *plugin : missing;
}

}  // namespace

PlatformPlugins::PlatformPlugins() = default;

PlatformPlugins::~PlatformPlugins() = default;

// Releases this object's share of the previous plug-in. If that was the last one, the plug-in is
// destroyed and references obtained earlier from the getter dangle; the same holds for the other
// setters.
void PlatformPlugins::setCredentialStore(std::shared_ptr<CredentialStore> plugin) {
    m_credentialStore = std::move(plugin);
}
void PlatformPlugins::setBiometrics(std::shared_ptr<Biometrics> plugin) {
    m_biometrics = std::move(plugin);
}
void PlatformPlugins::setFileDialogs(std::shared_ptr<FileDialogs> plugin) {
    m_fileDialogs = std::move(plugin);
}
void PlatformPlugins::setClipboard(std::shared_ptr<Clipboard> plugin) {
    m_clipboard = std::move(plugin);
}
void PlatformPlugins::setUrlLauncher(std::shared_ptr<UrlLauncher> plugin) {
    m_urlLauncher = std::move(plugin);
}
void PlatformPlugins::setDirectories(std::shared_ptr<StandardDirectories> plugin) {
    m_directories = std::move(plugin);
}
void PlatformPlugins::setClock(std::shared_ptr<Clock> plugin) {
    m_clock = std::move(plugin);
}

void PlatformPlugins::setAppleIdProvider(std::shared_ptr<AppleIdProvider> plugin) {
    m_appleIdProvider = std::move(plugin);
}

// The reference carries no ownership, so ask again after a plug-in may have been replaced.
CredentialStore &PlatformPlugins::credentialStore() const {
    return orMissing<MissingCredentialStore>(m_credentialStore);
}
Biometrics &PlatformPlugins::biometrics() const {
    return orMissing<MissingBiometrics>(m_biometrics);
}
FileDialogs &PlatformPlugins::fileDialogs() const {
    return orMissing<MissingFileDialogs>(m_fileDialogs);
}
Clipboard &PlatformPlugins::clipboard() const {
    return orMissing<MissingClipboard>(m_clipboard);
}
UrlLauncher &PlatformPlugins::urlLauncher() const {
    return orMissing<MissingUrlLauncher>(m_urlLauncher);
}
StandardDirectories &PlatformPlugins::directories() const {
    return orMissing<MissingDirectories>(m_directories);
}
Clock &PlatformPlugins::clock() const {
    return orMissing<SystemClock>(m_clock);
}

AppleIdProvider &PlatformPlugins::appleIdProvider() const {
    return orMissing<MissingAppleIdProvider>(m_appleIdProvider);
}
