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
    ClipboardContent read() override { return {}; }
    void setText(const QString &) override {}
};

class MissingUrlLauncher final : public UrlLauncher {
public:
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

struct Registry {
    std::shared_ptr<CredentialStore> credentialStore;
    std::shared_ptr<Biometrics> biometrics;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<StandardDirectories> directories;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AppleIdProvider> appleIdProvider;
};

Registry &registry() {
    static Registry r;
    return r;
}

template <typename Missing, typename T>
T &orMissing(const std::shared_ptr<T> &plugin) {
    static Missing missing;
    return plugin ? *plugin : missing;
}

}  // namespace

void PlatformPlugins::setCredentialStore(std::shared_ptr<CredentialStore> plugin) {
    registry().credentialStore = std::move(plugin);
}
void PlatformPlugins::setBiometrics(std::shared_ptr<Biometrics> plugin) {
    registry().biometrics = std::move(plugin);
}
void PlatformPlugins::setFileDialogs(std::shared_ptr<FileDialogs> plugin) {
    registry().fileDialogs = std::move(plugin);
}
void PlatformPlugins::setClipboard(std::shared_ptr<Clipboard> plugin) {
    registry().clipboard = std::move(plugin);
}
void PlatformPlugins::setUrlLauncher(std::shared_ptr<UrlLauncher> plugin) {
    registry().urlLauncher = std::move(plugin);
}
void PlatformPlugins::setDirectories(std::shared_ptr<StandardDirectories> plugin) {
    registry().directories = std::move(plugin);
}
void PlatformPlugins::setClock(std::shared_ptr<Clock> plugin) {
    registry().clock = std::move(plugin);
}

void PlatformPlugins::setAppleIdProvider(std::shared_ptr<AppleIdProvider> plugin) {
    registry().appleIdProvider = std::move(plugin);
}

CredentialStore &PlatformPlugins::credentialStore() {
    return orMissing<MissingCredentialStore>(registry().credentialStore);
}
Biometrics &PlatformPlugins::biometrics() {
    return orMissing<MissingBiometrics>(registry().biometrics);
}
FileDialogs &PlatformPlugins::fileDialogs() {
    return orMissing<MissingFileDialogs>(registry().fileDialogs);
}
Clipboard &PlatformPlugins::clipboard() {
    return orMissing<MissingClipboard>(registry().clipboard);
}
UrlLauncher &PlatformPlugins::urlLauncher() {
    return orMissing<MissingUrlLauncher>(registry().urlLauncher);
}
StandardDirectories &PlatformPlugins::directories() {
    return orMissing<MissingDirectories>(registry().directories);
}
Clock &PlatformPlugins::clock() {
    return orMissing<SystemClock>(registry().clock);
}

AppleIdProvider &PlatformPlugins::appleIdProvider() {
    return orMissing<MissingAppleIdProvider>(registry().appleIdProvider);
}

void PlatformPlugins::reset() {
    registry() = Registry{};
}
