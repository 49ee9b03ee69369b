// tarno-dev-server: the device registry, tailnet control server and Google sign-in and
// calendar for development and tests (see dev_server.h). Binds 127.0.0.1 only, prints
// "listening on http://127.0.0.1:<port>" as its first line and "tailnet 127.100.<n>.0/24"
// as its second, and stops on SIGTERM, SIGINT, or when its standard input (a pipe,
// socket or terminal) closes.

#include "dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Global because a signal handler receives no context. onSignal writes to end 1 and the event loop
// watches end 0.
int g_signalPipe[2] = {-1, -1};

// A handler may only call async-signal-safe functions. write is one, QCoreApplication::quit is
// not, so the byte merely wakes the event loop, which then quits.
void onSignal(int) {
    const char byte = 0;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

// A regular file or /dev/null reports readable at once and reads as ended, so watching it would
// stop the server right after start.
bool stdinCanClose() {
    struct stat st {};
    return ::fstat(STDIN_FILENO, &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(STDIN_FILENO));
}

}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarno development server"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption keyOption(
        QStringLiteral("api-key"),
        QStringLiteral("Registry API key (default: TARNO_REGISTRY_API_KEY, else a new one)."),
        QStringLiteral("key"));
    const QCommandLineOption consentOption(
        QStringLiteral("google-consent"),
        QStringLiteral("Google account that consents to sign-in without asking (tests, demo)."),
        QStringLiteral("email"));
    parser.addOptions({portOption, keyOption, consentOption});
    parser.process(app);

    // The command line wins over the environment, and a key is generated only if both are empty.
    QString apiKey = parser.value(keyOption);
    if (apiKey.isEmpty()) {
        apiKey = qEnvironmentVariable("TARNO_REGISTRY_API_KEY");
    }
    // Remembered so that only a generated key is printed; one supplied by the caller is not
    // echoed.
    const bool generatedKey = apiKey.isEmpty();
    if (generatedKey) {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        apiKey = QString::fromLatin1(bytes.toHex());
    }

    DevServer server(apiKey, parser.value(consentOption));
    // A port that is not a number reads as 0 and so means any free port.
    const quint16 port = server.listen(static_cast<quint16>(parser.value(portOption).toUInt()));
    if (port == 0) {
        std::fprintf(stderr, "tarno-dev-server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%u\n", port);
    std::printf("tailnet %s\n", qPrintable(server.tailnetBlock()));
    if (generatedKey) {
        std::printf("api key %s\n", qPrintable(apiKey));
    }
    // Output to a pipe is buffered in full, so without the flush a parent process waiting for the
    // port would get nothing while the server runs.
    std::fflush(stdout);

    // The pair must exist before the handlers are installed, or an early signal would write to
    // descriptor -1 and be lost.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    // Set before exec, so the notifier cannot fire for an input that should be ignored.
    stdinNotifier.setEnabled(stdinCanClose());
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        // Input is read and thrown away, since unread bytes would make the notifier fire again and
        // again. 0 means the other end closed, and an error stops the server too.
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            app.quit();
        }
    });
    return app.exec();
}
