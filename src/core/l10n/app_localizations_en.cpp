/*
 * Supplies the English wording for the accessors that AppLocalizations declares. Fixed texts are
 * QStringLiterals, whose data is laid down at compile time, so returning one copies no characters.
 * Texts with changing parts are put together on each call, either by joining an argument to fixed
 * words or by filling numbered markers with arg(). The FAQ differs: its questions and answers sit
 * in two parallel arrays picked by index. The methods shown read no member state and can be called
 * in any order, but some texts quote the labels of others, and those must be kept in step by hand.
 */
#include "core/l10n/app_localizations_en.h"

#include <array>

// The application name is also written out inside syncPanelNoKeyring(), homeNoKeyring() and
// settingsLicensesIntro(). Those texts do not call this method, so a new name has to be entered in
// all four places.
QString AppLocalizationsEn::appTitle() const {
    return QStringLiteral("Tarno");
}

QString AppLocalizationsEn::mediaImage() const {
    return QStringLiteral("Image");
}
QString AppLocalizationsEn::mediaVideo() const {
    return QStringLiteral("Video");
}
QString AppLocalizationsEn::mediaAudio() const {
    return QStringLiteral("Audio");
}
QString AppLocalizationsEn::mediaThumbnail() const {
    return QStringLiteral("Thumbnail");
}

// States the purpose and not just the demand, so that the text makes sense where it appears
// without any other explanation.
QString AppLocalizationsEn::securityAuthReason() const {
    return QStringLiteral("Authentication is required to view secured text");
}
QString AppLocalizationsEn::passwordSetupTitle() const {
    return QStringLiteral("Set Security Password");
}
QString AppLocalizationsEn::passwordSetupMessage() const {
    return QStringLiteral("Set a password for memo encryption");
}
QString AppLocalizationsEn::passwordEnterHint() const {
    return QStringLiteral("Enter password");
}
QString AppLocalizationsEn::passwordConfirmHint() const {
    return QStringLiteral("Confirm password");
}
// "Settings > FAQ" repeats the labels from settingsTitle() and settingsFaq(), so renaming either
// means editing this text too. The compiler joins the neighbouring literals without adding
// anything between them, which is why the first piece ends in a space.
QString AppLocalizationsEn::passwordWarning() const {
    return QStringLiteral(
        "This password cannot be changed. If forgotten, encrypted memos cannot be recovered. See "
        "Settings > FAQ for details.");
}
QString AppLocalizationsEn::passwordSetButton() const {
    return QStringLiteral("Set Password");
}
QString AppLocalizationsEn::passwordCancelButton() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::passwordConfirmButton() const {
    return QStringLiteral("Confirm");
}
QString AppLocalizationsEn::passwordReenterTitle() const {
    return QStringLiteral("Re-enter Password");
}
QString AppLocalizationsEn::passwordVerifyTitle() const {
    return QStringLiteral("Verify Password");
}
QString AppLocalizationsEn::passwordEnterYourHint() const {
    return QStringLiteral("Enter your password");
}
// Says what happened before asking for the password. Without the first sentence the user could
// take the request for a new set-up and type a new password, where the existing one is wanted;
// passwordEnterExistingHint() repeats the point inside the field.
QString AppLocalizationsEn::passwordRecoveryMessage() const {
    return QStringLiteral("Secure storage was reset. Please enter your existing password.");
}
QString AppLocalizationsEn::passwordEnterExistingHint() const {
    return QStringLiteral("Enter existing password");
}
QString AppLocalizationsEn::passwordErrorEmpty() const {
    return QStringLiteral("Please enter a password");
}
// The limit of 4 is plain text here and takes no part in any check. It has to match the limit that
// the password check applies: if that became 6, this sentence would still say 4 until edited.
QString AppLocalizationsEn::passwordErrorTooShort() const {
    return QStringLiteral("Password must be at least 4 characters");
}
// For two entries that differ from each other, as opposed to passwordErrorIncorrect(), where an
// entry differs from the password already set.
QString AppLocalizationsEn::passwordErrorMismatch() const {
    return QStringLiteral("Passwords do not match");
}
QString AppLocalizationsEn::passwordErrorIncorrect() const {
    return QStringLiteral("Incorrect password");
}
// Gives the reason before the advice: another device may already have a password, so setting a new
// one here first could leave the devices with different ones. passwordSyncNowButton() offers the
// matching action.
QString AppLocalizationsEn::passwordSyncFirstMessage() const {
    return QStringLiteral(
        "Your other devices may already have a password. Sync with them before setting one "
        "here.");
}
QString AppLocalizationsEn::passwordSyncNowButton() const {
    return QStringLiteral("Sync Now");
}

// (sync texts)
QString AppLocalizationsEn::syncGoogleSignInRequired() const {
    return QStringLiteral("Google sign-in required");
}
QString AppLocalizationsEn::syncIdTokenFailed() const {
    return QStringLiteral("Failed to obtain Google ID token");
}
QString AppLocalizationsEn::syncEmptyAuthKey() const {
    return QStringLiteral("Empty auth key returned");
}
// The reason is appended and not passed through arg(), so a percent sign in it, as in "50%1",
// comes out unchanged. An empty reason leaves the lead-in ending in a colon and a space.
QString AppLocalizationsEn::syncAuthFailed(const QString &reason) const {
    return QStringLiteral("Tailscale auth failed: ") + reason;
}
QString AppLocalizationsEn::syncUnknownError() const {
    return QStringLiteral("Unknown error");
}

// (sync panel texts)
QString AppLocalizationsEn::syncPanelConnectionStatus() const {
    // A heading for the state; the state itself comes from one of the four texts that follow.
    return QStringLiteral("Connection Status");
}
QString AppLocalizationsEn::syncPanelDisconnected() const {
    return QStringLiteral("Disconnected");
}
QString AppLocalizationsEn::syncPanelConnecting() const {
    return QStringLiteral("Connecting...");
}
QString AppLocalizationsEn::syncPanelConnected() const {
    return QStringLiteral("Connected");
}
QString AppLocalizationsEn::syncPanelError() const {
    return QStringLiteral("Error");
}
QString AppLocalizationsEn::syncPanelIpAddress(const QString &address) const {
    return QStringLiteral("IP Address: ") + address;
}
// "timeout" gives "Error: timeout". The lead-in repeats the word from syncPanelError(), so a
// caller that already shows that word should pass the detail alone and not use both.
QString AppLocalizationsEn::syncPanelErrorLine(const QString &error) const {
    return QStringLiteral("Error: ") + error;
}
QString AppLocalizationsEn::syncPanelLibraryNotFound() const {
    return QStringLiteral("Sync library not found");
}
// Close to homeNoKeyring() but about a different key: here the sync key is lost on quitting and
// the remedy is to connect with Google again, while there the encryption key is lost and the
// remedy is to enter the password.
QString AppLocalizationsEn::syncPanelNoKeyring() const {
    return QStringLiteral(
        "This computer offers no keyring, so Tarno keeps the sync key only until it quits: after "
        "each start, connect with Google again to sync.");
}
QString AppLocalizationsEn::syncPanelConnectWithGoogle() const {
    return QStringLiteral("Connect with Google");
}
QString AppLocalizationsEn::syncPanelDisconnect() const {
    return QStringLiteral("Disconnect");
}
QString AppLocalizationsEn::syncPanelRegisteredDevices() const {
    return QStringLiteral("Registered Devices");
}
QString AppLocalizationsEn::syncPanelNoDevices() const {
    return QStringLiteral("No devices registered");
}
// The time is added as it comes. If there has been no sync yet, the caller has to leave the line
// out or pass a word such as "never", since an empty text would leave the label with nothing after
// it.
QString AppLocalizationsEn::syncPanelLastSync(const QString &time) const {
    return QStringLiteral("Last sync: ") + time;
}
QString AppLocalizationsEn::syncPanelRemoveDeviceTitle() const {
    return QStringLiteral("Remove Device");
}
// Speaks of removing the device from the list, and promises nothing about the data held on that
// device.
QString AppLocalizationsEn::syncPanelRemoveDeviceMessage() const {
    return QStringLiteral("Remove this device from the list?");
}
QString AppLocalizationsEn::syncPanelCancel() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::syncPanelDelete() const {
    return QStringLiteral("Delete");
}
// Each arg() call replaces the lowest-numbered marker still present, so the calls must stay in the
// order %1 to %7. Swapping two of them would compile without complaint and show, for example, the
// total where the number done belongs.
QString AppLocalizationsEn::syncPanelSyncingWith(const QString &device, int peer, int peers,
                                                 int memos, int totalMemos, int files,
                                                 int totalFiles) const {
    return QStringLiteral("Syncing with %1 (%2 of %3): %4 of %5 memos, %6 of %7 files")
        .arg(device)
        .arg(peer)
        .arg(peers)
        .arg(memos)
        .arg(totalMemos)
        .arg(files)
        .arg(totalFiles);
}
// The short form without names or numbers, for use when the details that syncPanelSyncingWith()
// needs are not at hand.
QString AppLocalizationsEn::syncPanelSyncing() const {
    return QStringLiteral("Syncing...");
}
QString AppLocalizationsEn::syncPanelSomeDevicesFailed() const {
    return QStringLiteral("Some devices failed to sync");
}
QString AppLocalizationsEn::syncPanelSyncWithAllDevices() const {
    return QStringLiteral("Sync with All Devices");
}
QString AppLocalizationsEn::syncPanelSignInRequired() const {
    return QStringLiteral("Google sign-in is required for sync.");
}
// "device(s)" covers singular and plural in one text, so there is no choice by count as in
// searchResultCount(): 1 gives "1 device(s) auto-registered" and 3 gives "3 device(s)
// auto-registered".
QString AppLocalizationsEn::syncPanelDevicesAutoRegistered(int count) const {
    return QString::number(count) + QStringLiteral(" device(s) auto-registered");
}
// The advice comes first and the technical reason last, in brackets: "timeout" gives
// "Authentication failed. Please try again. (timeout)". An empty reason still leaves the pair of
// brackets.
QString AppLocalizationsEn::syncPanelAuthenticationFailed(const QString &reason) const {
    return QStringLiteral("Authentication failed. Please try again. (") + reason +
           QStringLiteral(")");
}
// The platform names from here to syncPanelLinux() are proper names, spelled as their makers spell
// them, so "iOS" and "macOS" must not be capitalised to match the other labels.
QString AppLocalizationsEn::syncPanelAndroid() const {
    return QStringLiteral("Android");
}
QString AppLocalizationsEn::syncPanelIos() const {
    return QStringLiteral("iOS");
}
QString AppLocalizationsEn::syncPanelMacos() const {
    return QStringLiteral("macOS");
}
QString AppLocalizationsEn::syncPanelWindows() const {
    return QStringLiteral("Windows");
}
QString AppLocalizationsEn::syncPanelLinux() const {
    return QStringLiteral("Linux");
}

QString AppLocalizationsEn::homeToday() const {
    return QStringLiteral("Today");
}
// The number is filled in first and the path last. A path that contains a marker such as "%1" is
// therefore shown as it is, because no arg() call follows that could replace it. With 512 and
// "old.dat" the text speaks of 512 unreadable bytes and ends in "saved as old.dat."
QString AppLocalizationsEn::homeStoreRepaired(qint64 skippedBytes, const QString &keptAs) const {
    return QStringLiteral(
               "A damaged data file was repaired: %1 unreadable bytes were skipped and "
               "everything intact was kept. The file as it was is saved as %2.")
        .arg(skippedBytes)
        .arg(keptAs);
}
// Ends by saying that secured text stays encrypted, because the lack of a keyring could otherwise
// read as a loss of protection. What changes is that the password is asked for once after each
// start.
QString AppLocalizationsEn::homeNoKeyring() const {
    return QStringLiteral(
        "This computer offers no keyring, so Tarno cannot keep your encryption key "
        "between starts: after each start you will be asked for your password once. "
        "Your secured text stays encrypted.");
}
QString AppLocalizationsEn::memoListEmptyDay() const {
    return QStringLiteral("No memos for this day");
}
QString AppLocalizationsEn::memoActionEdit() const {
    return QStringLiteral("Edit");
}
QString AppLocalizationsEn::memoActionQuote() const {
    return QStringLiteral("Quote");
}
QString AppLocalizationsEn::memoActionDelete() const {
    return QStringLiteral("Delete");
}
// Short enough to stand where the quoted text would be; it describes the memo and does not report
// an action, which is the part of memoDeletedNotice().
QString AppLocalizationsEn::memoDeletedQuote() const {
    return QStringLiteral("Deleted memo");
}
QString AppLocalizationsEn::memoDeletedNotice() const {
    return QStringLiteral("Memo deleted");
}
QString AppLocalizationsEn::memoUndo() const {
    return QStringLiteral("Undo");
}
// Reports a finished copy, whereas textActionCopy() and linkCopyUrl() are commands. The past tense
// is what tells the user that nothing more needs doing.
QString AppLocalizationsEn::memoCopied() const {
    return QStringLiteral("Copied");
}
// Must match timelineAllDay() letter for letter if both are to look alike; nothing ties the two
// literals together.
QString AppLocalizationsEn::eventAllDay() const {
    return QStringLiteral("All day");
}
// A name to show in place of a missing title. It is display text that changes with the language,
// so it should not be stored or compared as if it were a real title.
QString AppLocalizationsEn::markdownUntitled() const {
    return QStringLiteral("Untitled");
}
QString AppLocalizationsEn::markdownDocument() const {
    return QStringLiteral("Document");
}
QString AppLocalizationsEn::markdownExport() const {
    return QStringLiteral("Export");
}
QString AppLocalizationsEn::markdownSave() const {
    return QStringLiteral("Save");
}
QString AppLocalizationsEn::markdownCodeBlock() const {
    return QStringLiteral("Code Block");
}
// The dots mark this as a prompt. It is meant to vanish once code is typed and must not end up in
// the saved text.
QString AppLocalizationsEn::markdownCodePlaceholder() const {
    return QStringLiteral("Enter code here...");
}
QString AppLocalizationsEn::markdownText() const {
    return QStringLiteral("Text");
}
// The three heading labels differ in their number alone, which gives the level of the heading,
// with 1 as the highest.
QString AppLocalizationsEn::markdownHeading1() const {
    return QStringLiteral("Heading 1");
}
QString AppLocalizationsEn::markdownHeading2() const {
    return QStringLiteral("Heading 2");
}
QString AppLocalizationsEn::markdownHeading3() const {
    return QStringLiteral("Heading 3");
}
QString AppLocalizationsEn::markdownBulletedList() const {
    return QStringLiteral("Bulleted list");
}
QString AppLocalizationsEn::markdownNumberedList() const {
    return QStringLiteral("Numbered list");
}
QString AppLocalizationsEn::markdownTodoList() const {
    return QStringLiteral("To-do list");
}
// The same word as memoActionQuote(), but a noun here, naming a kind of block, and a verb there.
// Other languages may need two different words.
QString AppLocalizationsEn::markdownQuote() const {
    return QStringLiteral("Quote");
}
QString AppLocalizationsEn::markdownDivider() const {
    return QStringLiteral("Divider");
}
QString AppLocalizationsEn::composerMarkdown() const {
    return QStringLiteral("Markdown");
}
QString AppLocalizationsEn::linkCopyUrl() const {
    return QStringLiteral("Copy URL");
}
QString AppLocalizationsEn::textActionCopy() const {
    return QStringLiteral("Copy");
}
QString AppLocalizationsEn::textActionSelectAll() const {
    return QStringLiteral("Select all");
}
QString AppLocalizationsEn::sidePanelOpen() const {
    return QStringLiteral("Open");
}
QString AppLocalizationsEn::sidePanelClose() const {
    return QStringLiteral("Close");
}
QString AppLocalizationsEn::mediaSecuredContent() const {
    return QStringLiteral("Secured content");
}
QString AppLocalizationsEn::mediaDownload() const {
    return QStringLiteral("Download");
}
QString AppLocalizationsEn::mediaSaved() const {
    return QStringLiteral("Saved");
}
// Joined with + like the other lead-ins, so the error text is not searched for markers: "disk 100%
// full" comes through whole.
QString AppLocalizationsEn::mediaSaveFailed(const QString &error) const {
    return QStringLiteral("Save failed: ") + error;
}
QString AppLocalizationsEn::mediaCannotOpenFile(const QString &error) const {
    return QStringLiteral("Cannot open file: ") + error;
}
QString AppLocalizationsEn::mediaFileExistsTitle() const {
    return QStringLiteral("File exists");
}
// With "photo.jpg" the text reads: "photo.jpg" is already in Downloads. The marks are escaped
// because they are part of the literal. The folder is named in the text and not passed in, so the
// sentence is true only for files saved there.
QString AppLocalizationsEn::mediaFileExistsMessage(const QString &name) const {
    return QStringLiteral("\"%1\" is already in Downloads.").arg(name);
}
QString AppLocalizationsEn::mediaReplace() const {
    return QStringLiteral("Replace");
}
// The choice that loses nothing: both files stay, which implies that the new one needs a different
// name. mediaReplace() gives up the existing file.
QString AppLocalizationsEn::mediaKeepBoth() const {
    return QStringLiteral("Keep both");
}
QString AppLocalizationsEn::mediaCancel() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::mediaFileNameTitle() const {
    return QStringLiteral("File name");
}
QString AppLocalizationsEn::mediaSave() const {
    return QStringLiteral("Save");
}
QString AppLocalizationsEn::pdfEnterPasswordTitle() const {
    return QStringLiteral("Enter Password");
}
// Says "PDF" so that this password, which belongs to a document, is not mistaken for the security
// password that passwordEnterHint() asks for.
QString AppLocalizationsEn::pdfPasswordHint() const {
    return QStringLiteral("PDF password");
}
QString AppLocalizationsEn::pdfConfirm() const {
    return QStringLiteral("Confirm");
}
QString AppLocalizationsEn::namingRuleTitle() const {
    return QStringLiteral("Download Naming Rule");
}
QString AppLocalizationsEn::namingRuleDate() const {
    return QStringLiteral("Date-based");
}
QString AppLocalizationsEn::namingRuleOriginal() const {
    return QStringLiteral("Original filename");
}
QString AppLocalizationsEn::namingRuleCustom() const {
    return QStringLiteral("Custom prefix");
}
// An instruction for the input that goes with namingRuleCustom(); the other two rules need no
// input.
QString AppLocalizationsEn::namingRulePrefixLabel() const {
    return QStringLiteral("Enter prefix");
}
QString AppLocalizationsEn::composerHint() const {
    return QStringLiteral("Write a memo");
}
QString AppLocalizationsEn::composerEditing() const {
    return QStringLiteral("Editing");
}
QString AppLocalizationsEn::composerDropFiles() const {
    return QStringLiteral("Drop files here");
}
QString AppLocalizationsEn::composerMenuFile() const {
    return QStringLiteral("File");
}
QString AppLocalizationsEn::composerSecure() const {
    return QStringLiteral("Secure");
}
// Names what failed but gives no cause, and does not say that the typed text is lost.
// memoDeleteFailed() follows the same pattern.
QString AppLocalizationsEn::composerSaveFailed() const {
    return QStringLiteral("The memo could not be saved");
}
QString AppLocalizationsEn::memoDeleteFailed() const {
    return QStringLiteral("The memo could not be deleted");
}
// (home texts)

// (timeline texts)
QString AppLocalizationsEn::timelineAllDay() const {
    // Keep equal to eventAllDay() unless the two places are meant to differ.
    return QStringLiteral("All day");
}
QString AppLocalizationsEn::timelineMemosTab() const {
    return QStringLiteral("Memos");
}
QString AppLocalizationsEn::timelineTimelineTab() const {
    return QStringLiteral("Timeline");
}
QString AppLocalizationsEn::timelineEvents() const {
    return QStringLiteral("Events");
}
QString AppLocalizationsEn::timelineMarkdownMemo() const {
    return QStringLiteral("Markdown memo");
}
// Produces "· 5 memos" for 5. The dot is part of the text, so it can follow another text directly,
// but the space before the dot is left to the caller. The dot is not ASCII, so the source has to
// stay in UTF-8.
QString AppLocalizationsEn::timelineClusterCount(int count) const {
    return QStringLiteral("· %1 memos").arg(count);
}
QString AppLocalizationsEn::calendarSearch() const {
    return QStringLiteral("Search");
}
QString AppLocalizationsEn::calendarRefresh() const {
    return QStringLiteral("Refresh");
}
QString AppLocalizationsEn::calendarSettings() const {
    return QStringLiteral("Settings");
}
QString AppLocalizationsEn::calendarLightMode() const {
    return QStringLiteral("Light mode");
}
QString AppLocalizationsEn::calendarDarkMode() const {
    return QStringLiteral("Dark mode");
}
QString AppLocalizationsEn::calendarWeekView() const {
    return QStringLiteral("Week view");
}
QString AppLocalizationsEn::calendarMonthView() const {
    return QStringLiteral("Month view");
}
// A short label for further actions. settingsMore() returns the same word for a settings section,
// and the FAQ quotes that one, not this.
QString AppLocalizationsEn::calendarMoreActions() const {
    return QStringLiteral("More");
}
QString AppLocalizationsEn::searchHint() const {
    return QStringLiteral("Search memo contents");
}
QString AppLocalizationsEn::searchNoResults() const {
    return QStringLiteral("No results found");
}
// Picks the form of the noun first and fills in the number afterwards. Only 1 takes the singular:
// 0 gives "0 results", 1 gives "1 result" and 12 gives "12 results".
QString AppLocalizationsEn::searchResultCount(int count) const {
    return (count == 1 ? QStringLiteral("%1 result") : QStringLiteral("%1 results")).arg(count);
}
QString AppLocalizationsEn::searchClear() const {
    return QStringLiteral("Clear");
}
QString AppLocalizationsEn::composerSchedule() const {
    return QStringLiteral("Schedule");
}
// Wording close to syncPanelSignInRequired(), which adds "for sync"; use that one where sync is
// the reason.
QString AppLocalizationsEn::googleSignInRequired() const {
    return QStringLiteral("Google sign-in is required");
}
QString AppLocalizationsEn::eventNewEvent() const {
    return QStringLiteral("New Event");
}
QString AppLocalizationsEn::eventTitle() const {
    return QStringLiteral("Title");
}
QString AppLocalizationsEn::eventStart() const {
    return QStringLiteral("Start");
}
QString AppLocalizationsEn::eventEnd() const {
    return QStringLiteral("End");
}
// The word "optional" is part of the label here and in eventDescription(). eventTitle() has no
// such mark, and eventTitleRequired() is the message for leaving it empty. If a field becomes
// required, its label has to change too.
QString AppLocalizationsEn::eventLocation() const {
    return QStringLiteral("Location (optional)");
}
QString AppLocalizationsEn::eventReminder() const {
    return QStringLiteral("Reminder");
}
QString AppLocalizationsEn::eventRepeat() const {
    return QStringLiteral("Repeat");
}
QString AppLocalizationsEn::eventTimezone() const {
    return QStringLiteral("Timezone");
}
QString AppLocalizationsEn::eventDescription() const {
    return QStringLiteral("Description (optional)");
}
QString AppLocalizationsEn::eventRegistered() const {
    return QStringLiteral("Event registered");
}
// Gives no cause, so the user learns that the event was not registered but not why.
QString AppLocalizationsEn::eventRegisterFailed() const {
    return QStringLiteral("Failed to register event");
}
QString AppLocalizationsEn::eventTitleRequired() const {
    return QStringLiteral("Please enter a title");
}
QString AppLocalizationsEn::reminderNone() const {
    return QStringLiteral("None");
}
QString AppLocalizationsEn::reminderAtTime() const {
    return QStringLiteral("At time of event");
}
// Equal to what reminderMinutesBefore(10) returns. If "min before" is reworded there, change it
// here as well, or the same interval will read differently depending on how it was chosen.
QString AppLocalizationsEn::reminderTenMinutes() const {
    return QStringLiteral("10 min before");
}
// Not what reminderMinutesBefore() makes of the same interval: 60 gives "60 min before", and one
// day, 1440, gives "1440 min before". That method does not convert to hours or days, so the caller
// has to choose this text itself.
QString AppLocalizationsEn::reminderOneHour() const {
    return QStringLiteral("1 hour before");
}
QString AppLocalizationsEn::reminderOneDay() const {
    return QStringLiteral("1 day before");
}
QString AppLocalizationsEn::reminderCustom() const {
    return QStringLiteral("Custom");
}
// Has no space in front; beside a number the gap must come from the layout or the caller.
QString AppLocalizationsEn::reminderMinuteSuffix() const {
    return QStringLiteral("min");
}
// Equal to reminderNone() in English, but a separate text, because a language may need another
// form for "no repeat" than for "no reminder".
QString AppLocalizationsEn::repeatNone() const {
    return QStringLiteral("None");
}
QString AppLocalizationsEn::repeatDaily() const {
    return QStringLiteral("Daily");
}
QString AppLocalizationsEn::repeatWeekly() const {
    return QStringLiteral("Weekly");
}
QString AppLocalizationsEn::repeatMonthly() const {
    return QStringLiteral("Monthly");
}
QString AppLocalizationsEn::repeatYearly() const {
    return QStringLiteral("Yearly");
}
QString AppLocalizationsEn::recurringDeleteTitle() const {
    return QStringLiteral("Delete recurring event");
}
QString AppLocalizationsEn::recurringDeleteThisOnly() const {
    return QStringLiteral("This event only");
}
// Includes the chosen event as well as the later ones, so it covers more than
// recurringDeleteThisOnly() and never less.
QString AppLocalizationsEn::recurringDeleteFuture() const {
    return QStringLiteral("This and future events");
}
QString AppLocalizationsEn::recurringDeleteCancel() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::accountLinkedTitle() const {
    return QStringLiteral("Linked Account");
}
QString AppLocalizationsEn::accountNoName() const {
    return QStringLiteral("No name");
}
QString AppLocalizationsEn::accountChange() const {
    return QStringLiteral("Change account");
}
QString AppLocalizationsEn::accountDisconnected() const {
    return QStringLiteral("Account disconnected");
}
// "min" serves singular and plural alike, so no choice by number is needed: 1 gives "1 min before"
// and 45 gives "45 min before". For 0 it would give "0 min before"; reminderAtTime() is the better
// text for that case.
QString AppLocalizationsEn::reminderMinutesBefore(int minutes) const {
    return QStringLiteral("%1 min before").arg(minutes);
}

QString AppLocalizationsEn::settingsTitle() const {
    return QStringLiteral("Settings");
}
QString AppLocalizationsEn::settingsBack() const {
    return QStringLiteral("Back");
}
QString AppLocalizationsEn::settingsAccount() const {
    return QStringLiteral("Account");
}
QString AppLocalizationsEn::settingsSync() const {
    return QStringLiteral("Sync");
}
QString AppLocalizationsEn::settingsMedia() const {
    return QStringLiteral("Media");
}
QString AppLocalizationsEn::settingsMore() const {
    return QStringLiteral("More");
}
QString AppLocalizationsEn::settingsInfo() const {
    return QStringLiteral("Info");
}
// The version number is part of the literal and is not read from the build, so it changes only
// when this line is edited.
QString AppLocalizationsEn::settingsAppVersion() const {
    return QStringLiteral("App version 1.0.2");
}
QString AppLocalizationsEn::settingsCancel() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::settingsDelete() const {
    return QStringLiteral("Delete");
}
QString AppLocalizationsEn::settingsClose() const {
    return QStringLiteral("Close");
}
QString AppLocalizationsEn::accountGoogleHeader() const {
    return QStringLiteral("Google Account");
}
// The same word as syncPanelConnected(), but about the account and not the sync connection; the
// two can differ at the same moment.
QString AppLocalizationsEn::accountConnected() const {
    return QStringLiteral("Connected");
}
QString AppLocalizationsEn::accountGoogleSyncActive() const {
    return QStringLiteral("Google Calendar sync active");
}
QString AppLocalizationsEn::accountAppleHeader() const {
    return QStringLiteral("Apple Account");
}
QString AppLocalizationsEn::accountConnectedWithApple() const {
    return QStringLiteral("Connected with Apple");
}
QString AppLocalizationsEn::accountSignOut() const {
    return QStringLiteral("Sign out");
}
QString AppLocalizationsEn::accountDelete() const {
    return QStringLiteral("Delete Account");
}
QString AppLocalizationsEn::accountDeleteTitle() const {
    return QStringLiteral("Delete your account?");
}
// The text makes two promises: the sign-in information goes, and the memos and media files stay on
// the device. The action behind the button has to keep both, so change this text whenever the
// action changes what it removes.
QString AppLocalizationsEn::accountDeleteMessage() const {
    return QStringLiteral(
        "Your sign-in information will be removed from this device. Your memos and media files "
        "will remain on the device.");
}
QString AppLocalizationsEn::accountDeleted() const {
    return QStringLiteral("Account has been deleted");
}
QString AppLocalizationsEn::accountSignInGoogle() const {
    return QStringLiteral("Sign in with Google");
}
// Lower case because it is a joining word between alternatives and not a label of its own.
QString AppLocalizationsEn::accountOr() const {
    return QStringLiteral("or");
}
QString AppLocalizationsEn::accountSignInApple() const {
    return QStringLiteral("Sign in with Apple");
}
QString AppLocalizationsEn::calendarSyncButton() const {
    return QStringLiteral("Sync Calendar");
}
// Zeros are shown and not left out, so the sentence keeps its shape: 3, 0 and 1 give "Added 3,
// updated 0, removed 1". As all three arguments are numbers, no inserted value can contain a
// marker, and the order of the calls alone decides which number goes where.
QString AppLocalizationsEn::calendarSyncDone(int added, int updated, int removed) const {
    return QStringLiteral("Added %1, updated %2, removed %3").arg(added).arg(updated).arg(removed);
}
QString AppLocalizationsEn::calendarSyncFailed() const {
    return QStringLiteral("Calendar sync failed");
}
QString AppLocalizationsEn::settingsStoragePath() const {
    return QStringLiteral("Storage Path");
}
QString AppLocalizationsEn::settingsCacheManagement() const {
    return QStringLiteral("Cache Management");
}
QString AppLocalizationsEn::settingsDeleteThumbnailCache() const {
    return QStringLiteral("Delete thumbnail cache");
}
// Differs from settingsDeleteThumbnailCache() in capitals alone: this is the title form, the other
// the sentence form. Reword both together.
QString AppLocalizationsEn::settingsDeleteThumbnailTitle() const {
    return QStringLiteral("Delete Thumbnail Cache");
}
// "\n" puts the reassurance on a line of its own. It says that thumbnails are made again when
// needed, which is why deleting them costs time and not data.
QString AppLocalizationsEn::settingsDeleteThumbnailMessage() const {
    return QStringLiteral(
        "All generated video thumbnails will be deleted.\nThey will be regenerated automatically "
        "when needed.");
}
QString AppLocalizationsEn::settingsThumbnailDeleted() const {
    return QStringLiteral("Thumbnail cache deleted.");
}
// Speaks of the cache in general, unlike settingsThumbnailDeleted(), so the one text can serve a
// failure with either kind of cache.
QString AppLocalizationsEn::settingsCacheDeleteFailed() const {
    return QStringLiteral("Failed to delete cache.");
}
QString AppLocalizationsEn::settingsLanguage() const {
    return QStringLiteral("Language");
}
QString AppLocalizationsEn::settingsSelectLanguage() const {
    return QStringLiteral("Select Language");
}
QString AppLocalizationsEn::settingsSystemDefault() const {
    return QStringLiteral("System default");
}
// Stays in Korean in the English table on purpose: someone who cannot read English must still be
// able to recognise the entry. Do not translate it to "Korean". The literal needs a UTF-8 source.
QString AppLocalizationsEn::settingsLanguageKorean() const {
    return QStringLiteral("한국어");
}
QString AppLocalizationsEn::settingsLanguageEnglish() const {
    return QStringLiteral("English");
}
QString AppLocalizationsEn::settingsSensitiveHeader() const {
    return QStringLiteral("Sensitive info detection");
}
QString AppLocalizationsEn::sensitiveNationalId() const {
    return QStringLiteral("National ID");
}
QString AppLocalizationsEn::sensitiveCardNumber() const {
    return QStringLiteral("Card number");
}
QString AppLocalizationsEn::sensitiveBankAccount() const {
    return QStringLiteral("Bank account");
}
QString AppLocalizationsEn::sensitivePhone() const {
    return QStringLiteral("Phone number");
}
QString AppLocalizationsEn::sensitiveEmail() const {
    return QStringLiteral("Email address");
}
QString AppLocalizationsEn::settingsSecurity() const {
    return QStringLiteral("Security");
}
QString AppLocalizationsEn::settingsChangePassword() const {
    return QStringLiteral("Change Password");
}
QString AppLocalizationsEn::settingsChangePasswordSubtitle() const {
    return QStringLiteral("Change your encryption password");
}
// For the state without a password, where settingsChangePasswordSubtitle() would speak of changing
// something that does not exist yet.
QString AppLocalizationsEn::settingsSetPasswordSubtitle() const {
    return QStringLiteral("Set a password to use security features");
}
QString AppLocalizationsEn::settingsAppInfo() const {
    return QStringLiteral("App Info");
}
QString AppLocalizationsEn::settingsClearCache() const {
    return QStringLiteral("Clear app cache");
}
QString AppLocalizationsEn::settingsClearCacheSubtitle() const {
    return QStringLiteral("Delete temporary data");
}
// Says what goes on the first line and what stays on the second. The promise that memos and media
// files are preserved limits what clearing the cache may touch.
QString AppLocalizationsEn::settingsClearCacheMessage() const {
    return QStringLiteral(
        "Temporary cache data will be deleted.\nMemos and media files will be preserved.");
}
QString AppLocalizationsEn::settingsCacheCleared() const {
    return QStringLiteral("Cache cleared.");
}
QString AppLocalizationsEn::settingsLicenses() const {
    return QStringLiteral("Open Source Licenses");
}
QString AppLocalizationsEn::settingsLicensesSubtitle() const {
    return QStringLiteral("Library information");
}
QString AppLocalizationsEn::settingsLicensesIntro() const {
    return QStringLiteral("Tarno is built with these libraries, each under its own license.");
}
QString AppLocalizationsEn::settingsLegal() const {
    return QStringLiteral("Legal");
}
QString AppLocalizationsEn::settingsPrivacy() const {
    return QStringLiteral("Privacy Policy");
}
QString AppLocalizationsEn::settingsTerms() const {
    return QStringLiteral("Terms of Service");
}
// Currently the same words as settingsChangePassword(), which has its own literal; a change to one
// does not reach the other.
QString AppLocalizationsEn::passwordChangeTitle() const {
    return QStringLiteral("Change Password");
}
QString AppLocalizationsEn::passwordCurrentHint() const {
    return QStringLiteral("Current password");
}
QString AppLocalizationsEn::passwordNewHint() const {
    return QStringLiteral("New password");
}
QString AppLocalizationsEn::passwordConfirmNewHint() const {
    return QStringLiteral("Confirm new password");
}
QString AppLocalizationsEn::passwordSaveButton() const {
    return QStringLiteral("Save");
}
// Names the current password because this form also asks for a new one and its confirmation; the
// plain passwordErrorIncorrect() would leave open which field is wrong.
QString AppLocalizationsEn::passwordErrorCurrentIncorrect() const {
    return QStringLiteral("Current password is incorrect");
}
QString AppLocalizationsEn::passwordChanged() const {
    return QStringLiteral("Password changed successfully");
}
QString AppLocalizationsEn::passwordChangeFailed() const {
    return QStringLiteral("The password could not be changed. Please try again.");
}
QString AppLocalizationsEn::settingsFaq() const {
    return QStringLiteral("FAQ");
}
// Returns the question at `index`, counted from 0: 0 asks when the password is needed and 3 where
// to store it. The answers in settingsFaqAnswer() follow the same order, so moving an entry here
// means moving it there too.
QString AppLocalizationsEn::settingsFaqQuestion(int index) const {
    // Built once, on the first call, and kept until the program exits. A missing entry would still
    // compile and leave an empty text at the end, while one too many is a compile error, so count
    // the entries whenever kFaqCount changes.
    static const std::array<QString, kFaqCount> texts = {
        QStringLiteral("When is the security password needed?"),
        QStringLiteral("Can I change my password?"),
        QStringLiteral("What if I forget my password?"),
        QStringLiteral("Where should I store my password?")};
    // at() checks the range and throws std::out_of_range. A negative index is caught as well,
    // because the cast turns -1 into a very large unsigned number.
    return texts.at(static_cast<std::size_t>(index));
}
QString AppLocalizationsEn::settingsFaqAnswer(int index) const {
    // The second answer quotes "Settings > More > Security", the labels from settingsTitle(),
    // settingsMore() and settingsSecurity(); renaming one of them means editing the answer. Commas
    // separate the entries, while literals inside one QStringLiteral are joined, so a comma out of
    // place would break an answer apart.
    static const std::array<QString, kFaqCount> texts = {
        QStringLiteral(
            "After the initial setup, you won't need to enter it again until you switch devices or "
            "reinstall the app. Encryption and decryption work automatically in the meantime."),
        QStringLiteral("Yes, you can change it in Settings > More > Security by entering your "
                       "current password. However, if you've forgotten your password, it cannot be "
                       "reset. Changing the password re-encrypts all existing encrypted memos, so "
                       "it may take longer if you have many."),
        QStringLiteral("Password reset is not possible. If forgotten, there is no way to recover "
                       "encrypted memos. Please store it separately."),
        QStringLiteral("Use a password manager app or write it down on paper in a safe place.")};
    // Fails in the same way as in settingsFaqQuestion() for an index outside 0 to 3.
    return texts.at(static_cast<std::size_t>(index));
}
QString AppLocalizationsEn::settingsUsageGuide() const {
    return QStringLiteral("Usage Guide");
}
// A stand-by text for an entry that has no content to show yet.
QString AppLocalizationsEn::settingsComingSoon() const {
    return QStringLiteral("Coming soon");
}
QString AppLocalizationsEn::settingsReportBug() const {
    return QStringLiteral("Report a Bug");
}
QString AppLocalizationsEn::settingsReportBugSubtitle() const {
    return QStringLiteral("Let us know if you find any issues");
}
QString AppLocalizationsEn::bugIssueType() const {
    return QStringLiteral("Issue Type");
}
QString AppLocalizationsEn::bugTypeCrash() const {
    return QStringLiteral("App Crash");
}
QString AppLocalizationsEn::bugTypeUi() const {
    return QStringLiteral("UI Issue");
}
QString AppLocalizationsEn::bugTypeSync() const {
    return QStringLiteral("Sync Issue");
}
QString AppLocalizationsEn::bugTypeOther() const {
    return QStringLiteral("Other");
}
QString AppLocalizationsEn::bugDescriptionHint() const {
    return QStringLiteral("What went wrong?");
}
// Marked as optional, while bugDescriptionHint() is not; bugDescribeIssue() is the request for a
// description that is still missing.
QString AppLocalizationsEn::bugStepsHint() const {
    return QStringLiteral("How can we reproduce this? (optional)");
}
QString AppLocalizationsEn::bugAttachScreenshot() const {
    return QStringLiteral("Attach Screenshot");
}
QString AppLocalizationsEn::bugScreenshotAttached() const {
    return QStringLiteral("Screenshot attached");
}
QString AppLocalizationsEn::bugSubmit() const {
    return QStringLiteral("Submit");
}
QString AppLocalizationsEn::bugDescribeIssue() const {
    return QStringLiteral("Please describe the issue");
}
QString AppLocalizationsEn::bugSent() const {
    return QStringLiteral("Bug report sent. Thank you!");
}
// Suggests trying later and not at once, and does not say whether the typed report is kept, so the
// caller should keep it for the next attempt.
QString AppLocalizationsEn::bugSendFailed() const {
    return QStringLiteral("Failed to send. Please try again later.");
}
