/*
 * Checks the JSON body that BugReportService builds and how its send reports the outcome. The body
 * tests need no network. The send tests point the registry address at a server on the local host
 * that answers with an error, is closed, or stays silent. An HTTP status, even 500, is a result,
 * whereas a missing answer surfaces as an exception from await.
 */
#include "core/settings/bug_report_service.h"

#include "core/settings/api_config.h"
#include "support/await.h"
#include "support/local_http_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

class BugReportServiceTest : public ::testing::Test {
protected:
    BugReportServiceTest() { testApplication(); }
    // The environment and ApiConfig are shared by the whole process, so the variable is removed
    // first and the config loaded again afterwards; otherwise the address would reach later tests.
    ~BugReportServiceTest() override {
        qunsetenv("TARNO_REGISTRY_URL");
        ApiConfig::loadFrom(QString());
    }
    // Has to run before send: the variable is set first, and then the config is reloaded to take
    // it up.
    static void useRegistry(const QString &url) {
        qputenv("TARNO_REGISTRY_URL", url.toUtf8());
        ApiConfig::loadFrom(QString());
    }
};

}  // namespace

TEST_F(BugReportServiceTest, body_withoutScreenshot_hasFourTrimmedFields) {
    BugReportService::Report report;
    report.reportType = QStringLiteral("sync");
    report.description = QStringLiteral("  peers never appear \n");
    // Steps of nothing but blanks become an empty string, yet the field stays in the body.
    report.steps = QStringLiteral("   ");
    const QJsonObject body = BugReportService::body(report);
    // QJsonObject returns its keys sorted, hence the alphabetical list; it also shows that no
    // screenshot key is present.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("description"), QStringLiteral("deviceInfo"),
                                        QStringLiteral("reportType"), QStringLiteral("steps")}));
    EXPECT_EQ(body.value(QStringLiteral("reportType")).toString(), QStringLiteral("sync"));
    EXPECT_EQ(body.value(QStringLiteral("description")).toString(),
              QStringLiteral("peers never appear"));
    EXPECT_EQ(body.value(QStringLiteral("steps")).toString(), QString());
    const QStringList info = body.value(QStringLiteral("deviceInfo")).toString().split(u'\n');
    ASSERT_EQ(info.size(), 4);
    EXPECT_EQ(info.at(0), QStringLiteral("Platform: linux"));
    EXPECT_TRUE(info.at(1).startsWith(QStringLiteral("OS Version: ")));
    EXPECT_EQ(info.at(2), QStringLiteral("App Version: 1.2.0"));
    EXPECT_TRUE(info.at(3).startsWith(QStringLiteral("Locale: ")));
}

TEST_F(BugReportServiceTest, body_withScreenshot_carriesItInBase64) {
    BugReportService::Report report;
    report.description = QStringLiteral("x");
    // The explicit length keeps the NUL byte and the one after it; without it the array would end
    // after 8 bytes.
    report.screenshot = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    EXPECT_EQ(BugReportService::body(report).value(QStringLiteral("screenshot")).toString(),
              QStringLiteral("iVBORw0KGgoA/w=="));
}

TEST_F(BugReportServiceTest, send_anyStatusIsTheAnswer) {
    LocalHttpServer server;
    server.route(BugReportService::kPath,
                 [](int) { return LocalHttpServer::response(500, "oops", "text/plain"); });
    useRegistry(server.url(QString()));
    BugReportService service;
    BugReportService::Report report;
    report.description = QStringLiteral("crash on start");
    EXPECT_EQ(await(service.send(report)), 500);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, BugReportService::kPath);
}

TEST_F(BugReportServiceTest, send_unreachableServer_fails) {
    QTcpServer closed;
    // No port is given, so the system picks a free one. Closing the server then leaves an address
    // where connecting should be refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    useRegistry(QStringLiteral("http://127.0.0.1:%1").arg(port));
    BugReportService service;
    BugReportService::Report report;
    report.description = QStringLiteral("x");
    EXPECT_ANY_THROW(await(service.send(report)));
}

TEST_F(BugReportServiceTest, send_serverThatNeverAnswers_failsAfterTheLimit) {
    // Takes the connection and reads the request, but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The sockets are children of the server, so they stay open until it is destroyed and need no
    // delete.
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            held.append(socket);
        }
    });
    useRegistry(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    BugReportService service;
    BugReportService::Report report;
    report.description = QStringLiteral("x");
    QElapsedTimer clock;
    clock.start();
    // Await gets 5 seconds more than the service's own limit, so that the service has time to fail
    // by itself.
    EXPECT_ANY_THROW(await(service.send(report), BugReportService::kTimeoutMs + 5000));
    // Shows that the failure was not an early one, with half a second of slack for timer
    // precision.
    EXPECT_GE(clock.elapsed(), BugReportService::kTimeoutMs - 500);
    // A connection was made, so the failure came from silence and not from a refused connection.
    EXPECT_FALSE(held.isEmpty());
}
