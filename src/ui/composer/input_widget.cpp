/*
 * Composes memos: it collects text, attachments, link cards and a quote, and hands the finished
 * memo to MemoCommands. The secure-text controller holds the text together with its secured
 * ranges, and onTextChanged keeps it equal to the edit field before links and sensitive text are
 * searched. Changes to state end in refresh, which derives what is visible from the members and
 * animates the box to its new height. Saving runs from saveMemo through an optional unlock dialog
 * to storeMemo and finishSave, with m_saving blocking a second save. File imports and storage
 * finish later and continue on this widget.
 */
#include "ui/composer/input_widget.h"

#include "core/common/when_finished.h"
#include "core/journal/document_memo_service.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/link_preview/link_preview_service.h"
#include "core/media/media_service.h"
#include "core/platform/clipboard_service.h"
#include "core/platform/path_service.h"
#include "core/platform/platform_plugins.h"
#include "core/security/secure_text_controller.h"
#include "core/security/secured_markers.h"
#include "core/security/security_service.h"
#include "core/security/sensitive_detector.h"
#include "ui/common/line_icons.h"
#include "ui/composer/attachment_tile.h"
#include "ui/composer/composer_text_edit.h"
#include "ui/composer/drop_overlay.h"
#include "ui/composer/secure_text_highlighter.h"
#include "ui/composer/url_chip.h"
#include "ui/markdown/markdown_editor_screen.h"
#include "ui/password/password_dialog.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcComposer, "tarno.composer")

constexpr int kStripHeight = AttachmentTile::kSize;
constexpr int kChipRowHeight = 36;
constexpr int kMenuRowHeight = 72;
constexpr int kMenuIconSize = 30;
constexpr int kResizeMs = 200;

const QRegularExpression &urlPattern() {
    static const QRegularExpression re(QStringLiteral(R"(https?://[^\s<>\[\]{}|\\^`"]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Whether a memo is stored; false too when the memo box cannot be read, as after the
// failure that is being handled.
bool isStored(const HiveService &journal, const QString &id) {
    try {
        return journal.getMemoById(id).has_value();
    } catch (const std::exception &) {
        return false;
    }
}

QToolButton *roundButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    QFont f = button->font();
    f.setPointSize(14);
    button->setFont(f);
    return button;
}

}  // namespace

InputWidget::InputWidget(MemoCommands &commands, const AppSettings &settings,
                         SecurityService &security, PlatformPlugins &platform, QWidget *parent)
    : QWidget(parent),
      m_platform(platform),
      m_commands(commands),
      m_settings(settings),
      m_security(security) {
    // The controller must exist before buildUi, which passes it to the highlighter. retranslate
    // and refresh come after buildUi because they use the widgets it creates.
    m_controller = new SecureTextEditingController(this);
    m_selectedDate = QDate::currentDate();
    setAcceptDrops(true);
    buildUi();
    retranslate();
    refresh();
    connect(&localeNotifier(), &LocaleNotifier::changed, this, &InputWidget::retranslate);
    // The home screen listens through its callbacks; tests and other hosts may use the signals.
    connect(this, &InputWidget::memoAdded, this, [this](const QString &id) {
        if (m_callbacks.onMemoAdded) {
            m_callbacks.onMemoAdded(id);
        }
    });
    connect(this, &InputWidget::quoteCancelled, this, [this] {
        if (m_callbacks.onQuoteCancelled) {
            m_callbacks.onQuoteCancelled();
        }
    });
    connect(this, &InputWidget::editCancelled, this, [this] {
        if (m_callbacks.onEditCancelled) {
            m_callbacks.onEditCancelled();
        }
    });
}

InputWidget::~InputWidget() {
    // The children outlive this class's part of the object: the field losing focus
    // while it is destroyed must not call back into it.
    disconnect(m_edit, nullptr, this, nullptr);
}

// Creates the menu row, the chip row and the bordered box from top to bottom, then the overlay and
// the animation, and wires the field's signals last. Which rows are shown is decided in refresh,
// apart from the schedule button.
void InputWidget::buildUi() {
    setObjectName(QStringLiteral("inputWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 12);
    root->setSpacing(6);

    m_menuRow = new QWidget(this);
    m_menuRow->setFixedHeight(kMenuRowHeight);
    auto *menuLayout = new QHBoxLayout(m_menuRow);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    m_fileButton = new QToolButton(m_menuRow);
    m_fileButton->setObjectName(QStringLiteral("menuFile"));
    m_fileButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_fileButton->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
    m_fileButton->setAutoRaise(true);
    connect(m_fileButton, &QToolButton::clicked, this, [this] {
        setMenuOpen(false);
        pickAnyFiles();
    });
    menuLayout->addWidget(m_fileButton);
    m_scheduleButton = new QToolButton(m_menuRow);
    m_scheduleButton->setObjectName(QStringLiteral("menuSchedule"));
    m_scheduleButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_scheduleButton->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
    m_scheduleButton->setAutoRaise(true);
    // Stays hidden until setScheduleAvailable(true) is called.
    m_scheduleButton->hide();
    connect(m_scheduleButton, &QToolButton::clicked, this, [this] {
        setMenuOpen(false);
        Q_EMIT scheduleRequested(m_selectedDate);
    });
    menuLayout->addWidget(m_scheduleButton);
    m_markdownButton = new QToolButton(m_menuRow);
    m_markdownButton->setObjectName(QStringLiteral("menuMarkdown"));
    m_markdownButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_markdownButton->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
    m_markdownButton->setAutoRaise(true);
    connect(m_markdownButton, &QToolButton::clicked, this, [this] {
        setMenuOpen(false);
        openMarkdownEditor();
    });
    menuLayout->addWidget(m_markdownButton);
    styleMenuIcons();
    menuLayout->addStretch();
    root->addWidget(m_menuRow);

    m_chipArea = new QScrollArea(this);
    m_chipArea->setFixedHeight(kChipRowHeight);
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setWidgetResizable(true);
    auto *chips = new QWidget(m_chipArea);
    m_chipLayout = new QHBoxLayout(chips);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the layout. rebuildChips inserts in front of it and
    // relies on it being there; the attachment strip works the same way.
    m_chipLayout->addStretch();
    m_chipArea->setWidget(chips);
    root->addWidget(m_chipArea);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("composerBox"));
    auto *box = new QVBoxLayout(m_box);
    box->setContentsMargins(14, 6, 8, 6);
    box->setSpacing(4);

    m_editBanner = new QWidget(m_box);
    auto *editLayout = new QHBoxLayout(m_editBanner);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addWidget(new QLabel(QStringLiteral("✎"), m_editBanner));
    m_editLabel = new QLabel(m_editBanner);
    editLayout->addWidget(m_editLabel, 1);
    QToolButton *cancelEditButton =
        roundButton(QStringLiteral("✕"), QStringLiteral("cancelEdit"), m_editBanner);
    connect(cancelEditButton, &QToolButton::clicked, this, &InputWidget::cancelEdit);
    editLayout->addWidget(cancelEditButton);
    box->addWidget(m_editBanner);

    m_quoteBanner = new QWidget(m_box);
    auto *quoteLayout = new QHBoxLayout(m_quoteBanner);
    quoteLayout->setContentsMargins(0, 0, 0, 0);
    m_quoteLabel = new QLabel(m_quoteBanner);
    m_quoteLabel->setWordWrap(true);
    m_quoteLabel->setForegroundRole(QPalette::PlaceholderText);
    quoteLayout->addWidget(m_quoteLabel, 1);
    QToolButton *cancelQuote =
        roundButton(QStringLiteral("✕"), QStringLiteral("cancelQuote"), m_quoteBanner);
    // The button only sends the signal. m_quote stays set until setQuotedMemo is called with
    // nothing or a save finishes.
    connect(cancelQuote, &QToolButton::clicked, this, &InputWidget::quoteCancelled);
    quoteLayout->addWidget(cancelQuote, 0, Qt::AlignTop);
    box->addWidget(m_quoteBanner);

    auto *textRow = new QHBoxLayout;
    m_edit = new ComposerTextEdit(m_box);
    m_edit->setObjectName(QStringLiteral("composerText"));
    new SecureTextHighlighter(m_edit->document(), m_controller);
    textRow->addWidget(m_edit, 1);
    m_inlineMenuButton =
        roundButton(QStringLiteral("+"), QStringLiteral("inlineMenuButton"), m_box);
    connect(m_inlineMenuButton, &QToolButton::clicked, this, &InputWidget::toggleMenu);
    textRow->addWidget(m_inlineMenuButton, 0, Qt::AlignBottom);
    box->addLayout(textRow);

    m_stripArea = new QScrollArea(m_box);
    m_stripArea->setObjectName(QStringLiteral("attachmentStrip"));
    m_stripArea->setFixedHeight(kStripHeight + 4);
    m_stripArea->setFrameShape(QFrame::NoFrame);
    m_stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripArea->setWidgetResizable(true);
    auto *strip = new QWidget(m_stripArea);
    m_stripLayout = new QHBoxLayout(strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(8);
    m_stripLayout->addStretch();
    m_stripArea->setWidget(strip);
    box->addWidget(m_stripArea);

    m_bottomRow = new QWidget(m_box);
    auto *bottom = new QHBoxLayout(m_bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_menuButton = roundButton(QStringLiteral("+"), QStringLiteral("menuButton"), m_bottomRow);
    connect(m_menuButton, &QToolButton::clicked, this, &InputWidget::toggleMenu);
    bottom->addWidget(m_menuButton);
    bottom->addStretch();
    box->addWidget(m_bottomRow);
    root->addWidget(m_box);

    // The overlay is in no layout, so dragEnterEvent and resizeEvent have to give it the widget's
    // rectangle.
    m_overlay = new DropOverlay(this);

    m_boxAnimation = new QVariantAnimation(this);
    m_boxAnimation->setDuration(kResizeMs);
    m_boxAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // While the animation runs, the box is pinned to each intermediate height. The finished
    // handler lifts both bounds again, so the layout can size the box to its content.
    connect(m_boxAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_box->setFixedHeight(value.toInt()); });
    connect(m_boxAnimation, &QVariantAnimation::finished, this, [this] {
        m_box->setMinimumHeight(0);
        m_box->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    connect(m_edit, &QPlainTextEdit::textChanged, this, &InputWidget::onTextChanged);
    connect(m_edit, &ComposerTextEdit::submitRequested, this, &InputWidget::saveMemo);
    // An edit takes precedence over a quote, so with both present the first Escape ends the edit
    // and a further one asks to drop the quote.
    connect(m_edit, &ComposerTextEdit::cancelRequested, this, [this] {
        if (m_editing) {
            cancelEdit();
        } else if (m_quote) {
            Q_EMIT quoteCancelled();
        }
    });
    connect(m_edit, &ComposerTextEdit::pasteRequested, this, &InputWidget::handleClipboardPaste);
    connect(m_edit, &ComposerTextEdit::imageInserted, this, &InputWidget::handleInsertedImage);
    connect(m_edit, &ComposerTextEdit::filesInserted, this, [this](const QStringList &paths) {
        // Passing this as the context runs the continuation on the widget's thread and drops it if
        // the widget is destroyed before the import ends.
        MediaService::importExternalFiles(m_commands.journal().paths(), paths)
            .then(this, [this](const ImportResult &imported) { appendImported(imported); });
    });
    connect(m_edit, &ComposerTextEdit::secureRequested, this, [this](int start, int end) {
        m_controller->markSecured({start, end});
    });
    connect(m_edit, &ComposerTextEdit::caretPlacedByClick, this, &InputWidget::onCaretPlaced);
    connect(m_edit, &ComposerTextEdit::focusChanged, this, [this](bool focused) {
        m_focused = focused;
        refresh();
    });
}

void InputWidget::setScheduleAvailable(bool available) {
    m_scheduleButton->setVisible(available);
}

void InputWidget::retranslate() {
    const AppLocalizations &texts = AppLocalizations::current();
    m_edit->setPlaceholderText(texts.composerHint());
    m_editLabel->setText(texts.composerEditing());
    m_fileButton->setText(texts.composerMenuFile());
    m_scheduleButton->setText(texts.composerSchedule());
    m_markdownButton->setText(texts.composerMarkdown());
    // The overlay looks up its caption while painting, so a repaint is enough to change its
    // language.
    m_overlay->update();
}

void InputWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange && m_boxAnimation != nullptr) {
        // The border and icon colours follow the theme; the first palette change comes
        // while the children are still being built (the animation is made last).
        styleMenuIcons();
        refresh();
    }
    QWidget::changeEvent(event);
}

// The colour is drawn into the icons, so they have to be made again whenever the palette changes.
void InputWidget::styleMenuIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_fileButton->setIcon(LineIcons::icon(LineIcons::Kind::file, kMenuIconSize, ink));
    m_scheduleButton->setIcon(LineIcons::icon(LineIcons::Kind::event, kMenuIconSize, ink));
    m_markdownButton->setIcon(LineIcons::icon(LineIcons::Kind::article, kMenuIconSize, ink));
}

// ---- Inputs ----------------------------------------------------------------------

void InputWidget::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
}

void InputWidget::setSelectedDay(const QDate &day) {
    m_selectedDate = day;
}

void InputWidget::setQuotedMemo(const std::optional<QuotedMemoInfo> &quote) {
    // Only a quote with a different id counts as started. Setting the same quote again updates its
    // data but does not pull the focus back to the field.
    const bool started = quote && (!m_quote || m_quote->id != quote->id);
    m_quote = quote;
    refresh();
    // A reply is written next, as after choosing Edit.
    if (started) {
        m_edit->setFocus();
    }
}

void InputWidget::cancelEdit() {
    // Reset before the signal goes out: a listener that answers with setEditingMemo(nullopt) then
    // finds no edit in progress, and the input is not cleared a second time.
    m_editing.reset();
    clearInputState();
    Q_EMIT editCancelled();
}

void InputWidget::setEditingMemo(const std::optional<Memo> &memo) {
    // Compared by id, so passing the memo already being edited replaces the stored copy but leaves
    // the user's typed text alone. Only a different memo loads the field, and only the end of a
    // running edit clears it.
    const bool changed = memo && (!m_editing || m_editing->id != memo->id);
    const bool ended = !memo && m_editing;
    // Assigned before applyEditingMemo, whose unlock callbacks compare against m_editing to see
    // whether the edit is still wanted.
    m_editing = memo;
    if (changed) {
        applyEditingMemo(*memo);
    } else if (ended) {
        clearInputState();
    }
    refresh();
}

void InputWidget::setMenuEnabled(bool enabled) {
    m_menuEnabled = enabled;
    // Without this an open menu row would stay on screen after both buttons that close it have
    // disappeared.
    if (!enabled) {
        setMenuOpen(false);
    }
    refresh();
}

// ---- Text listeners --------------------------------------------------------------

void InputWidget::onTextChanged() {
    const QString text = m_edit->toPlainText();
    // The field also reports changes that leave the text as it was, such as new formats from the
    // highlighter. Without the comparison, each of these would start the detection again.
    if (m_syncingText || text == m_controller->text()) {
        return;
    }
    // Both detectors read the controller's text and not the field, so it has to be updated first.
    m_controller->setText(text);
    detectUrls();
    detectSensitiveInfo();
    refresh();
}

// Offers a chip for each distinct link in the text that is not a link card yet. A link typed twice
// gets one chip.
void InputWidget::detectUrls() {
    QStringList found;
    for (const QRegularExpressionMatch &m : urlPattern().globalMatch(m_controller->text())) {
        const QString url = m.captured(0);
        if (!m_attachments.linkCards().contains(url) && !found.contains(url)) {
            found.append(url);
        }
    }
    // Neither list holds duplicates, so equal size plus containment means the same set. A mere
    // change of order keeps the existing chips and saves rebuilding them on every key press.
    const bool same = found.size() == m_urlChips.size() &&
                      std::all_of(found.cbegin(), found.cend(),
                                  [this](const QString &url) { return m_urlChips.contains(url); });
    if (!same) {
        m_urlChips = found;
        rebuildChips();
    }
}

void InputWidget::detectSensitiveInfo() {
    const QString &text = m_controller->text();
    if (text.trimmed().isEmpty() || !m_commands.journal().isOpen()) {
        return;
    }
    const QSet<SensitiveCategory> categories = SensitiveDetector::enabledCategories(m_settings);
    if (categories.isEmpty()) {
        return;
    }
    // No exclusions: while a number is typed digit by digit a weaker pattern secures
    // its first part, and the full match must still extend that range (markSecured
    // merges) instead of being dropped for overlapping it, which would leave the last
    // digits in clear.
    const QList<SensitiveMatch> matches = SensitiveDetector::detect(text, categories);
    for (const SensitiveMatch &match : matches) {
        // Text the user has opened by clicking on it stays in clear for the rest of this draft.
        // The comparison is exact, so typing one more digit makes it a different text, which is
        // secured again.
        if (!m_dismissedSecuredTexts.contains(match.text)) {
            m_controller->markSecured(match.range);
        }
    }
}

void InputWidget::onCaretPlaced(int position) {
    const QList<TextRange> &ranges = m_controller->securedRanges();
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        // Ranges are half open. For [5, 9) a click at 5 to 8 opens the range, while one at 9, just
        // behind it, leaves it closed.
        if (ranges[i].start <= position && position < ranges[i].end) {
            // The text has to be read before the range is removed, as its offsets come from that
            // range. Remembering it stops the next detection from securing the same text again.
            m_dismissedSecuredTexts.insert(
                m_controller->text().mid(ranges[i].start, ranges[i].length()));
            m_controller->removeSecured(i);
            // Removing a range changes the list being walked, so the loop must not continue.
            return;
        }
    }
}

// ---- Attachments -----------------------------------------------------------------

void InputWidget::handleClipboardPaste() {
    if (const std::optional<QStringList> files =
            ClipboardService::getClipboardFiles(m_platform.clipboard())) {
        MediaService::importExternalFiles(m_commands.journal().paths(), *files)
            .then(this, [this](const ImportResult &imported) { appendImported(imported); });
        return;
    }
    if (const std::optional<QByteArray> image =
            ClipboardService::getClipboardImage(m_platform.clipboard())) {
        MediaService::saveImageBytes(m_commands.journal().paths(), *image)
            .then(this, [this](const std::optional<QString> &path) {
                // An empty result means nothing was saved, and the attachments stay as they are.
                if (path) {
                    m_attachments.appendImage(*path);
                    rebuildStrip();
                    refresh();
                }
            });
        return;
    }
    if (const std::optional<QString> text =
            ClipboardService::getClipboardText(m_platform.clipboard())) {
        // Inserting through the cursor replaces a selection and triggers onTextChanged, so pasted
        // text is searched for links and sensitive parts like typed text.
        QTextCursor cursor = m_edit->textCursor();
        cursor.insertText(*text);
        m_edit->setTextCursor(cursor);
        m_edit->ensureCursorVisible();
    }
}

void InputWidget::handleInsertedImage(const QByteArray &bytes, const QString &mimeType) {
    // The extension is whatever follows the slash of the MIME type: image/png at millisecond 1234
    // gives 1234_clipboard_image.png.
    const QString name = QString::number(QDateTime::currentMSecsSinceEpoch()) +
                         QStringLiteral("_clipboard_image.") +
                         mimeType.section(QLatin1Char('/'), 1);
    MediaService::saveImageBytes(m_commands.journal().paths(), bytes, name)
        .then(this, [this](const std::optional<QString> &path) {
            if (path) {
                m_attachments.appendImage(*path);
                rebuildStrip();
                refresh();
            }
        });
}

void InputWidget::handleDroppedFiles(const QStringList &paths) {
    // With nothing to import, the overlay is taken down at once. Otherwise it stays up until the
    // import has ended, and so covers the wait.
    if (paths.isEmpty()) {
        m_dragging = false;
        m_overlay->hide();
        return;
    }
    MediaService::importExternalFiles(m_commands.journal().paths(), paths)
        .then(this, [this](const ImportResult &imported) {
            m_dragging = false;
            m_overlay->hide();
            appendImported(imported);
        });
}

void InputWidget::pickAnyFiles() {
    MediaService::pickAnyFiles(m_commands.journal().paths(), m_platform.fileDialogs())
        .then(this, [this](const ImportResult &imported) { appendImported(imported); });
}

// Picked, dropped and pasted files all end here. An empty import, such as a cancelled dialog,
// leaves the strip untouched.
void InputWidget::appendImported(const ImportResult &imported) {
    if (imported.isEmpty()) {
        return;
    }
    m_attachments.append(imported);
    rebuildStrip();
    refresh();
}

void InputWidget::convertUrlToLinkCard(const QString &url) {
    // The card is added before detectUrls runs below, since detection skips links that already
    // have one. Done later, the same link occurring again in the text would get a new chip.
    m_attachments.appendLinkCard(url);
    m_urlChips.removeAll(url);
    {
        // Each removal goes through the controller where it happens, so every secured
        // range follows every one of them; one before/after comparison of the whole
        // text cannot tell several removals apart. Until the field shows the result,
        // its change notices (the highlighter repaints on every removal) are ignored.
        const QScopedValueRollback<bool> syncing(m_syncingText, true);
        static const QRegularExpression blankLines(QStringLiteral("\n{2,}"));
        if (const qsizetype at = m_controller->text().indexOf(url); at >= 0) {
            m_controller->removeText({at, at + url.size()});
        }
        QList<TextRange> extraBreaks;
        for (const QRegularExpressionMatch &m : blankLines.globalMatch(m_controller->text())) {
            // Leaves the first break of each run. Taking the link out of "Hi\n\nLINK\n\nbye"
            // leaves four breaks at 2 to 6; removing [3, 6) gives "Hi\nbye".
            extraBreaks.append({m.capturedStart() + 1, m.capturedEnd()});
        }
        // Removed from back to front, so the offsets of the runs still to come stay valid.
        for (auto it = extraBreaks.crbegin(); it != extraBreaks.crend(); ++it) {
            m_controller->removeText(*it);
        }
        const QString &text = m_controller->text();
        // Finds the end of the last visible character. Text made only of white space gives 0, and
        // all of it is removed.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace()) {
            --end;
        }
        m_controller->removeText({end, text.size()});
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace()) {
            ++lead;
        }
        m_controller->removeText({0, lead});
        // onTextChanged ignores this call because m_syncingText is set, which is why both
        // detections are run by hand after the block.
        m_edit->setPlainText(m_controller->text());
    }
    // setPlainText leaves the caret at the start, and the user is expected to go on writing at the
    // end.
    m_edit->moveCursor(QTextCursor::End);
    detectUrls();
    detectSensitiveInfo();
    if (m_linkPreviews) {
        m_linkPreviews->fetchPreview(url);
    }
    // Needed even after detectUrls: that call rebuilds only when its result differs from
    // m_urlChips, and the converted link has already been taken out of that list. Its chip would
    // otherwise stay on screen.
    rebuildChips();
    rebuildStrip();
    refresh();
}

void InputWidget::dismissUrlChip(const QString &url) {
    m_urlChips.removeAll(url);
    rebuildChips();
    refresh();
}

void InputWidget::removeMedia(const QString &kind, int index) {
    // The index counts within its kind. Removing an item shifts those behind it, so the strip is
    // rebuilt to give every tile its current index.
    m_attachments.removeMedia(kind, index);
    rebuildStrip();
    refresh();
}

void InputWidget::toggleMediaSecurity(const QString &kind, int index) {
    m_attachments.toggleSecured(kind, index);
    // The number of tiles stays the same, so neither the height nor the visibility of a row
    // changes and no refresh is needed.
    rebuildStrip();
}

void InputWidget::dragEnterEvent(QDragEnterEvent *event) {
    // A drag without URLs is not accepted, so no overlay appears for it.
    if (!event->mimeData()->hasUrls()) {
        return;
    }
    event->acceptProposedAction();
    m_dragging = true;
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
}

void InputWidget::dragLeaveEvent(QDragLeaveEvent *event) {
    m_dragging = false;
    m_overlay->hide();
    QWidget::dragLeaveEvent(event);
}

void InputWidget::dropEvent(QDropEvent *event) {
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    // Called even with an empty list, as after dropping a web link, because handleDroppedFiles
    // also takes the overlay down.
    handleDroppedFiles(paths);
}

void InputWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

// ---- Menu ------------------------------------------------------------------------

void InputWidget::toggleMenu() {
    if (m_menuEnabled) {
        setMenuOpen(!m_menuOpen);
    }
}

void InputWidget::setMenuOpen(bool open) {
    m_menuOpen = open;
    refresh();
}

// ---- Saving ----------------------------------------------------------------------

void InputWidget::saveMemo() {
    // Pressing Enter again while the unlock dialog is open or the memo is being stored does
    // nothing. Each way out of the save has to clear m_saving, or no later memo could be saved.
    if (m_saving) {
        return;
    }
    if (m_controller->text().trimmed().isEmpty() && m_attachments.isEmpty()) {
        return;
    }
    m_saving = true;
    // Secured text and secured media both need the key, so one secured image is enough to ask for
    // it.
    const bool needsKey =
        !m_controller->securedRanges().isEmpty() || !m_attachments.securedMedia().isEmpty();
    if (needsKey && !m_security.isUnlocked()) {
        // A dismissed dialog only releases the flag. The draft stays in the field and can be sent
        // again.
        ensureUnlocked([this] { storeMemo(); }, [this] { m_saving = false; });
        return;
    }
    storeMemo();
}

// Runs then once the service is unlocked and otherwise when it is not. Only the virgin and
// recovery states open the dialog; any other state calls otherwise at once, before this function
// returns. Callers test isUnlocked first.
void InputWidget::ensureUnlocked(std::function<void()> then, std::function<void()> otherwise) {
    const SecurityState state = m_security.state();
    if (state != SecurityState::virgin && state != SecurityState::recovery) {
        otherwise();
        return;
    }
    auto *dialog = new PasswordDialog(state == SecurityState::recovery, m_security, window());
    dialog->openAsync().then(this, [this, then, otherwise](bool ok) {
        // The dialog's answer alone is not enough: then relies on the key, so the service is asked
        // as well.
        if (ok && m_security.isUnlocked()) {
            then();
        } else {
            otherwise();
        }
    });
}

void InputWidget::storeMemo() {
    SecuredMarkers::Saved saved;
    try {
        // Only text without ranges or locked spans is trimmed here. Their offsets count from the
        // untrimmed text: in "  pin 1234" the digits are [6, 10), but after trimming they would be
        // [4, 8).
        saved = m_controller->securedRanges().isEmpty() && m_controller->lockedSpans().isEmpty()
                    ? SecuredMarkers::Saved{m_controller->text().trimmed(), {}}
                    : SecuredMarkers::save(m_controller->text(), m_controller->securedRanges(),
                                           m_controller->lockedSpans(), m_security);
    } catch (const std::exception &error) {
        qCWarning(lcComposer).noquote()
            << "[InputWidget] save: sealing secured text failed:" << error.what();
        // Nothing has been stored or cleared yet, so releasing the flag is enough to let the user
        // try again.
        m_saving = false;
        Q_EMIT noticeRequested(AppLocalizations::current().composerSaveFailed());
        return;
    }

    const DateTime now = DateTime::now();
    const std::optional<Memo> editing = m_editing;
    // An edit is stored as a new memo with its own id, keeping the day and timestamp of the
    // version it replaces. A new memo gets the selected day at midnight and the current time as
    // its timestamp.
    Memo memo(Memo::newId(),
              editing ? editing->date : DateTime::fromLocal(m_selectedDate, QTime(0, 0)),
              editing ? editing->timestamp : now, saved.content, now);
    memo.imagePaths = m_attachments.imagePaths();
    memo.videoPaths = m_attachments.videoPaths();
    memo.audioPaths = m_attachments.audioPaths();
    memo.filePaths = m_attachments.filePaths();
    memo.linkCardUrls = m_attachments.linkCards();
    memo.securedMediaIndices = m_attachments.securedMedia();
    memo.encryptedSegments = saved.segments;
    // A quote chosen now wins. Without one, an edit carries over the quote of the old version,
    // which would otherwise be lost because the memo is built from scratch.
    if (m_quote) {
        memo.quotedMemoId = m_quote->id;
        memo.quotedMemoDate = m_quote->date;
        memo.quotedMemoPreview = m_quote->preview;
    } else if (editing) {
        memo.quotedMemoId = editing->quotedMemoId;
        memo.quotedMemoDate = editing->quotedMemoDate;
        memo.quotedMemoPreview = editing->quotedMemoPreview;
    }
    if (editing) {
        // Points to the first version and not the previous one: editing A gives B with origin A,
        // and editing B gives C, again with origin A.
        memo.originId = editing->originId ? editing->originId : std::optional<QString>(editing->id);
    }

    const QString id = memo.id;
    // Copied now, because m_editing may have changed by the time the store finishes.
    const std::optional<QString> replacedId =
        editing ? std::optional<QString>(editing->id) : std::nullopt;
    whenFinished(
        m_commands.saveMemo(memo, replacedId), this, [this, id, replacedId](QFuture<void> saved) {
            QString error;
            bool failed = false;
            try {
                // Rethrows an exception kept in the future, which is how a failed store becomes
                // visible here.
                saved.waitForFinished();
            } catch (const std::exception &e) {
                failed = true;
                error = QString::fromUtf8(e.what());
            }
            if (!failed) {
                finishSave(id, replacedId.has_value());
                return;
            }
            if (replacedId && isStored(m_commands.journal(), id)) {
                // The new version is stored; only retiring the old one failed, so the
                // edit is done and the user has both versions.
                qCWarning(lcComposer).noquote()
                    << "[InputWidget] edit: retiring version" << *replacedId << "failed:" << error;
                finishSave(id, true);
                return;
            }
            qCWarning(lcComposer).noquote()
                << "[InputWidget] save: storing the memo failed:" << error;
            // The input is left as it was, so the user can send the same memo again.
            m_saving = false;
            Q_EMIT noticeRequested(AppLocalizations::current().composerSaveFailed());
        });
}

void InputWidget::finishSave(const QString &id, bool wasEditing) {
    // The edit and the quote are spent even before the home screen answers the
    // signals below, so the next memo can never retire the same version again.
    m_editing.reset();
    m_quote.reset();
    clearInputState();
    m_saving = false;
    // The signals go out only after the state has been cleared, so a listener that sets a new edit
    // or quote does not have it wiped. memoAdded comes last and follows a new memo and an edit
    // alike.
    if (wasEditing) {
        Q_EMIT editCancelled();
    } else {
        Q_EMIT quoteCancelled();
    }
    Q_EMIT memoAdded(id);
}

// ---- Editing ---------------------------------------------------------------------

void InputWidget::applyEditingMemo(const Memo &memo) {
    // A marker without stored segments is ordinary text and needs no key.
    const bool hasSecured =
        SecuredMarkers::containsMarker(memo.content) && !memo.encryptedSegments.isEmpty();
    if (hasSecured && !m_security.isUnlocked()) {
        const QString id = memo.id;
        ensureUnlocked(
            [this, id] {
                // The dialog may be answered after the edit was cancelled or another memo was
                // chosen, so the memo is loaded only if it is still the one being edited.
                if (m_editing && m_editing->id == id) {
                    loadEditingMemo(*m_editing);
                }
            },
            [this, id] {
                // Without the key the memo never reached the field; an edit left open
                // would store whatever the field holds in its place.
                if (m_editing && m_editing->id == id) {
                    m_editing.reset();
                    refresh();
                    Q_EMIT editCancelled();
                }
            });
        return;
    }
    loadEditingMemo(memo);
}

void InputWidget::loadEditingMemo(const Memo &memo) {
    // Starts with the content as it stands and no ranges, which is the result for a memo without
    // secured parts.
    SecuredMarkers::Restored restored{memo.content, {}, {}};
    if (SecuredMarkers::containsMarker(memo.content) && !memo.encryptedSegments.isEmpty() &&
        m_security.isUnlocked()) {
        restored = SecuredMarkers::restore(memo.content, memo.encryptedSegments, m_security);
    }
    // The old ranges go first, since their offsets belong to the previous text. setPlainText then
    // runs onTextChanged, which gives the controller the new text, and only after that do the
    // restored offsets fit.
    m_controller->clearSecuredRanges();
    m_edit->setPlainText(restored.text);
    for (const TextRange &range : std::as_const(restored.securedRanges)) {
        m_controller->markSecured(range);
    }
    // Segments this key cannot open travel through the edit untouched.
    m_controller->setLockedSpans(restored.lockedSpans);
    m_attachments.assign(memo.imagePaths, memo.videoPaths, memo.audioPaths, memo.filePaths,
                         memo.securedMediaIndices, memo.linkCardUrls);
    m_edit->moveCursor(QTextCursor::End);
    m_edit->setFocus();
    rebuildStrip();
    refresh();
}

// Empties the draft but leaves m_editing and m_quote alone; callers that end an edit or a save
// reset those themselves.
void InputWidget::clearInputState() {
    m_controller->clearSecuredRanges();
    m_edit->clear();
    m_attachments.clear();
    m_urlChips.clear();
    // Dismissals last for one draft only: a number opened in this memo is secured again when it is
    // typed in the next.
    m_dismissedSecuredTexts.clear();
    rebuildChips();
    rebuildStrip();
    refresh();
}

// ---- Presentation ----------------------------------------------------------------

void InputWidget::refresh() {
    // Measured before any row is shown or hidden, as the animation has to start from the height
    // the user sees now.
    const int boxHeight = m_box->height();
    m_expanded = m_focused || m_menuOpen || !m_attachments.isEmpty() || m_quote || m_editing ||
                 !m_controller->text().isEmpty();
    m_menuRow->setVisible(m_menuOpen);
    m_chipArea->setVisible(!m_urlChips.isEmpty());
    m_editBanner->setVisible(m_editing.has_value());
    // The edit banner takes the place of the quote banner, although the quote stays set and is
    // still stored with the memo.
    m_quoteBanner->setVisible(m_quote.has_value() && !m_editing);
    if (m_quote) {
        // Masked before it is split and shown. At most three lines appear: a preview of five lines
        // shows the first three with an ellipsis after the third.
        const QString preview = SecuredMarkers::masked(m_quote->preview);
        const QStringList lines = preview.split(QLatin1Char('\n'));
        QString shown = lines.mid(0, 3).join(QLatin1Char('\n'));
        if (lines.size() > 3) {
            shown += QStringLiteral("…");
        }
        m_quoteLabel->setText(shown);
    }
    // One menu button at a time: the inline one beside the text while the box is collapsed, the
    // one in the bottom row once it is expanded. With the menu disabled neither is shown.
    m_inlineMenuButton->setVisible(!m_expanded && m_menuEnabled);
    m_stripArea->setVisible(m_expanded && !m_attachments.isEmpty());
    m_bottomRow->setVisible(m_expanded && m_menuEnabled);
    m_menuButton->setText(m_menuOpen ? QStringLiteral("✕") : QStringLiteral("+"));
    const QColor border = palette().color(m_focused ? QPalette::Highlight : QPalette::Mid);
    // The rule names the box by its object name, so the frames and fields inside it do not get a
    // border of their own.
    m_box->setStyleSheet(
        QStringLiteral("#composerBox { border: %1px solid %2; border-radius: 24px; }")
            .arg(m_focused ? 2 : 1)
            .arg(border.name()));
    animateBox(boxHeight);
}

void InputWidget::animateBox(int fromHeight) {
    // A hidden widget has no height worth animating; the layout gives the box its size when it is
    // shown.
    if (!isVisible()) {
        return;
    }
    // An interrupted animation leaves the box pinned, and stop() does not send finished. Lifting
    // the bounds here keeps the early return below from freezing the box at an intermediate
    // height.
    m_box->setMinimumHeight(0);
    m_box->setMaximumHeight(QWIDGETSIZE_MAX);
    const int to = m_box->sizeHint().height();
    if (to == fromHeight) {
        m_boxAnimation->stop();
        return;
    }
    m_boxAnimation->stop();
    // A refresh in mid-run goes on from the current height: with the box at 90 on its way to 140
    // and a new target of 120, it moves from 90 to 120 over the full duration.
    m_boxAnimation->setStartValue(fromHeight);
    m_boxAnimation->setEndValue(to);
    m_boxAnimation->start();
}

void InputWidget::rebuildChips() {
    // Stops at one item, the trailing stretch. With three chips the count is 4, and three items
    // are taken.
    while (m_chipLayout->count() > 1) {
        QLayoutItem *item = m_chipLayout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // Hidden at once so that old and new chips are never seen together; deletion waits for
            // the event loop. The layout item itself belongs to the caller after takeAt.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const QString &url : std::as_const(m_urlChips)) {
        auto *chip = new UrlChip(url, m_chipArea->widget());
        // Queued, because both slots rebuild the row and so discard the chip that sent the signal.
        // They run after its own handler has returned.
        connect(chip, &UrlChip::convertRequested, this, &InputWidget::convertUrlToLinkCard,
                Qt::QueuedConnection);
        connect(chip, &UrlChip::dismissRequested, this, &InputWidget::dismissUrlChip,
                Qt::QueuedConnection);
        // The position just before the stretch, which keeps the chips in list order.
        m_chipLayout->insertWidget(m_chipLayout->count() - 1, chip);
    }
}

void InputWidget::rebuildStrip() {
    while (m_stripLayout->count() > 1) {
        QLayoutItem *item = m_stripLayout->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *strip = m_stripArea->widget();
    const auto kindOf = [](const QString &kind) {
        if (kind == ComposerAttachments::kImage)
            return AttachmentTile::Kind::image;
        if (kind == ComposerAttachments::kVideo)
            return AttachmentTile::Kind::video;
        if (kind == ComposerAttachments::kAudio)
            return AttachmentTile::Kind::audio;
        // Any kind that is not an image, video or audio is drawn as a file.
        return AttachmentTile::Kind::file;
    };
    for (const ComposerAttachments::MediaItem &item : m_attachments.mediaItems()) {
        QString absolute;
        // A path that cannot be resolved costs only its own tile's picture; the rest of the strip
        // is still built and the tile can still be removed.
        try {
            absolute = m_commands.journal().paths().toAbsolute(item.path);
        } catch (const std::exception &) {
            absolute.clear();  // drawn as a broken tile
        }
        auto *tile =
            new AttachmentTile(kindOf(item.kind), absolute, MediaService::displayName(item.path),
                               m_attachments.isSecured(item.kind, item.index), strip);
        // Copied into the handlers. The index holds for this build of the strip only, so every
        // change to the media list has to be followed by a rebuild.
        const QString kind = item.kind;
        const int index = item.index;
        // Queued: the tile that asks is replaced while the strip is rebuilt.
        connect(
            tile, &AttachmentTile::removeRequested, this,
            [this, kind, index] { removeMedia(kind, index); }, Qt::QueuedConnection);
        connect(
            tile, &AttachmentTile::securityToggleRequested, this,
            [this, kind, index] { toggleMediaSecurity(kind, index); }, Qt::QueuedConnection);
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, tile);
    }
    for (const QString &url : m_attachments.linkCards()) {
        // A card passes its full link as the path and the host as the label. It is never secured,
        // and its request to toggle protection is not connected.
        auto *tile = new AttachmentTile(AttachmentTile::Kind::linkCard, url, UrlChip::hostOf(url),
                                        false, strip);
        connect(
            tile, &AttachmentTile::removeRequested, this,
            [this, url] {
                // Removed by link and not by index, so the request stays correct even if other
                // cards have gone in the meantime.
                m_attachments.removeLinkCard(url);
                rebuildStrip();
                refresh();
            },
            Qt::QueuedConnection);
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, tile);
    }
}

void InputWidget::openMarkdownEditor() {
    MarkdownEditorScreen *editor =
        MarkdownEditorScreen::pushFullWindow(this, m_commands, m_platform, {});
    connect(editor, &MarkdownEditorScreen::finished, this,
            [this](const std::optional<NewDocument> &result) {
                // Leaving the editor without a document stores nothing. The draft in the composer
                // is not touched in either case.
                if (result) {
                    saveMarkdownMemo(*result);
                }
            });
}

// Stores the document on the selected day, bypassing saveMemo and its flag. Failures can arrive in
// two ways, and each shows the same notice: an exception thrown while the work is being started,
// or one kept in the future.
void InputWidget::saveMarkdownMemo(const NewDocument &document) {
    const MarkdownFileStore files;
    try {
        whenFinished(
            DocumentMemoService(files, m_commands)
                .createDocument(document.mdContent, document.title,
                                DateTime::fromLocal(m_selectedDate, QTime(0, 0))),
            this, [this](QFuture<Memo> stored) {
                try {
                    // result() rethrows a failure of the store, so memoAdded is sent only for a
                    // document that has its memo.
                    Q_EMIT memoAdded(stored.result().id);
                } catch (const std::exception &e) {
                    qCWarning(lcComposer).noquote()
                        << "[InputWidget] storing the document memo failed:" << e.what();
                    Q_EMIT noticeRequested(AppLocalizations::current().composerSaveFailed());
                }
            });
    } catch (const std::exception &e) {
        qCWarning(lcComposer).noquote() << "[InputWidget] writing the document failed:" << e.what();
        Q_EMIT noticeRequested(AppLocalizations::current().composerSaveFailed());
    }
}
