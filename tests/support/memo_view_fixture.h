/*
 * Gives view tests a journal store in a temporary directory, recorders in place of the URL
 * launcher and the clipboard, and helpers that send synthetic mouse input. The fixture hands the
 * recorders to the platform object and keeps shared pointers to them, so a test can act on a view
 * and then read what was asked of the platform. The services are constructed as members, before
 * the constructor body opens the store.
 */
#pragma once

#include "core/journal/hive_service.h"
#include "core/journal/memo.h"
#include "core/journal/memo_commands.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "core/tailnet/peer_directory.h"
#include "support/await.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Both calls report success, so the code under test takes its normal path while nothing is opened.
// Requests are kept in the order they came, repeats included.
class RecordingUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override {
        urls.append(url);
        return true;
    }
    bool openFile(const QString &path) override {
        files.append(path);
        return true;
    }
    QList<QUrl> urls;
    QStringList files;
};

class RecordingClipboard : public Clipboard {
public:
    // Returns the text last set, with the other parts empty. A test may also assign `text`
    // directly to stand for something copied elsewhere.
    ClipboardContent read() override { return {text, {}, {}}; }
    void setText(const QString &value) override { text = value; }
    QString text;
};

// A fresh data directory with open boxes, and platform plug-ins that record what the
// views ask of them.
class MemoViewFixture {
public:
    MemoViewFixture() {
        // Test mode moves the QStandardPaths locations away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        hive.init(dir.path());
        launcher = std::make_shared<RecordingUrlLauncher>();
        clipboard = std::make_shared<RecordingClipboard>();
        platform.setUrlLauncher(launcher);
        platform.setClipboard(clipboard);
    }
    // The destructor body runs before the members are destroyed, so the store closes while its
    // directory and services still exist.
    ~MemoViewFixture() { hive.close(); }

    // A memo filed and stamped on `day` at `time`.
    static Memo memoAt(const QDate &day, const QTime &time,
                       const QString &content = QStringLiteral("note")) {
        const DateTime at = DateTime::fromLocal(day, time);
        return Memo(Memo::newId(), at, at, content, at);
    }
    void store(const Memo &memo) { await(hive.addMemo(memo)); }

    PlatformPlugins platform;
    QTemporaryDir dir;
    HiveService hive;
    // Members are constructed in the order declared: the services from here on take `hive` or
    // `platform`, so those two must stay above them.
    AppSettings settings{hive.settingsBox(), platform};
    PeerDirectory peers{hive.settingsBox()};
    MemoCommands commands{hive};
    SecurityService security{hive, platform};
    std::shared_ptr<RecordingUrlLauncher> launcher;
    std::shared_ptr<RecordingClipboard> clipboard;
};

// Mouse events with the button held, as a drag sends them (QTest's mouseMove does
// not carry a held button).
inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses, moves in five steps and releases at the full distance. Multiplying before dividing
// makes the last step land exactly on it: dx = 7 gives offsets 1, 2, 4, 5 and 7, whereas 7 / 5 * i
// would stop at 5.
inline void dragHorizontally(QWidget *target, const QPoint &from, int dx) {
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        // A move changes no button, hence NoButton, but the left one is still listed as held. The
        // release below is the reverse: it names the left button and lists none as held.
        sendMouse(target, QEvent::MouseMove, from + QPoint(dx * i / steps, 0), Qt::NoButton,
                  Qt::LeftButton);
    }
    sendMouse(target, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton,
              Qt::NoButton);
}
