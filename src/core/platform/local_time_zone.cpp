/*
 * Pins TZ to a named file on glibc builds; does nothing elsewhere.
 */
#include "core/platform/local_time_zone.h"

#include <QByteArray>
#include <QtGlobal>

void LocalTimeZone::readOnce() {
#if defined(__GLIBC__)
    if (qgetenv("TZ").isNull()) {
        qputenv("TZ", ":/etc/localtime");
    }
#endif
}
