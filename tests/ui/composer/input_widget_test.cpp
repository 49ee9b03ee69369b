/*
 * Drives a live InputWidget with synthetic key, mouse and context menu events, then checks the
 * text, the attachments and the memos that reach the journal. init() builds a fresh directory,
 * fake platform services, security service and widget before every test function and data row, and
 * cleanup() takes them down again, while the journal and settings objects live for the whole run.
 * Saving is asynchronous, so tests wait on the memoAdded signal or poll with QTRY macros before
 * they read results. Most saves go through typeAndSave(), and tests that encrypt text call
 * unlock() first.
 */
#include "ui/composer/input_widget.h"

#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/journal/memo_commands.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_plugins.h"
#include "core/security/crypto.h"
#include "core/security/secure_text_controller.h"
#include "core/security/secured_markers.h"
#include "core/security/security_service.h"
#include "core/settings/app_settings.h"
#include "support/await.h"
#include "support/fake_credential_store.h"
#include "ui/composer/attachment_tile.h"
#include "ui/composer/composer_text_edit.h"
#include "ui/password/password_dialog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("demo-pass");

// Tests fill `content` directly and the widget sees it on its next read(). setText() replaces only
// the text, so file paths placed earlier stay.
class FakeClipboard : public Clipboard {
public:
    ClipboardContent read() override { return content; }
    void setText(const QString &text) override { content.text = text; }
    ClipboardContent content;
};

}  // namespace

class InputWidgetTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeClipboard> m_clipboard;
    PlatformPlugins m_platform;
    // Members are initialised in declaration order, and m_settings and m_commands take m_journal
    // (and m_platform) in their initialisers, so these two must stay above them. The settings box
    // is requested here before init() has opened the journal on a directory.
    HiveService m_journal;
    AppSettings m_settings{m_journal.settingsBox(), m_platform};
    MemoCommands m_commands{m_journal};
    // Rebuilt for each test together with the credential store and the journal directory, so a
    // password set by unlock() in one test is not meant to reach the next.
    std::unique_ptr<SecurityService> m_security;
    std::unique_ptr<InputWidget> m_widget;

    ComposerTextEdit *edit() {
        return m_widget->findChild<ComposerTextEdit *>(QStringLiteral("composerText"));
    }

    // Sets up a new password instead of entering an existing one, which fits the empty state
    // init() leaves. It passes its own limit of 60000, where the other await() calls here use the
    // default.
    void unlock() { await(m_security->setupPassword(kPassword), 60000); }

    // Types `text`, presses Enter and returns the stored memo.
    Memo typeAndSave(const QString &text) {
        // The spy must exist before the key press, or a signal emitted during the press would be
        // missed. For the same reason the spy is checked for emptiness before wait(), which
        // returns true only for a further emission.
        QSignalSpy added(m_widget.get(), &InputWidget::memoAdded);
        QTest::keyClicks(edit(), text);
        QTest::keyClick(edit(), Qt::Key_Return);
        if (added.isEmpty() && !added.wait(5000)) {
            // QVERIFY returns from the enclosing function without a value, so it cannot be used in
            // one that returns a Memo. qFatal ends the whole run instead.
            qFatal("no memo was added");
        }
        // The signal's first argument is the id of the new memo. The lookup is dereferenced
        // unchecked, so it relies on the memo being readable from the journal once memoAdded has
        // fired.
        return *m_journal.getMemoById(added.first().first().toString());
    }

    // Returns the tiles that are not hidden, from left to right. findChildren() gives no layout
    // order, so sorting by x is what lets tests treat tiles()[1] as the second attachment.
    // Positions come from the layout, so wait for the expected count before indexing.
    QList<AttachmentTile *> tiles() {
        QList<AttachmentTile *> shown;
        for (AttachmentTile *tile : m_widget->findChildren<AttachmentTile *>()) {
            if (!tile->isHidden()) {
                shown.append(tile);
            }
        }
        std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        return shown;
    }

private Q_SLOTS:
    // Redirects QStandardPaths to test locations, which keeps the run away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The fakes go into m_platform and the journal is opened before the security service and the
    // widget are built from them. The wait for exposure at the end ensures the window is on screen
    // with its geometry settled before events are sent to positions inside it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_platform.setCredentialStore(std::make_shared<FakeCredentialStore>());
        m_clipboard = std::make_shared<FakeClipboard>();
        m_platform.setClipboard(m_clipboard);
        m_journal.init(m_dir->path());
        m_security = std::make_unique<SecurityService>(m_journal, m_platform);
        m_widget = std::make_unique<InputWidget>(m_commands, m_settings, *m_security, m_platform);
        m_widget->resize(600, 300);
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    }

    // Tears down in the reverse order of init(): the widget was built on the security service, and
    // that on the journal. The journal is closed before the temporary directory holding its files
    // is deleted.
    void cleanup() {
        m_widget.reset();
        m_security.reset();
        m_journal.close();
        m_dir.reset();
    }

    void enter_savesMemoForSelectedDay_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("enter") << int(Qt::NoModifier);
        QTest::newRow("ctrl+enter") << int(Qt::ControlModifier);
    }
    // Runs once per modifier row, since plain Enter and Ctrl+Enter must both save. The memo's day
    // comes from the selected date while its timestamp is the current time, so the two are checked
    // separately.
    void enter_savesMemoForSelectedDay() {
        QFETCH(int, modifiers);
        const QDate day(2026, 3, 14);
        m_widget->setSelectedDay(day);
        const QuotedMemoInfo quote{QStringLiteral("q-1"),
                                   DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 0)),
                                   QStringLiteral("older memo")};
        m_widget->setQuotedMemo(quote);
        QSignalSpy added(m_widget.get(), &InputWidget::memoAdded);
        QSignalSpy quoteCancelled(m_widget.get(), &InputWidget::quoteCancelled);
        // Taken before typing, so it is a lower bound for the memo's timestamp.
        const DateTime before = DateTime::now();

        // The two leading spaces and the trailing one must be gone from the stored content, while
        // the inner spaces and the tag stay.
        QTest::keyClicks(edit(), QStringLiteral("  Buy milk #errand "));
        QTest::keyClick(edit(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QVERIFY(added.wait(5000));

        const std::optional<Memo> memo = m_journal.getMemoById(added.first().first().toString());
        QVERIFY(memo);
        QCOMPARE(memo->content, QStringLiteral("Buy milk #errand"));
        QVERIFY(memo->isOnDate(day));
        QVERIFY(memo->timestamp.microsSinceEpoch() >= before.microsSinceEpoch());
        QCOMPARE(memo->createdAt, memo->timestamp);
        QCOMPARE(memo->quotedMemoId, quote.id);
        QCOMPARE(memo->quotedMemoDate, quote.date);
        QCOMPARE(memo->quotedMemoPreview, quote.preview);
        QVERIFY(!memo->originId);
        QVERIFY(memo->encryptedSegments.isEmpty());
        // Saving uses up the quote: the widget reports its end once, so the next memo does not
        // carry it.
        QCOMPARE(quoteCancelled.size(), 1);
        QCOMPARE(edit()->toPlainText(), QString());
        QCOMPARE(m_journal.getAllMemos().size(), 1);
    }

    void shiftEnter_insertsLineBreak_andBlankTextSavesNothing() {
        QTest::keyClicks(edit(), QStringLiteral("first"));
        QTest::keyClick(edit(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(edit(), QStringLiteral("second"));
        QCOMPARE(edit()->toPlainText(), QStringLiteral("first\nsecond"));
        // The controller keeps its own view of the text, and secured ranges are offsets into it,
        // so it has to agree with the editor on line breaks too.
        QCOMPARE(m_widget->textController()->text(), QStringLiteral("first\nsecond"));

        edit()->clear();
        QTest::keyClicks(edit(), QStringLiteral("    "));
        QTest::keyClick(edit(), Qt::Key_Return);
        // A save that must not happen gives no signal to wait for, so the test lets the event loop
        // run for a short fixed time before it looks.
        QTest::qWait(50);
        QVERIFY(m_journal.getAllMemos().isEmpty());
        QVERIFY(!m_widget->isSaving());
    }

    void trimmedTextWithSecuredSpan_storesMarkerZeroAndOneSegment() {
        unlock();
        QTest::keyClicks(edit(), QStringLiteral("  hello secret world  "));
        // Ranges are half open and count from the untrimmed text: two spaces, "hello" and a space
        // put "secret" at 8 to 14. Trimming drops two leading characters, so the span must move to
        // 6 to 14 minus 2, that is 12, before it is swapped for its marker.
        m_widget->textController()->markSecured({8, 14});
        // Types nothing and only presses Enter, so the span marked above is saved as it stands.
        const Memo memo = typeAndSave(QString());
        QCOMPARE(memo.content, QStringLiteral("hello {{SECURED:0}} world"));
        QCOMPARE(memo.encryptedSegments.size(), 1);
        QCOMPARE(m_security->decryptText(memo.encryptedSegments.first()), QStringLiteral("secret"));
        QVERIFY(m_widget->textController()->securedRanges().isEmpty());
    }

    // unlock() is left out on purpose, so saving a secured span has to ask for a password.
    // Cancelling must end the saving state, store nothing, and leave both the text and its secured
    // span for another try.
    void securedTextWithoutPassword_asksAndKeepsTheTextWhenCancelled() {
        QTest::keyClicks(edit(), QStringLiteral("pin 4321"));
        m_widget->textController()->markSecured({4, 8});
        QTest::keyClick(edit(), Qt::Key_Return);
        PasswordDialog *dialog = nullptr;
        // The dialog is looked up from the window and polled for, because it need not exist yet
        // when the key press returns.
        QTRY_VERIFY((dialog = m_widget->window()->findChild<PasswordDialog *>()) != nullptr);
        dialog->reject();
        QTRY_VERIFY(!m_widget->isSaving());
        QVERIFY(m_journal.getAllMemos().isEmpty());
        QCOMPARE(edit()->toPlainText(), QStringLiteral("pin 4321"));
        QCOMPARE(m_widget->textController()->securedRanges().size(), 1);
    }

    void quoteOrEdit_focusesTheText_andEscapeEndsIt_data() {
        QTest::addColumn<bool>("editing");
        QTest::newRow("quote") << false;
        QTest::newRow("edit") << true;
    }
    // Both modes must pull focus into the text, and Escape must emit the cancel signal of the
    // active mode and not the other.
    void quoteOrEdit_focusesTheText_andEscapeEndsIt() {
        QFETCH(bool, editing);
        // Gives the focus to another widget first, so the later check shows that starting a quote
        // or an edit moved it.
        auto *elsewhere = new QPushButton(m_widget.get());
        elsewhere->setFocus();
        QSignalSpy quoteCancelled(m_widget.get(), &InputWidget::quoteCancelled);
        QSignalSpy editCancelled(m_widget.get(), &InputWidget::editCancelled);
        const DateTime at = DateTime::fromLocal(QDate(2026, 3, 1), QTime(9, 0));
        if (editing) {
            const Memo memo(Memo::newId(), at, at, QStringLiteral("older memo"), at);
            await(m_journal.addMemo(memo));
            m_widget->setEditingMemo(memo);
        } else {
            m_widget->setQuotedMemo(
                QuotedMemoInfo{QStringLiteral("q-1"), at, QStringLiteral("older memo")});
        }
        // Asks the widget for its focus child, not the application for the active focus, so the
        // result does not depend on the window being activated by the desktop.
        QCOMPARE(m_widget->focusWidget(), edit());
        QTest::keyClick(edit(), Qt::Key_Escape);
        QCOMPARE(quoteCancelled.size(), editing ? 0 : 1);
        QCOMPARE(editCancelled.size(), editing ? 1 : 0);
        // Only the editing row is tested here, since starting an edit fills the composer with the
        // old memo and cancelling must empty it. The quote row passes whatever the text is.
        QVERIFY(edit()->toPlainText().isEmpty() || !editing);
    }

    // An edit is stored as a new memo with a new id that keeps the old date, timestamp, images and
    // secured media. originId names the first version, and the replaced memo is removed and leaves
    // a tombstone.
    void edit_keepsDateTimestampOrigin_andLeavesTombstone() {
        unlock();
        const DateTime date = DateTime::fromLocal(QDate(2026, 2, 2), QTime(0, 0));
        const DateTime stamp = DateTime::fromLocal(QDate(2026, 2, 2), QTime(7, 30));
        // Builds the stored form that the widget must read back: characters 5 to 9, "1111", become
        // marker 0 and one encrypted segment.
        const SecuredMarkers::Saved saved =
            SecuredMarkers::save(QStringLiteral("card 1111 ok"), {{5, 9}}, *m_security);
        Memo original(Memo::newId(), date, stamp, saved.content, stamp);
        original.encryptedSegments = saved.segments;
        original.imagePaths = {QStringLiteral("memo_images/a.png")};
        // Entries are "img:" plus an index into imagePaths, so this one marks the single image
        // above. No image file is created, as the test compares only the path strings.
        original.securedMediaIndices = {QStringLiteral("img:0")};
        await(m_journal.addMemo(original));

        QSignalSpy editCancelled(m_widget.get(), &InputWidget::editCancelled);
        m_widget->setEditingMemo(original);
        QCOMPARE(edit()->toPlainText(), QStringLiteral("card 1111 ok"));
        QCOMPARE(m_widget->textController()->securedRanges(), (QList<TextRange>{{5, 9}}));
        QCOMPARE(m_widget->attachments().securedMedia(), QStringList{QStringLiteral("img:0")});

        // Moving to the end puts the "!" after "ok", outside the secured span, so the marker in
        // the new content stays where it was.
        edit()->moveCursor(QTextCursor::End);
        const Memo first = typeAndSave(QStringLiteral("!"));
        QVERIFY(first.id != original.id);
        QCOMPARE(first.date, original.date);
        QCOMPARE(first.timestamp, original.timestamp);
        QCOMPARE(first.originId, original.id);
        QCOMPARE(first.content, QStringLiteral("card {{SECURED:0}} ok!"));
        QCOMPARE(first.imagePaths, original.imagePaths);
        QCOMPARE(first.securedMediaIndices, original.securedMediaIndices);
        QVERIFY(m_journal.isTombstoned(original.id));
        QVERIFY(!m_journal.getMemoById(original.id));
        QCOMPARE(editCancelled.size(), 1);

        // The composer is done with the edit even before the home screen answers, and a
        // second edit keeps the first version's origin.
        const Memo plain = typeAndSave(QStringLiteral("a new memo"));
        QVERIFY(!plain.originId);
        m_widget->setEditingMemo(first);
        edit()->moveCursor(QTextCursor::End);
        const Memo second = typeAndSave(QStringLiteral("?"));
        // The origin is copied from the first edit, not set to its id, so a chain of edits keeps
        // pointing at the very first memo.
        QCOMPARE(second.originId, original.id);
        // Two remain: the plain memo and the second edit. The original and the first edit have
        // each been replaced.
        QCOMPARE(m_journal.getAllMemos().size(), 2);
    }

    // A segment encrypted under another key cannot be shown, so the composer holds a locked token
    // in its place. Saving must write the same segment back, or an edit elsewhere in the memo
    // would lose the secret.
    void edit_segmentThatDoesNotOpen_isStoredBackUnchanged() {
        unlock();
        const std::optional<SecretKey> otherKey =
            SecretKey::fromBytes(Crypto::randomBytes(SecretKey::kSize));
        const QString foreign = Crypto::encryptSegment(*otherKey, QStringLiteral("old secret"));
        const DateTime stamp = DateTime::fromLocal(QDate(2026, 2, 2), QTime(7, 30));
        Memo original(Memo::newId(), stamp, stamp,
                      QStringLiteral("a {{SECURED:0}} b {{SECURED:1}} c"), stamp);
        // Marker 0 gets the segment that cannot be opened and marker 1 one that can, so a single
        // load covers both paths.
        original.encryptedSegments = {foreign, m_security->encryptText(QStringLiteral("pin"))};
        await(m_journal.addMemo(original));

        m_widget->setEditingMemo(original);
        QCOMPARE(edit()->toPlainText(),
                 QStringLiteral("a ") + LockedSpan::kToken + QStringLiteral(" b pin c"));
        QCOMPARE(m_widget->textController()->lockedSpans().size(), 1);

        // Text is added on both sides: "x " at the start shifts the locked token and the secured
        // "pin" by two, and both must still map to the right marker.
        edit()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(edit(), QStringLiteral("x "));
        edit()->moveCursor(QTextCursor::End);
        const Memo saved = typeAndSave(QStringLiteral("!"));
        QCOMPARE(saved.content, QStringLiteral("x a {{SECURED:0}} b {{SECURED:1}} c!"));
        QCOMPARE(saved.encryptedSegments.size(), 2);
        // Compares the encrypted string itself, so decrypting and encrypting again would not pass.
        // The next check confirms that the other key still opens it.
        QCOMPARE(saved.encryptedSegments[0], foreign);
        QCOMPARE(Crypto::decryptSegment(*otherKey, saved.encryptedSegments[0]),
                 QStringLiteral("old secret"));
        QCOMPARE(m_security->decryptText(saved.encryptedSegments[1]), QStringLiteral("pin"));
    }

    // The memo has a segment but no password was set up, so opening it for editing raises the
    // dialog. Refusing must end the edit fully: the next memo has no origin and the old one keeps
    // its content.
    void editRefusedAtThePasswordDialog_endsTheEdit() {
        const DateTime stamp = DateTime::fromLocal(QDate(2026, 2, 2), QTime(7, 30));
        Memo original(Memo::newId(), stamp, stamp, QStringLiteral("a {{SECURED:0}}"), stamp);
        original.encryptedSegments = {QStringLiteral("bm9uY2U=:c2VhbGVk")};
        await(m_journal.addMemo(original));
        QSignalSpy editCancelled(m_widget.get(), &InputWidget::editCancelled);

        m_widget->setEditingMemo(original);
        PasswordDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_widget->window()->findChild<PasswordDialog *>()) != nullptr);
        dialog->reject();
        QTRY_COMPARE(editCancelled.size(), 1);

        const Memo memo = typeAndSave(QStringLiteral("something else"));
        QVERIFY(!memo.originId);
        QCOMPARE(m_journal.getMemoById(original.id)->content, original.content);
    }

    // The old version may go only after the new one is stored. When that write fails, the user
    // gets one notice, no memoAdded is emitted, no tombstone is written, and the changed text
    // stays in the composer.
    void editWhoseNewVersionCannotBeStored_keepsTheOldOne_andTheComposer() {
        const DateTime stamp = DateTime::fromLocal(QDate(2026, 2, 2), QTime(7, 30));
        const Memo original(Memo::newId(), stamp, stamp, QStringLiteral("keep me"), stamp);
        await(m_journal.addMemo(original));
        m_widget->setEditingMemo(original);
        QSignalSpy notices(m_widget.get(), &InputWidget::noticeRequested);
        QSignalSpy added(m_widget.get(), &InputWidget::memoAdded);

        // Closed only after the edit has been loaded, so it is the save that fails and not the
        // opening of the memo.
        m_journal.getMemoBox().close();
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit(), QStringLiteral("!"));
        QTest::keyClick(edit(), Qt::Key_Return);

        QTRY_COMPARE(notices.size(), 1);
        QVERIFY(!m_widget->isSaving());
        QVERIFY(added.isEmpty());
        QVERIFY(!m_journal.isTombstoned(original.id));
        QCOMPARE(edit()->toPlainText(), QStringLiteral("keep me!"));
    }

    // Once the new version is stored, a failure to record the tombstone must not turn the edit
    // into an error: the old memo is still removed, the composer is cleared and no notice appears.
    void editWhoseOldVersionGetsNoTombstone_isStillSaved() {
        const DateTime stamp = DateTime::fromLocal(QDate(2026, 2, 2), QTime(7, 30));
        const Memo original(Memo::newId(), stamp, stamp, QStringLiteral("old"), stamp);
        await(m_journal.addMemo(original));
        m_widget->setEditingMemo(original);
        QSignalSpy notices(m_widget.get(), &InputWidget::noticeRequested);
        QSignalSpy editCancelled(m_widget.get(), &InputWidget::editCancelled);

        // The edit's last write, the old version's tombstone, fails.
        m_journal.store().box(HiveService::kSyncTombstonesBox)->close();
        edit()->moveCursor(QTextCursor::End);
        const Memo saved = typeAndSave(QStringLiteral("!"));

        QCOMPARE(saved.content, QStringLiteral("old!"));
        QCOMPARE(saved.originId, original.id);
        QVERIFY(!m_journal.getMemoById(original.id));
        QCOMPARE(editCancelled.size(), 1);
        QVERIFY(notices.isEmpty());
        QVERIFY(!m_widget->isSaving());
        QCOMPARE(edit()->toPlainText(), QString());
    }

    // Secured entries refer to images by position, so removing an image must drop its own entry
    // and lower the later ones. Here img:1 goes with its image and img:2 becomes img:1.
    void removingSecondOfThreeSecuredImages_renumbersEntries() {
        unlock();
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            // Hues 0, 100 and 200 give the three files different contents.
            image.fill(QColor::fromHsv(i * 100, 200, 200));
            files.append(m_dir->filePath(QStringLiteral("pic%1.png").arg(i)));
            QVERIFY(image.save(files.last()));
        }
        m_clipboard->content.filePaths = files;
        // The clipboard offers files and text together. The files must win, and the text must not
        // end up in the editor.
        m_clipboard->content.text = QStringLiteral("must not be pasted");
        QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(m_widget->attachments().imagePaths().size(), 3);
        QCOMPARE(edit()->toPlainText(), QString());
        QTRY_COMPARE(tiles().size(), 3);

        // A context menu event on a tile switches it to secured. tiles() is called again on every
        // poll, so the check does not depend on the same tile object surviving the change.
        for (int index : {1, 2}) {
            AttachmentTile *tile = tiles()[index];
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                                   tile->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(tile, &menu);
            QTRY_VERIFY(tiles().size() == 3 && tiles()[index]->isSecured());
        }
        QCOMPARE(m_widget->attachments().securedMedia(), (QStringList{"img:1", "img:2"}));

        // Copied before the removal, since the expected list is the old one without its middle
        // entry.
        const QStringList paths = m_widget->attachments().imagePaths();
        QTest::mouseClick(tiles()[1]->findChild<QToolButton *>(QStringLiteral("removeTile")),
                          Qt::LeftButton);
        QTRY_COMPARE(tiles().size(), 2);
        QCOMPARE(m_widget->attachments().imagePaths(), (QStringList{paths[0], paths[2]}));
        QCOMPARE(m_widget->attachments().securedMedia(), QStringList{QStringLiteral("img:1")});
        QVERIFY(!tiles()[0]->isSecured());
        QVERIFY(tiles()[1]->isSecured());

        // Attachments alone are enough to save: the text is empty, yet Enter stores a memo.
        const Memo memo = typeAndSave(QString());
        QCOMPARE(memo.imagePaths, (QStringList{paths[0], paths[2]}));
        QCOMPARE(memo.securedMediaIndices, QStringList{QStringLiteral("img:1")});
        QCOMPARE(memo.content, QString());
    }

    void detectedCardNumber_typedDigitByDigit_isSecuredWhole_andClickInsideUnsecuresForGood() {
        // keyClicks() sends one character at a time, so detection sees many partial numbers. The
        // result must still be one range: 5 characters of "card " plus 19 of digits and dashes
        // gives 5 to 24.
        QTest::keyClicks(edit(), QStringLiteral("card 1234-5678-9012-3456"));
        QCOMPARE(m_widget->textController()->securedRanges(), (QList<TextRange>{{5, 24}}));

        QTextCursor inside = edit()->textCursor();
        // Position 10 lies just after "1234-", well within the range 5 to 24. cursorRect() answers
        // in viewport coordinates, which is why the click goes to the viewport.
        inside.setPosition(10);
        const QPoint at = edit()->cursorRect(inside).center();
        QTest::mouseClick(edit()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(m_widget->textController()->securedRanges().isEmpty());

        // Typing elsewhere does not secure the dismissed number again.
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit(), QStringLiteral(" ok"));
        QVERIFY(m_widget->textController()->securedRanges().isEmpty());
    }

    void secureMenuEntry_securesTheSelection() {
        edit()->setPlainText(QStringLiteral("my pin is 0000 ok"));
        QTextCursor selection = edit()->textCursor();
        selection.setPosition(10);
        // Selects "0000": "my pin is " is 10 characters long, so the digits cover 10 to 14.
        selection.setPosition(14, QTextCursor::KeepAnchor);
        edit()->setTextCursor(selection);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit()->viewport(), &event);
        QAction *secure = nullptr;
        QTRY_VERIFY((secure = m_widget->findChild<QAction *>(QStringLiteral("secureAction"))) !=
                    nullptr);
        QCOMPARE(secure->text(), QStringLiteral("Secure"));
        // The action is found by name anywhere under the widget, and its parent leads to the menu
        // that holds it, where it must be the first entry.
        auto *menu = qobject_cast<QMenu *>(secure->parent());
        QVERIFY(menu);
        QCOMPARE(menu->actions().first(), secure);
        secure->trigger();
        QCOMPARE(m_widget->textController()->securedRanges(), (QList<TextRange>{{10, 14}}));
        // Closes the popup, since trigger() runs the action without dismissing the menu.
        menu->close();
    }

    void convertingUrlChip_removesFirstOccurrence_andCollapsesBlankLines() {
        // A private address: the preview request ends at the address check.
        const QString url = QStringLiteral("http://192.168.0.5/page");
        edit()->setPlainText(QStringLiteral("see ") + url + QStringLiteral(" now\n\n\n") + url +
                             QStringLiteral(" again"));
        // The address occurs twice in the text but yields a single chip.
        QCOMPARE(m_widget->urlChips(), QStringList{url});
        auto *chip = m_widget->findChild<QFrame *>(QStringLiteral("urlChip"));
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(m_widget->attachments().linkCards(), QStringList{url});
        // Only the first occurrence is cut, which leaves the two spaces around it, and the run of
        // three line breaks shrinks to one. The second occurrence stays as text but gets no new
        // chip.
        QCOMPARE(edit()->toPlainText(),
                 QStringLiteral("see  now\n") + url + QStringLiteral(" again"));
        QVERIFY(m_widget->urlChips().isEmpty());
        QCOMPARE(edit()->textCursor().position(), edit()->toPlainText().size());

        // Leaves the link card as the only content, to show that a memo can be saved without any
        // text.
        edit()->clear();
        const Memo memo = typeAndSave(QString());
        QCOMPARE(memo.content, QString());
        QCOMPARE(memo.linkCardUrls, QStringList{url});
    }

    // Each row gives the secured spans as text, not offsets, because removing the address,
    // collapsing blank lines and trimming all shift the offsets.
    void convertingUrlChip_keepsEverySecuredSpanOnItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secured");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QStringList>("expectedSecured");
        // Private addresses: the preview requests end at the address check.
        QTest::newRow("after url and blank lines")
            << QStringLiteral("See https://10.0.0.1/a then PASSWORD\n\n\nbye")
            << QStringList{"PASSWORD"} << QStringLiteral("See  then PASSWORD\nbye")
            << QStringList{"PASSWORD"};
        QTest::newRow("blank lines before, url after")
            << QStringLiteral("a\n\nb PASSWORD https://10.0.0.1/a") << QStringList{"PASSWORD"}
            << QStringLiteral("a\nb PASSWORD") << QStringList{"PASSWORD"};
        // Covers all the shifts at once: padding is trimmed at both ends, and the three line
        // breaks before and after the address join into one run that becomes a single break.
        QTest::newRow("around url, blank lines and padding")
            << QStringLiteral("  \n\npin 4321\n\n\nhttp://192.168.0.5/x\n\n\ntan 9876 \n")
            << QStringList{"4321", "9876"} << QStringLiteral("pin 4321\ntan 9876")
            << QStringList{"4321", "9876"};
        // The address is cut from within the span, so the range has to shrink and still cover the
        // text on both sides, including the two spaces left between them.
        QTest::newRow("url inside a secured span")
            << QStringLiteral("code alpha https://10.0.0.1/a omega")
            << QStringList{"alpha https://10.0.0.1/a omega"} << QStringLiteral("code alpha  omega")
            << QStringList{"alpha  omega"};
    }
    void convertingUrlChip_keepsEverySecuredSpanOnItsText() {
        QFETCH(QString, text);
        QFETCH(QStringList, secured);
        QFETCH(QString, expectedText);
        QFETCH(QStringList, expectedSecured);
        edit()->setPlainText(text);
        SecureTextEditingController *controller = m_widget->textController();
        for (const QString &span : secured) {
            // Finds the first occurrence, so a secured text in a row must not also appear earlier
            // in that row's text.
            const qsizetype at = text.indexOf(span);
            controller->markSecured({at, at + span.size()});
        }
        auto *chip = m_widget->findChild<QFrame *>(QStringLiteral("urlChip"));
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(m_widget->attachments().linkCards().size(), 1);

        QCOMPARE(edit()->toPlainText(), expectedText);
        QStringList securedTexts;
        // Reads back the text each range now covers, so a range off by one character fails the
        // comparison.
        for (const TextRange &range : controller->securedRanges()) {
            securedTexts.append(controller->text().mid(range.start, range.length()));
        }
        QCOMPARE(securedTexts, expectedSecured);
    }

    // Disabling must close a menu that is already open and also block the other button, which is
    // clicked after the menu has closed.
    void menu_closesAndStaysClosedWhenDisabled() {
        auto *toggle = m_widget->findChild<QToolButton *>(QStringLiteral("inlineMenuButton"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(m_widget->isMenuOpen());
        m_widget->setMenuEnabled(false);
        QVERIFY(!m_widget->isMenuOpen());
        QTest::mouseClick(m_widget->findChild<QToolButton *>(QStringLiteral("menuButton")),
                          Qt::LeftButton);
        QVERIFY(!m_widget->isMenuOpen());
    }

    void secondEnterWhileSaving_isIgnored() {
        QSignalSpy added(m_widget.get(), &InputWidget::memoAdded);
        QTest::keyClicks(edit(), QStringLiteral("only once"));
        QTest::keyClick(edit(), Qt::Key_Return);
        // Checked without running the event loop, so the saving flag must be set during the key
        // press itself. That flag is what turns away the two presses that follow, one of them the
        // keypad's Enter.
        QVERIFY(m_widget->isSaving());
        QTest::keyClick(edit(), Qt::Key_Return);
        QTest::keyClick(edit(), Qt::Key_Enter);
        QVERIFY(added.wait(5000));
        // wait() returns at the first signal, so this leaves time for a wrongly started second
        // save to show up before counting.
        QTest::qWait(100);
        QCOMPARE(added.size(), 1);
        QCOMPARE(m_journal.getAllMemos().size(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(InputWidgetTest)
#include "input_widget_test.moc"
