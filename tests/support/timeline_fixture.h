/*
 * Gives widget tests an empty store in a temporary directory and builders for memos and calendar
 * events on a fixed day. The builders are static and only make values; a memo reaches the store
 * through add(), which waits for the write and returns the memo so that a test can go on using its
 * id.
 */
#pragma once

#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/platform_plugins.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "support/await.h"
#include "support/fake_credential_store.h"

#include <QStandardPaths>
#include <QTemporaryDir>

// A fresh, empty store for each widget test, with helpers to file memos on one day.
class TimelineFixture {
public:
    static inline const QDate kDay{2025, 3, 7};

    TimelineFixture() {
        QStandardPaths::setTestModeEnabled(true);
        platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
        hive.init(dir.path());
    }
    ~TimelineFixture() { hive.close(); }

    static DateTime at(QTime time, QDate day = kDay) { return DateTime::fromLocal(day, time); }

    // Filed under midnight of the day, while the two other stamps carry the time.
    static Memo memo(QTime time, const QString &content, QDate day = kDay) {
        return Memo(Memo::newId(), at(QTime(0, 0), day), at(time, day), content, at(time, day));
    }
    static Memo event(QTime start, QTime end, const QString &content, QDate day = kDay) {
        Memo m = memo(start, content, day);
        // Built from the memo's new id, so each event gets a calendar id of its own.
        m.calendarEventId = QStringLiteral("g-") + m.id;
        // An end before the start, or at midnight, falls on the next day: 23:00 to 01:00 and 22:00
        // to 00:00 both end on 8 March for the default day. Equal times such as 10:00 to 10:00
        // stay on the same day.
        m.eventEndTime = at(end, end < start || end == QTime(0, 0) ? day.addDays(1) : day);
        return m;
    }
    Memo add(const Memo &m) {
        await(hive.addMemo(m));
        return m;
    }

    PlatformPlugins platform;
    QTemporaryDir dir;
    HiveService hive;
    AppSettings settings{hive.settingsBox(), platform};
    MemoCommands commands{hive};
    SecurityService security{hive, platform};
};
