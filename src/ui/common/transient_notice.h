#pragma once

#include <QString>

class QWidget;

// A short message at the bottom of the window that goes away by itself.
class TransientNotice {
public:
    static constexpr int kDefaultMs = 1000;
    // Shown over the window of `anchor`.
    static void show(QWidget *anchor, const QString &text, int durationMs = kDefaultMs);
};
