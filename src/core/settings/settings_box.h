#pragma once

#include <QString>

#include <optional>

class Box;

// The "settings" box, opened by the journal with its other boxes and handed over here,
// so that each owner of settings keys reads and writes them without the box store.
// User-interface thread only. A closed box raises BoxError to the caller.
class SettingsBox {
public:
    static void attach(Box *box);
    static void detach();
    static Box &box();

    static std::optional<QString> text(const QString &key);
    static QString text(const QString &key, const QString &fallback);
    static bool flag(const QString &key, bool fallback);
};
