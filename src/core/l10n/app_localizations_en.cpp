#include "core/l10n/app_localizations_en.h"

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
QString AppLocalizationsEn::passwordRecoveryMessage() const {
    return QStringLiteral("Secure storage was reset. Please enter your existing password.");
}
QString AppLocalizationsEn::passwordEnterExistingHint() const {
    return QStringLiteral("Enter existing password");
}
QString AppLocalizationsEn::passwordErrorEmpty() const {
    return QStringLiteral("Please enter a password");
}
QString AppLocalizationsEn::passwordErrorTooShort() const {
    return QStringLiteral("Password must be at least 4 characters");
}
QString AppLocalizationsEn::passwordErrorMismatch() const {
    return QStringLiteral("Passwords do not match");
}
QString AppLocalizationsEn::passwordErrorIncorrect() const {
    return QStringLiteral("Incorrect password");
}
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
QString AppLocalizationsEn::syncAuthFailed(const QString &reason) const {
    return QStringLiteral("Tailscale auth failed: ") + reason;
}
QString AppLocalizationsEn::syncUnknownError() const {
    return QStringLiteral("Unknown error");
}

// (sync panel texts)
QString AppLocalizationsEn::syncPanelConnectionStatus() const {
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
QString AppLocalizationsEn::syncPanelErrorLine(const QString &error) const {
    return QStringLiteral("Error: ") + error;
}
QString AppLocalizationsEn::syncPanelLibraryNotFound() const {
    return QStringLiteral("Sync library not found");
}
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
QString AppLocalizationsEn::syncPanelLastSync(const QString &time) const {
    return QStringLiteral("Last sync: ") + time;
}
QString AppLocalizationsEn::syncPanelRemoveDeviceTitle() const {
    return QStringLiteral("Remove Device");
}
QString AppLocalizationsEn::syncPanelRemoveDeviceMessage() const {
    return QStringLiteral("Remove this device from the list?");
}
QString AppLocalizationsEn::syncPanelCancel() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::syncPanelDelete() const {
    return QStringLiteral("Delete");
}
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
QString AppLocalizationsEn::syncPanelDevicesAutoRegistered(int count) const {
    return QString::number(count) + QStringLiteral(" device(s) auto-registered");
}
QString AppLocalizationsEn::syncPanelAuthenticationFailed(const QString &reason) const {
    return QStringLiteral("Authentication failed. Please try again. (") + reason +
           QStringLiteral(")");
}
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
QString AppLocalizationsEn::homeStoreRepaired(qint64 skippedBytes, const QString &keptAs) const {
    return QStringLiteral(
               "A damaged data file was repaired: %1 unreadable bytes were skipped and "
               "everything intact was kept. The file as it was is saved as %2.")
        .arg(skippedBytes)
        .arg(keptAs);
}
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
QString AppLocalizationsEn::memoDeletedQuote() const {
    return QStringLiteral("Deleted memo");
}
QString AppLocalizationsEn::memoDeletedNotice() const {
    return QStringLiteral("Memo deleted");
}
QString AppLocalizationsEn::memoUndo() const {
    return QStringLiteral("Undo");
}
QString AppLocalizationsEn::memoCopied() const {
    return QStringLiteral("Copied");
}
QString AppLocalizationsEn::eventAllDay() const {
    return QStringLiteral("All day");
}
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
QString AppLocalizationsEn::markdownCodePlaceholder() const {
    return QStringLiteral("Enter code here...");
}
QString AppLocalizationsEn::markdownText() const {
    return QStringLiteral("Text");
}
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
QString AppLocalizationsEn::mediaSaveFailed(const QString &error) const {
    return QStringLiteral("Save failed: ") + error;
}
QString AppLocalizationsEn::mediaCannotOpenFile(const QString &error) const {
    return QStringLiteral("Cannot open file: ") + error;
}
QString AppLocalizationsEn::mediaFileExistsTitle() const {
    return QStringLiteral("File exists");
}
QString AppLocalizationsEn::mediaFileExistsMessage(const QString &name) const {
    return QStringLiteral("\"%1\" is already in Downloads.").arg(name);
}
QString AppLocalizationsEn::mediaReplace() const {
    return QStringLiteral("Replace");
}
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
QString AppLocalizationsEn::composerSaveFailed() const {
    return QStringLiteral("The memo could not be saved");
}
QString AppLocalizationsEn::memoDeleteFailed() const {
    return QStringLiteral("The memo could not be deleted");
}
// (home texts)

// (timeline texts)
QString AppLocalizationsEn::timelineAllDay() const {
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
QString AppLocalizationsEn::calendarMoreActions() const {
    return QStringLiteral("More");
}
QString AppLocalizationsEn::searchHint() const {
    return QStringLiteral("Search memo contents");
}
QString AppLocalizationsEn::searchNoResults() const {
    return QStringLiteral("No results found");
}
QString AppLocalizationsEn::searchResultCount(int count) const {
    return (count == 1 ? QStringLiteral("%1 result") : QStringLiteral("%1 results")).arg(count);
}
QString AppLocalizationsEn::searchClear() const {
    return QStringLiteral("Clear");
}
QString AppLocalizationsEn::composerSchedule() const {
    return QStringLiteral("Schedule");
}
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
QString AppLocalizationsEn::reminderTenMinutes() const {
    return QStringLiteral("10 min before");
}
QString AppLocalizationsEn::reminderOneHour() const {
    return QStringLiteral("1 hour before");
}
QString AppLocalizationsEn::reminderOneDay() const {
    return QStringLiteral("1 day before");
}
QString AppLocalizationsEn::reminderCustom() const {
    return QStringLiteral("Custom");
}
QString AppLocalizationsEn::reminderMinuteSuffix() const {
    return QStringLiteral("min");
}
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
QString AppLocalizationsEn::reminderMinutesBefore(int minutes) const {
    return QStringLiteral("%1 min before").arg(minutes);
}
