#pragma once

#include "core/journal/memo.h"
#include "ui/media/side_panel_content.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the home screen needs of the composer below the day column. The composer
// widget implements it; HomeScreen::setComposer takes the widget and calls these as
// its state changes.
class MemoComposer {
public:
    struct Callbacks {
        // After a memo, a markdown memo or an event was stored, with its id.
        std::function<void(const QString &memoId)> onMemoAdded;
        std::function<void()> onQuoteCancelled;
        std::function<void()> onEditCancelled;
    };

    virtual ~MemoComposer() = default;

    virtual QWidget *composerWidget() = 0;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // The day new memos are filed under.
    virtual void setSelectedDay(const QDate &day) = 0;
    // The memo the next memo quotes, or none.
    virtual void setQuotedMemo(const std::optional<QuotedMemoInfo> &quoted) = 0;
    // The memo loaded for editing, or none to leave editing.
    virtual void setEditingMemo(const std::optional<Memo> &memo) = 0;
    // False while the window is too low for the composer's action menu.
    virtual void setMenuEnabled(bool enabled) = 0;
};
