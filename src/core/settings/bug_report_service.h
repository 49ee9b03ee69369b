#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FileDialogs;
class QNetworkAccessManager;

// Sends a problem report to the maker's server: one POST of a JSON body to the device
// registry's "/bug-report" with the registry's API key. Nothing is kept locally.
// User-interface thread only. A send still under way when the service goes is aborted.
class BugReportService {
public:
    // The whole exchange, up to the head of the answer.
    static constexpr int kTimeoutMs = 15 * 1000;
    static inline const QString kPath = QStringLiteral("/bug-report");
    // The version reported to the server, fixed apart from the one the settings show.
    static inline const QString kAppVersion = QStringLiteral("1.2.0");
    // Report types as sent, in the order the dialog offers them.
    static inline const QStringList kReportTypes = {QStringLiteral("crash"), QStringLiteral("ui"),
                                                    QStringLiteral("sync"),
                                                    QStringLiteral("other")};

    struct Report {
        QString reportType = QStringLiteral("other");
        QString description;
        QString steps;
        std::optional<QByteArray> screenshot;
    };

    BugReportService();
    ~BugReportService();
    BugReportService(const BugReportService &) = delete;
    BugReportService &operator=(const BugReportService &) = delete;

    // Larger images are refused rather than sent.
    static constexpr qint64 kMaxScreenshotBytes = 10 * 1024 * 1024;  // 10 MiB

    // "linux" or "macos".
    static QString platformName();
    // Platform, operating system version, app version and system locale, one per line.
    static QString deviceInfo();
    // The body as sent: texts trimmed, "screenshot" (Base64) only when one is attached.
    static QJsonObject body(const Report &report);
    // The status of the server's answer, whatever it is. Fails with TarnoError when the
    // connection fails or no answer head arrives within kTimeoutMs; the failure is also
    // written as a diagnostic line.
    QFuture<int> send(const Report &report);
    // Opens the platform's image picker and reads the picked file; none when the pick is
    // cancelled, the file cannot be read or is larger than kMaxScreenshotBytes.
    static QFuture<std::optional<QByteArray>> pickScreenshot(FileDialogs &dialogs);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};
