#pragma once

#include <QString>

#include <functional>

class QWidget;

// A short notice at the bottom of the window with one action, such as "Undo" after a
// deletion. It goes by itself after `durationMs`, or once the action is taken.
class ActionNotice {
public:
    static constexpr int kDefaultMs = 5000;

    static void show(QWidget *anchor, const QString &text, const QString &actionText,
                     std::function<void()> action, int durationMs = kDefaultMs);
};
