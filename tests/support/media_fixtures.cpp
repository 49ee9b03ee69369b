/*
 * Makes small video, audio and PDF files on demand, mostly by running command-line tools as child
 * processes. The public functions build a target path and an argument list, and one shared helper
 * finds the tool, waits for it and judges how it ended; they turn that verdict into the path or an
 * empty string. A PDF without a password is the exception: Qt writes it in this process and no
 * tool runs.
 */
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool run(const QString &tool, const QStringList &arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("media fixture: %s is not installed", qPrintable(tool));
        return false;
    }
    // With both channels merged, the output read for the warning below holds what the tool wrote
    // to stderr as well as to stdout.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // -1 means no time limit: the calling test blocks until the tool ends.
    process.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("media fixture: %s failed:\n%s", qPrintable(tool),
                 process.readAll().right(2000).constData());
        return false;
    }
    return true;
}

}  // namespace

namespace MediaFixtures {

QString video(const QString &directory, const QString &name, double seconds) {
    const QString path = QDir(directory).filePath(name);
    // QString::number() ignores the locale and writes a decimal point, as ffmpeg expects: 1.5
    // gives "duration=1.5". Picture and tone get the same length.
    const QString length = QString::number(seconds);
    // -nostdin keeps ffmpeg from reading the test's terminal, and -y lets it overwrite an existing
    // file instead of asking.
    const bool ok = run(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-nostdin"),
                         QStringLiteral("-loglevel"),
                         QStringLiteral("error"),
                         QStringLiteral("-y"),
                         QStringLiteral("-f"),
                         QStringLiteral("lavfi"),
                         QStringLiteral("-i"),
                         QStringLiteral("testsrc=size=320x240:rate=25:duration=") + length,
                         QStringLiteral("-f"),
                         QStringLiteral("lavfi"),
                         QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=440:duration=") + length,
                         QStringLiteral("-c:v"),
                         QStringLiteral("libx264"),
                         QStringLiteral("-pix_fmt"),
                         QStringLiteral("yuv420p"),
                         QStringLiteral("-c:a"),
                         QStringLiteral("aac"),
                         QStringLiteral("-shortest"),
                         path});
    return ok ? path : QString();
}

QString audio(const QString &directory, const QString &name, double seconds) {
    const QString path = QDir(directory).filePath(name);
    const bool ok = run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=") + QString::number(seconds), path});
    return ok ? path : QString();
}

QString pdf(const QString &directory, const QString &name, const QString &password) {
    const QString path = QDir(directory).filePath(name);
    // The unencrypted page needs a name of its own when qpdf has to read it and write `path`:
    // "a.pdf" with a password is first written as "a.pdf.plain.pdf".
    const QString plain = password.isEmpty() ? path : path + QStringLiteral(".plain.pdf");
    {
        // The block ends the painter first and the writer after it, which completes the file
        // before qpdf opens it.
        QPdfWriter writer(plain);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 200), QStringLiteral("Tarno test page"));
    }
    if (password.isEmpty()) {
        return path;
    }
    // The password is passed twice because qpdf takes a user and an owner password; 256 is the key
    // length in bits.
    const bool ok =
        run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, password,
                                     QStringLiteral("256"), QStringLiteral("--"), plain, path});
    // Removed whether or not qpdf succeeded, so only the encrypted file can remain.
    QFile::remove(plain);
    return ok ? path : QString();
}

}  // namespace MediaFixtures
