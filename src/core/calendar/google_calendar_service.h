#pragma once

#include <QFuture>

// The user's Google account and primary calendar.
class GoogleCalendarService {
public:
    // Restores an earlier sign-in without showing anything.
    static QFuture<void> signInSilently();
};
