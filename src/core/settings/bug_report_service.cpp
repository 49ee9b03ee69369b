/*
 * Builds a problem report as JSON and posts it, turning the network reply into a future that
 * carries the HTTP status. send() joins reportUrl() and body() into one request, then lets a timer
 * and two signals of the reply race for one shared Exchange, where the first to arrive settles the
 * promise and later ones change nothing. The three lambdas share ownership of the Exchange.
 * pickScreenshot() is a separate step that gives the caller image bytes to put in a Report before
 * sending.
 */
#include "core/settings/bug_report_service.h"

#include "core/common/tarno_error.h"
#include "core/platform/file_dialogs.h"
#include "core/settings/api_config.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSysInfo>
#include <QTimer>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcBugReport, "tarno.settings.bugreport")

QUrl reportUrl() {
    QUrl url = ApiConfig::registryUrl();
    QString basePath = url.path();
    // Trailing slashes go first, as kPath brings its own: "/api/" becomes "/api" and then
    // "/api/bug-report", while a bare "/" ends as "/bug-report".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + BugReportService::kPath);
    return url;
}

// Settles the promise once: the first of answer head, end of reply and time-out wins.
struct Exchange {
    QPromise<int> promise;
    bool settled = false;

    void answer(int status) {
        if (settled) {
            return;
        }
        settled = true;
        promise.addResult(status);
        promise.finish();
    }
    void fail(const QString &error) {
        if (settled) {
            return;
        }
        settled = true;
        qCWarning(lcBugReport).noquote() << "[BugReportService] send:" << error;
        promise.setException(std::make_exception_ptr(TarnoError(error)));
        promise.finish();
    }
};

}  // namespace

BugReportService::BugReportService() : m_network(std::make_unique<QNetworkAccessManager>()) {}

BugReportService::~BugReportService() = default;

QString BugReportService::platformName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QString BugReportService::deviceInfo() {
#if defined(Q_OS_MACOS)
    const QString osVersion = QSysInfo::productVersion();
#else
    // A Linux distribution's own version number says little without its name.
    const QString osVersion = QSysInfo::prettyProductName();
#endif
    return QStringLiteral("Platform: ") + platformName() + QStringLiteral("\nOS Version: ") +
           osVersion + QStringLiteral("\nApp Version: ") + kAppVersion +
           QStringLiteral("\nLocale: ") + QLocale::system().name();
}

QJsonObject BugReportService::body(const Report &report) {
    QJsonObject out{{QStringLiteral("reportType"), report.reportType},
                    {QStringLiteral("description"), report.description.trimmed()},
                    {QStringLiteral("steps"), report.steps.trimmed()},
                    {QStringLiteral("deviceInfo"), deviceInfo()}};
    // Tests for presence, not content: an attached but empty image still adds the key. Base64
    // grows the data by a third, so a picture at the 10 MiB limit becomes about 13.3 MiB of text.
    if (report.screenshot) {
        out.insert(QStringLiteral("screenshot"),
                   QString::fromLatin1(report.screenshot->toBase64()));
    }
    return out;
}

QFuture<int> BugReportService::send(const Report &report) {
    QNetworkRequest request(reportUrl());
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("X-API-Key", ApiConfig::registryApiKey().toUtf8());
    QNetworkReply *reply =
        m_network->post(request, QJsonDocument(body(report)).toJson(QJsonDocument::Compact));

    auto exchange = std::make_shared<Exchange>();
    exchange->promise.start();
    QFuture<int> future = exchange->promise.future();
    // Precise: a coarse timer may fire up to 5% early.
    QTimer::singleShot(kTimeoutMs, Qt::PreciseTimer, reply, [reply, exchange] {
        // Settles before aborting: abort() makes the reply emit finished(), and that handler would
        // otherwise report the abort's own error text in place of the time-out.
        exchange->fail(QStringLiteral("no answer within 15 seconds"));
        reply->abort();
    });
    // The body of the answer is not read: its head decides.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, exchange] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            exchange->answer(status.toInt());
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, exchange] {
        // Deferred, because the reply is still emitting the signal that runs this. Its deletion
        // also disposes of a timer still pending, which has the reply as its context.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error such as 404 also has a status and so counts as an answer; only a reply
        // without one, such as a refused connection, fails the future.
        if (status.isValid()) {
            exchange->answer(status.toInt());
        } else {
            exchange->fail(reply->errorString());
        }
    });
    return future;
}

QFuture<std::optional<QByteArray>> BugReportService::pickScreenshot(FileDialogs &dialogs) {
    static const QStringList filters = {
        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic)")};
    return dialogs.pickFiles(false, filters)
        .then([](const QList<PickedFile> &picked) -> std::optional<QByteArray> {
            if (picked.isEmpty()) {
                return std::nullopt;
            }
            QFile file(picked.first().path);
            // The size is compared before the file is opened, so an oversized image is not read
            // into memory. Exactly 10485760 bytes still pass; one more is refused.
            if (file.size() > kMaxScreenshotBytes || !file.open(QIODevice::ReadOnly)) {
                qCWarning(lcBugReport).noquote()
                    << "[BugReportService] pickScreenshot: cannot attach" << picked.first().name;
                return std::nullopt;
            }
            return file.readAll();
        })
        .onFailed([]() -> std::optional<QByteArray> {
            qCWarning(lcBugReport).noquote()
                << "[BugReportService] pickScreenshot: the picker failed";
            // The same empty result as for a cancelled pick, so a failure of the picker or of the
            // step above does not reach the caller as an exception.
            return std::nullopt;
        });
}
