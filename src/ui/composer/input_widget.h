#pragma once

struct NewDocument;

#include "core/journal/memo.h"
#include "core/media/composer_attachments.h"
#include "ui/composer/memo_composer.h"
#include "ui/media/side_panel_content.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class AttachmentTile;
class ComposerTextEdit;
class DropOverlay;
class LinkPreviewService;
class MemoCommands;
class PlatformPlugins;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class SecureTextEditingController;
class SecurityService;
struct ImportResult;

// The composer under the day views: writes a memo for the selected day with its
// attachments, link cards and secured spans, edits an existing memo (stored as a new
// version), and quotes another memo. Enter saves, Shift+Enter breaks the line.
class InputWidget : public QWidget, public MemoComposer {
    Q_OBJECT
public:
    // Memos are stored through `commands` and secured spans sealed through `security`; the
    // detection switches are read from `settings`. The application owns them all.
    InputWidget(MemoCommands &commands, const AppSettings &settings, SecurityService &security,
                PlatformPlugins &platform, QWidget *parent = nullptr);
    ~InputWidget() override;

    // Inputs from the home screen.
    QWidget *composerWidget() override { return this; }
    void setCallbacks(Callbacks callbacks) override;
    void setSelectedDay(const QDate &day) override;
    void setQuotedMemo(const std::optional<QuotedMemoInfo> &quote) override;
    // A memo with a new id is loaded into the composer; none clears it.
    void setEditingMemo(const std::optional<Memo> &memo) override;
    // False in the minimal space tier: the action menu closes and stays closed.
    void setMenuEnabled(bool enabled) override;
    // Shows the menu's "Schedule" entry, which asks for the event dialog through
    // scheduleRequested; off until something answers that request.
    void setScheduleAvailable(bool available);
    // Fetches the preview of a link as soon as it is turned into a link card, so that the
    // saved memo's card shows it at once; owned by the application.
    void setLinkPreviews(LinkPreviewService *previews) { m_linkPreviews = previews; }

    bool isExpanded() const { return m_expanded; }
    bool isSaving() const { return m_saving; }
    bool isMenuOpen() const { return m_menuOpen; }
    QStringList urlChips() const { return m_urlChips; }
    const ComposerAttachments &attachments() const { return m_attachments; }
    SecureTextEditingController *textController() const { return m_controller; }

Q_SIGNALS:
    // After every stored memo, with its id; the home screen reloads and highlights it.
    void memoAdded(const QString &id);
    void quoteCancelled();
    void editCancelled();
    // A short message for the bottom of the window.
    void noticeRequested(const QString &text);
    // The menu's "Schedule" entry: an event for `day` is to be created.
    void scheduleRequested(const QDate &day);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void retranslate();
    void styleMenuIcons();
    void onTextChanged();
    void detectUrls();
    void detectSensitiveInfo();
    void onCaretPlaced(int position);
    void handleClipboardPaste();
    void handleInsertedImage(const QByteArray &bytes, const QString &mimeType);
    void handleDroppedFiles(const QStringList &paths);
    void pickAnyFiles();
    void openMarkdownEditor();
    void saveMarkdownMemo(const NewDocument &document);
    void appendImported(const ImportResult &imported);
    void convertUrlToLinkCard(const QString &url);
    void dismissUrlChip(const QString &url);
    void removeMedia(const QString &kind, int index);
    void toggleMediaSecurity(const QString &kind, int index);
    void toggleMenu();
    void setMenuOpen(bool open);

    void saveMemo();
    void storeMemo();
    void finishSave(const QString &id, bool wasEditing);
    void applyEditingMemo(const Memo &memo);
    void loadEditingMemo(const Memo &memo);
    // Runs `then` once the encryption key is held, asking for the password when the
    // device has none set up or lost its key; `otherwise` when the user gives up.
    void ensureUnlocked(std::function<void()> then, std::function<void()> otherwise);
    void clearInputState();
    void cancelEdit();

    void refresh();
    // Eases the input box from `fromHeight` to its new natural height.
    void animateBox(int fromHeight);
    void rebuildChips();
    void rebuildStrip();

    PlatformPlugins &m_platform;

    Callbacks m_callbacks;
    LinkPreviewService *m_linkPreviews = nullptr;
    MemoCommands &m_commands;
    const AppSettings &m_settings;
    SecurityService &m_security;
    SecureTextEditingController *m_controller = nullptr;
    ComposerAttachments m_attachments;
    QStringList m_urlChips;
    QSet<QString> m_dismissedSecuredTexts;
    QDate m_selectedDate;
    std::optional<QuotedMemoInfo> m_quote;
    std::optional<Memo> m_editing;
    bool m_menuEnabled = true;
    bool m_menuOpen = false;
    bool m_focused = false;
    bool m_dragging = false;
    bool m_expanded = false;
    // A save runs from the first Enter until the composer is cleared; further requests
    // in between are ignored so one content is stored once.
    bool m_saving = false;
    // Set while the composer rewrites the text itself: the field's change notices
    // meanwhile are not edits.
    bool m_syncingText = false;

    QWidget *m_menuRow = nullptr;
    QToolButton *m_fileButton = nullptr;
    QToolButton *m_scheduleButton = nullptr;
    QToolButton *m_markdownButton = nullptr;
    QScrollArea *m_chipArea = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    QFrame *m_box = nullptr;
    QWidget *m_editBanner = nullptr;
    QLabel *m_editLabel = nullptr;
    QWidget *m_quoteBanner = nullptr;
    QLabel *m_quoteLabel = nullptr;
    ComposerTextEdit *m_edit = nullptr;
    QToolButton *m_inlineMenuButton = nullptr;
    QScrollArea *m_stripArea = nullptr;
    QHBoxLayout *m_stripLayout = nullptr;
    QWidget *m_bottomRow = nullptr;
    QToolButton *m_menuButton = nullptr;
    DropOverlay *m_overlay = nullptr;
    QVariantAnimation *m_boxAnimation = nullptr;
};
