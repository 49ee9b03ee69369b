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

// The plug-ins the runner (or a test) registers with App. A kind that is not
// registered answers every call as a failing platform call would: futures fail with
// PlatformError, queries report nothing, and nothing crashes. The clock is the one
// exception: unregistered, it is the system's.
class PlatformPlugins {
public:
    static void setCredentialStore(std::shared_ptr<CredentialStore> plugin);
    static void setBiometrics(std::shared_ptr<Biometrics> plugin);
    static void setFileDialogs(std::shared_ptr<FileDialogs> plugin);
    static void setClipboard(std::shared_ptr<Clipboard> plugin);
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> plugin);
    static void setDirectories(std::shared_ptr<StandardDirectories> plugin);
    static void setClock(std::shared_ptr<Clock> plugin);
    static void setAppleIdProvider(std::shared_ptr<AppleIdProvider> plugin);

    static CredentialStore &credentialStore();
    static Biometrics &biometrics();
    static FileDialogs &fileDialogs();
    static Clipboard &clipboard();
    static UrlLauncher &urlLauncher();
    static StandardDirectories &directories();
    static Clock &clock();
    static AppleIdProvider &appleIdProvider();

    // Drops every registration (tests).
    static void reset();
};
