#pragma once

#include <QString>

#include <optional>

class Box;

// The "settings" box, opened by the journal with its other boxes and handed over here,
// so that each owner of settings keys reads and writes them without the box store. The
// journal keeps one for as long as it lives, attached while its boxes are open.
// User-interface thread only. A closed box raises BoxError to the caller.
class SettingsBox {
public:
    void attach(Box *box);
    void detach();
    Box &box() const;

    std::optional<QString> text(const QString &key) const;
    QString text(const QString &key, const QString &fallback) const;
    bool flag(const QString &key, bool fallback) const;

private:
    Box *m_box = nullptr;
};
