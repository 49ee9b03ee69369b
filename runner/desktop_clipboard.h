#pragma once

#include "core/platform/clipboard.h"

// The system clipboard through QClipboard.
class DesktopClipboard : public Clipboard {
public:
    ClipboardContent read() override;
    void setText(const QString &text) override;
};
