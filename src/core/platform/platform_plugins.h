#pragma once

#include <memory>

class AppleIdProvider;
class Biometrics;
class Clipboard;
class Clock;
class CredentialStore;
class FileDialogs;
class StandardDirectories;
class UrlLauncher;

// The plug-ins the runner (or a test) registers with App; the runner makes one and start-up
// hands it to the application. A kind that is not registered answers every call as a failing
// platform call would: futures fail with PlatformError, queries report nothing, and nothing
// crashes. The clock is the one exception: unregistered, it is the system's. A getter
// answers with the plug-in registered at the time of the call.
class PlatformPlugins {
public:
    PlatformPlugins();
    ~PlatformPlugins();
    PlatformPlugins(const PlatformPlugins &) = delete;
    PlatformPlugins &operator=(const PlatformPlugins &) = delete;

    void setCredentialStore(std::shared_ptr<CredentialStore> plugin);
    void setBiometrics(std::shared_ptr<Biometrics> plugin);
    void setFileDialogs(std::shared_ptr<FileDialogs> plugin);
    void setClipboard(std::shared_ptr<Clipboard> plugin);
    void setUrlLauncher(std::shared_ptr<UrlLauncher> plugin);
    void setDirectories(std::shared_ptr<StandardDirectories> plugin);
    void setClock(std::shared_ptr<Clock> plugin);
    void setAppleIdProvider(std::shared_ptr<AppleIdProvider> plugin);

    CredentialStore &credentialStore() const;
    Biometrics &biometrics() const;
    FileDialogs &fileDialogs() const;
    Clipboard &clipboard() const;
    UrlLauncher &urlLauncher() const;
    StandardDirectories &directories() const;
    Clock &clock() const;
    AppleIdProvider &appleIdProvider() const;

private:
    std::shared_ptr<CredentialStore> m_credentialStore;
    std::shared_ptr<Biometrics> m_biometrics;
    std::shared_ptr<FileDialogs> m_fileDialogs;
    std::shared_ptr<Clipboard> m_clipboard;
    std::shared_ptr<UrlLauncher> m_urlLauncher;
    std::shared_ptr<StandardDirectories> m_directories;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<AppleIdProvider> m_appleIdProvider;
};
