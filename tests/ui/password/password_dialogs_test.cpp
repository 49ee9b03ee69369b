/*
 * Drives the three password dialogs with simulated keys and clicks against a SecurityService that
 * is built anew for each test. Widgets are looked up by object name, so those names are a contract
 * with the dialogs. Input errors appear at once, while an accepted password is derived
 * asynchronously: the dialog turns busy, then either emits finished or shows an error. Tests
 * therefore wait through the event loop before they compare the service's state, which moves from
 * virgin or recovery to ready.
 */
#include "core/l10n/app_localizations.h"
#include "support/security_test_fixture.h"
#include "ui/common/busy_button.h"
#include "ui/password/password_dialog.h"
#include "ui/password/password_setup_dialog.h"
#include "ui/password/password_verify_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// An upper bound, not a delay: the waits return as soon as the signal or text arrives, so a large
// value costs time only when a test fails.
constexpr int kDerivationWaitMs = 20000;
const QString kPassword = QStringLiteral("hunter22");

// Searches the whole child tree and yields null when no such field exists. The recovery test of
// PasswordDialog relies on that null to show there is no confirmation field.
QLineEdit *field(QWidget &dialog, const char *name) {
    return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
}
BusyButton *confirmButton(QWidget &dialog) {
    return dialog.findChild<BusyButton *>(QStringLiteral("confirmButton"));
}
QPushButton *cancelButton(QWidget &dialog) {
    return dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
}

// Types `text` into the field, as a user would.
void type(QWidget &dialog, const char *name, const QString &text) {
    // Keys go straight to the widget and are added to what it already holds, so callers that need
    // a fresh value clear the field or use setText() first.
    QLineEdit *edit = field(dialog, name);
    QVERIFY(edit);
    QTest::keyClicks(edit, text);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies rows to the slot of the
// same name, which then runs once per row.
class PasswordDialogsTest : public QObject {
    Q_OBJECT

private:
    // Owns the service that the dialogs refer to, so a dialog has to be gone before cleanup()
    // resets it. Dialogs on a test's stack meet this by scope.
    std::unique_ptr<SecurityFixture> m_fixture;
    const AppLocalizations &texts() { return AppLocalizations::current(); }
    SecurityService &security() { return *m_fixture->security; }

    // Leaves the device in recovery with kPassword as its password.
    void enterRecovery() {
        // The password has to be set before the credentials are emptied: recovery needs a hive
        // that knows of a password while the credential entries are missing.
        await(security().setupPassword(kPassword));
        m_fixture->credentials->entries.clear();
        // A new service over the same hive and platform has to find its state again in init(). The
        // assignment destroys the previous service, so call enterRecovery() before building a
        // dialog; a reference taken earlier would dangle.
        m_fixture->security =
            std::make_unique<SecurityService>(m_fixture->hive, m_fixture->platform);
        await(security().init());
        QCOMPARE(security().state(), SecurityState::recovery);
    }

private Q_SLOTS:
    // Runs before every test and every data row, so a row never inherits a password set by the one
    // before it.
    void init() { m_fixture = std::make_unique<SecurityFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // A _data slot runs before init(), while m_fixture is still null. Rows may use texts() but not
    // security().
    void setupDialog_invalidInput_showsErrorAndStaysOpen_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << QString() << texts().passwordErrorEmpty();
        // The two entries agree, so only the length rule can reject them. Four characters pass it,
        // as the "abcd" tests show.
        QTest::newRow("threeCharactersTwice") << "abc"
                                              << "abc" << texts().passwordErrorTooShort();
        // Long enough but different in the last character, which leaves the mismatch as the only
        // possible error.
        QTest::newRow("differentFourCharacters") << "abcd"
                                                 << "abce" << texts().passwordErrorMismatch();
    }
    void setupDialog_invalidInput_showsErrorAndStaysOpen() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, error);
        PasswordSetupDialog dialog(security());
        dialog.show();
        type(dialog, "passwordField", first);
        type(dialog, "confirmField", second);
        // Return in the last field submits, just as the confirm button does.
        QTest::keyClick(field(dialog, "confirmField"), Qt::Key_Return);
        QCOMPARE(dialog.errorText(), error);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isBusy());
        // Rejected input must not reach the service, which would otherwise leave the virgin state.
        QCOMPARE(security().state(), SecurityState::virgin);

        // One more keystroke is enough to withdraw the message; no second submit is needed.
        type(dialog, "passwordField", QStringLiteral("x"));
        QCOMPARE(dialog.errorText(), QString());
    }

    void errors_moveNothing_data() {
        QTest::addColumn<int>("kind");  // 0 setup, 1 verify, 2 composer
        QTest::newRow("setup") << 0;
        QTest::newRow("verify") << 1;
        QTest::newRow("composer") << 2;
    }
    // Compares the layout before an error, with the error shown and after it is withdrawn. A
    // dialog that makes room for the message only when needed would fail here.
    void errors_moveNothing() {
        QFETCH(int, kind);
        std::unique_ptr<PasswordDialogBase> dialog;
        if (kind == 0) {
            dialog = std::make_unique<PasswordSetupDialog>(security());
        } else if (kind == 1) {
            dialog = std::make_unique<PasswordVerifyDialog>(false, security());
        } else {
            dialog = std::make_unique<PasswordDialog>(false, security());
        }
        dialog->show();
        // Geometry is final only once the window is up; measuring earlier could record positions
        // from before the first layout.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const auto geometries = [&] {
            QList<QRect> all;
            for (const QWidget *child : dialog->findChildren<QWidget *>()) {
                // The error label is left out because it is the one widget that may change. Hidden
                // children have no place on screen to compare.
                if (child->isVisible() && child->objectName() != u"errorLabel") {
                    // Positions are mapped to the dialog, so a child of a nested container is also
                    // caught when its container moves.
                    all.append(QRect(child->mapTo(dialog.get(), QPoint(0, 0)), child->size()));
                }
            }
            return all;
        };
        const QList<QRect> before = geometries();
        const QSize size = dialog->size();
        QTest::mouseClick(confirmButton(*dialog), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), texts().passwordErrorEmpty());
        // Layout changes are carried out by posted events. Without this call the comparison could
        // pass before a pending move takes effect.
        QApplication::processEvents();
        QCOMPARE(dialog->size(), size);
        QCOMPARE(geometries(), before);
        // Typing withdraws the error, and the way back must not shift anything either.
        type(*dialog, "passwordField", QStringLiteral("c"));
        QApplication::processEvents();
        QCOMPARE(geometries(), before);
    }

    void setupDialog_enterInTheFirstField_goesOnToTheConfirmation() {
        PasswordSetupDialog dialog(security());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        type(dialog, "passwordField", QStringLiteral("abcd"));
        // The confirmation is still empty here, so submitting would give an error. Return must
        // only move the focus.
        QTest::keyClick(field(dialog, "passwordField"), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), field(dialog, "confirmField"));
        QCOMPARE(dialog.errorText(), QString());
    }

    void setupDialog_samePasswordTwice_isBusyThenClosesTrueAndReady() {
        PasswordSetupDialog dialog(security());
        // Created before the dialog is shown so that no emission can be missed.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), field(dialog, "passwordField"));
        type(dialog, "passwordField", QStringLiteral("abcd"));
        type(dialog, "confirmField", QStringLiteral("abcd"));
        // Key_Enter is the keypad key, while the other tests send Key_Return; both have to submit.
        QTest::keyClick(field(dialog, "confirmField"), Qt::Key_Enter);

        // No events are processed since the key press, so the busy state must be set within the
        // key handler itself. This closes the gap in which a second submit could slip in.
        QVERIFY(dialog.isBusy());
        QVERIFY(confirmButton(dialog)->isBusy());
        QVERIFY(!confirmButton(dialog)->isEnabled());
        QVERIFY(!cancelButton(dialog)->isEnabled());
        // The result arrives through the event loop, which wait() runs. It counts only emissions
        // made during the wait.
        QVERIFY(finished.wait(kDerivationWaitMs));
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(security().state(), SecurityState::ready);
        QVERIFY(security().verifyPassword(QStringLiteral("abcd")));
        // The dialog object outlives its closing here, which lets the test see that the typed
        // passwords were wiped from both fields.
        QCOMPARE(field(dialog, "passwordField")->text(), QString());
        QCOMPARE(field(dialog, "confirmField")->text(), QString());
    }

    void fields_maskWithBulletAndFirstTakesFocus() {
        PasswordDialog dialog(false, security());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *first = field(dialog, "passwordField");
        QCOMPARE(QApplication::focusWidget(), first);
        for (QLineEdit *edit : {first, field(dialog, "confirmField")}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The style hint is a Unicode code point, and 0x2022 is the bullet. Passing the field
            // lets the style answer for that very widget.
            QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                     0x2022);
        }
    }

    void verifyDialog_wrongThenRight_data() {
        QTest::addColumn<bool>("isRecovery");
        QTest::newRow("normal") << false;
        QTest::newRow("recovery") << true;
    }
    void verifyDialog_wrongThenRight() {
        QFETCH(bool, isRecovery);
        // Both rows must end in ready, but only the recovery row has to get there through the
        // dialog; setupPassword() already leaves the service ready.
        if (isRecovery) {
            enterRecovery();
        } else {
            await(security().setupPassword(kPassword));
        }
        PasswordVerifyDialog dialog(isRecovery, security());
        QCOMPARE(dialog.windowTitle(),
                 isRecovery ? texts().passwordReenterTitle() : texts().passwordVerifyTitle());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();

        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.errorText(), texts().passwordErrorEmpty());

        // Short input is still checked: no length rule here.
        type(dialog, "passwordField", QStringLiteral("abc"));
        QCOMPARE(dialog.errorText(), QString());
        QTest::keyClick(field(dialog, "passwordField"), Qt::Key_Return);
        QVERIFY(dialog.isBusy());
        // The verdict comes from the asynchronous check, so the text is polled while events run.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.errorText(), texts().passwordErrorIncorrect(),
                                  kDerivationWaitMs);
        QVERIFY(!dialog.isBusy());
        QVERIFY(confirmButton(dialog)->isEnabled());
        QVERIFY(dialog.isVisible());

        // Without clearing, the right password would be added to whatever is left of the wrong
        // one.
        field(dialog, "passwordField")->clear();
        type(dialog, "passwordField", kPassword);
        QCOMPARE(dialog.errorText(), QString());
        QTest::keyClick(field(dialog, "passwordField"), Qt::Key_Return);
        QVERIFY(finished.wait(kDerivationWaitMs));
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(security().state(), SecurityState::ready);
    }

    // In recovery PasswordDialog has a single field, ignores Return and applies the length rule,
    // unlike PasswordVerifyDialog, which checks "abc" as it stands.
    void composerDialog_recovery_enterDoesNotSubmitAndLengthRuleApplies() {
        enterRecovery();
        PasswordDialog dialog(true, security());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(!field(dialog, "confirmField"));
        type(dialog, "passwordField", QStringLiteral("abc"));
        // Had Return submitted "abc", the length error would show; an empty error text proves that
        // nothing was sent.
        QTest::keyClick(field(dialog, "passwordField"), Qt::Key_Return);
        QCOMPARE(dialog.errorText(), QString());
        QVERIFY(!dialog.isBusy());

        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.errorText(), texts().passwordErrorTooShort());

        // Added to "abc" this makes "abcd": four characters pass the length rule, so the error
        // changes from too short to incorrect.
        type(dialog, "passwordField", QStringLiteral("d"));
        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.errorText(), texts().passwordErrorIncorrect(),
                                  kDerivationWaitMs);
        QCOMPARE(security().state(), SecurityState::recovery);

        field(dialog, "passwordField")->setText(kPassword);
        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QVERIFY(finished.wait(kDerivationWaitMs));
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(security().state(), SecurityState::ready);
    }

    void composerDialog_setup_mismatchThenSuccess() {
        PasswordDialog dialog(false, security());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        type(dialog, "passwordField", QStringLiteral("abcd"));
        type(dialog, "confirmField", QStringLiteral("abcx"));
        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.errorText(), texts().passwordErrorMismatch());

        // Only the confirmation is replaced. Success then also shows that the mismatch left the
        // first field's "abcd" in place.
        field(dialog, "confirmField")->setText(QStringLiteral("abcd"));
        QTest::mouseClick(confirmButton(dialog), Qt::LeftButton);
        QVERIFY(dialog.isBusy());
        QVERIFY(finished.wait(kDerivationWaitMs));
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(security().state(), SecurityState::ready);
    }

    void cancelOrEscape_answersFalseAndChangesNothing_data() {
        QTest::addColumn<int>("kind");  // 0 setup, 1 verify, 2 composer
        QTest::addColumn<bool>("escape");
        for (int kind : {0, 1, 2}) {
            for (bool escape : {false, true}) {
                // Three dialogs times two ways out give six rows, named from "dialog0-cancel" to
                // "dialog2-escape".
                QTest::addRow("dialog%d-%s", kind, escape ? "escape" : "cancel") << kind << escape;
            }
        }
    }
    void cancelOrEscape_answersFalseAndChangesNothing() {
        QFETCH(int, kind);
        QFETCH(bool, escape);
        // A raw pointer, because a dialog opened with openAsync() frees itself after closing; a
        // smart pointer or stack object would delete it twice.
        PasswordDialogBase *dialog = nullptr;
        switch (kind) {
            case 0:
                dialog = new PasswordSetupDialog(security());
                break;
            case 1:
                dialog = new PasswordVerifyDialog(false, security());
                break;
            default:
                dialog = new PasswordDialog(false, security());
                break;
        }
        // Turns null when the dialog is destroyed, which makes the deletion observable without
        // touching freed memory.
        QPointer<PasswordDialogBase> alive(dialog);
        QFuture<bool> answer = dialog->openAsync();
        type(*dialog, "passwordField", kPassword);
        if (escape) {
            QTest::keyClick(field(*dialog, "passwordField"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancelButton(*dialog), Qt::LeftButton);
        }
        QCOMPARE(await(answer), false);
        QCOMPARE(security().state(), SecurityState::virgin);
        // Deletion may come some turns of the event loop after the answer, hence the retry.
        QTRY_VERIFY(alive.isNull());  // freed once closed
    }

    void escapeWhileBusy_dropsTheLateResult() {
        PasswordSetupDialog dialog(security());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        type(dialog, "passwordField", kPassword);
        type(dialog, "confirmField", kPassword);
        QTest::keyClick(field(dialog, "confirmField"), Qt::Key_Return);
        QVERIFY(dialog.isBusy());
        // The cancel button is disabled while busy, so Escape is the way out that remains.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // Checked without running events: Escape closes at once and does not wait for the
        // derivation.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        // The fields are emptied at once; the password being derived is the service's
        // own copy and stays intact.
        QCOMPARE(field(dialog, "passwordField")->text(), QString());
        QCOMPARE(field(dialog, "confirmField")->text(), QString());
        // Closing the dialog does not cancel the derivation. The service still takes the password
        // and becomes ready.
        QTRY_COMPARE_WITH_TIMEOUT(security().state(), SecurityState::ready, kDerivationWaitMs);
        // Still one emission: the late success must not finish the rejected dialog a second time.
        QCOMPARE(finished.count(), 1);
        QVERIFY(security().verifyPassword(kPassword));
    }
};

QTEST_MAIN(PasswordDialogsTest)
#include "password_dialogs_test.moc"
