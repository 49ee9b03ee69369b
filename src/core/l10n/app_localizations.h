/*
 * Defines the interface through which code gets its user-visible texts: one virtual accessor per
 * text, overridden once per language. Texts with changing parts take those parts as arguments,
 * which leaves word order and plural forms to the language table. current() picks the table from
 * the language in force and falls back to English, while lookup() takes an explicit code and ends
 * the program on one it does not support. Both return references to shared constant tables, so the
 * caller neither owns nor frees them.
 */
#pragma once

#include <QString>

#include <memory>

// The table of every user-visible text; one accessor per text. English and Korean
// implementations follow; code takes the active table at the point of use.
class AppLocalizations {
public:
    // Virtual so that a table destroyed through a pointer to this class runs its own destructor.
    // The tables handed out by current() and lookup() are function-local statics, so callers must
    // not delete them.
    virtual ~AppLocalizations() = default;

    // The table for the language in force (the chosen language, else the system's).
    static const AppLocalizations &current();
    // "en" or "ko", after mapping deprecated codes; any other code is a programming error.
    static const AppLocalizations &lookup(const QString &languageCode);
    // Normalises the code exactly as lookup() does, so a true result means lookup() has a table
    // for it. Ask this first for a code that may be anything, such as one the system reports:
    // "en_US" and "ko-KR" pass, "fr" does not.
    static bool isSupported(const QString &languageCode);

    // Pure virtual like the accessors that follow. A language class that lacks one override stays
    // abstract, and its static table in lookup() no longer compiles, so a new text has to be added
    // to both languages at the same time.
    virtual QString languageCode() const = 0;

    // Application shell.
    virtual QString appTitle() const = 0;

    // Attachment storage.
    virtual QString mediaImage() const = 0;
    virtual QString mediaVideo() const = 0;
    virtual QString mediaAudio() const = 0;
    virtual QString mediaThumbnail() const = 0;

    // Security.
    virtual QString securityAuthReason() const = 0;
    virtual QString passwordSetupTitle() const = 0;
    virtual QString passwordSetupMessage() const = 0;
    virtual QString passwordEnterHint() const = 0;
    virtual QString passwordConfirmHint() const = 0;
    virtual QString passwordWarning() const = 0;
    virtual QString passwordSetButton() const = 0;
    virtual QString passwordCancelButton() const = 0;
    virtual QString passwordConfirmButton() const = 0;
    virtual QString passwordReenterTitle() const = 0;
    virtual QString passwordVerifyTitle() const = 0;
    virtual QString passwordEnterYourHint() const = 0;
    // Asks for the password already in use, not a new one, after secure storage was reset. Keep
    // that distinction in translations, together with passwordEnterExistingHint().
    virtual QString passwordRecoveryMessage() const = 0;
    virtual QString passwordEnterExistingHint() const = 0;
    // The four error texts cover an empty entry, one that is too short, two entries that differ,
    // and a wrong password. The caller does the checking. The minimum length is part of the text
    // and not an argument, so a new limit means editing each language.
    virtual QString passwordErrorEmpty() const = 0;
    virtual QString passwordErrorTooShort() const = 0;
    virtual QString passwordErrorMismatch() const = 0;
    virtual QString passwordErrorIncorrect() const = 0;
    virtual QString passwordSyncFirstMessage() const = 0;
    virtual QString passwordSyncNowButton() const = 0;

    // (sync texts)
    // Device registry failures (shown by the settings screen's sync panel).
    virtual QString syncGoogleSignInRequired() const = 0;
    // This text and the next two describe different failures: no ID token, an empty auth key, and
    // a refused authentication. Only the last carries a reason from outside.
    virtual QString syncIdTokenFailed() const = 0;
    virtual QString syncEmptyAuthKey() const = 0;
    virtual QString syncAuthFailed(const QString &reason) const = 0;
    virtual QString syncUnknownError() const = 0;
    // The settings screen's sync panel.
    virtual QString syncPanelConnectionStatus() const = 0;
    // These four texts name states, while syncPanelConnectWithGoogle() and syncPanelDisconnect()
    // name actions. English tells "Disconnected" from "Disconnect" by the ending alone, so
    // translate them with the role in mind.
    virtual QString syncPanelDisconnected() const = 0;
    virtual QString syncPanelConnecting() const = 0;
    virtual QString syncPanelConnected() const = 0;
    virtual QString syncPanelError() const = 0;
    virtual QString syncPanelIpAddress(const QString &address) const = 0;
    // Joins a label and the detail of the failure in one line; syncPanelError() is the bare state
    // name without a detail.
    virtual QString syncPanelErrorLine(const QString &error) const = 0;
    virtual QString syncPanelLibraryNotFound() const = 0;
    virtual QString syncPanelNoKeyring() const = 0;
    virtual QString syncPanelConnectWithGoogle() const = 0;
    virtual QString syncPanelDisconnect() const = 0;
    virtual QString syncPanelRegisteredDevices() const = 0;
    virtual QString syncPanelNoDevices() const = 0;
    // Takes a time that is already formatted, because the table knows nothing of dates or time
    // zones: "10:30" gives "Last sync: 10:30" in English.
    virtual QString syncPanelLastSync(const QString &time) const = 0;
    virtual QString syncPanelRemoveDeviceTitle() const = 0;
    virtual QString syncPanelRemoveDeviceMessage() const = 0;
    virtual QString syncPanelCancel() const = 0;
    virtual QString syncPanelDelete() const = 0;
    virtual QString syncPanelSyncing() const = 0;
    // "Syncing with Mac mini (1 of 2): 40 of 120 memos, 3 of 5 files"
    virtual QString syncPanelSyncingWith(const QString &device, int peer, int peers, int memos,
                                         int totalMemos, int files, int totalFiles) const = 0;
    // For a partial failure: the text says that some devices failed, without naming them or giving
    // a count.
    virtual QString syncPanelSomeDevicesFailed() const = 0;
    virtual QString syncPanelSyncWithAllDevices() const = 0;
    virtual QString syncPanelSignInRequired() const = 0;
    // The count goes in as a number, so that the language table decides where it stands and how
    // the noun follows it.
    virtual QString syncPanelDevicesAutoRegistered(int count) const = 0;
    virtual QString syncPanelAuthenticationFailed(const QString &reason) const = 0;
    virtual QString syncPanelAndroid() const = 0;
    virtual QString syncPanelIos() const = 0;
    virtual QString syncPanelMacos() const = 0;
    virtual QString syncPanelWindows() const = 0;
    virtual QString syncPanelLinux() const = 0;

    virtual QString homeToday() const = 0;
    // A damaged data file was salvaged at start-up; `keptAs` holds the file as found.
    virtual QString homeStoreRepaired(qint64 skippedBytes, const QString &keptAs) const = 0;
    // The credential store cannot keep the encryption key between starts.
    virtual QString homeNoKeyring() const = 0;
    virtual QString memoListEmptyDay() const = 0;
    virtual QString memoActionEdit() const = 0;
    virtual QString memoActionQuote() const = 0;
    virtual QString memoActionDelete() const = 0;
    // Names a memo that is gone ("Deleted memo"), while memoDeletedNotice() reports the act of
    // deleting ("Memo deleted"). The two are easy to swap when translating.
    virtual QString memoDeletedQuote() const = 0;
    virtual QString memoDeletedNotice() const = 0;
    virtual QString memoUndo() const = 0;
    virtual QString memoCopied() const = 0;
    // Same English wording as timelineAllDay(), yet a separate accessor, so a language may word
    // the two places differently. Changing one leaves the other as it is.
    virtual QString eventAllDay() const = 0;
    virtual QString markdownUntitled() const = 0;
    virtual QString markdownDocument() const = 0;
    virtual QString markdownExport() const = 0;
    virtual QString markdownSave() const = 0;
    virtual QString markdownCodeBlock() const = 0;
    virtual QString markdownCodePlaceholder() const = 0;
    virtual QString markdownText() const = 0;
    virtual QString markdownHeading1() const = 0;
    virtual QString markdownHeading2() const = 0;
    virtual QString markdownHeading3() const = 0;
    virtual QString markdownBulletedList() const = 0;
    virtual QString markdownNumberedList() const = 0;
    virtual QString markdownTodoList() const = 0;
    virtual QString markdownQuote() const = 0;
    virtual QString markdownDivider() const = 0;
    virtual QString composerMarkdown() const = 0;
    virtual QString linkCopyUrl() const = 0;
    virtual QString textActionCopy() const = 0;
    virtual QString textActionSelectAll() const = 0;
    virtual QString sidePanelOpen() const = 0;
    virtual QString sidePanelClose() const = 0;

    // Inline media, viewers and downloads.
    virtual QString mediaSecuredContent() const = 0;
    virtual QString mediaDownload() const = 0;
    virtual QString mediaSaved() const = 0;
    // `error` is shown to the user as received, so pass text that is fit for display and, if
    // possible, already in the user's language.
    virtual QString mediaSaveFailed(const QString &error) const = 0;
    virtual QString mediaCannotOpenFile(const QString &error) const = 0;
    virtual QString mediaFileExistsTitle() const = 0;
    // `name` goes in without quotation marks; the table adds the marks its language uses.
    virtual QString mediaFileExistsMessage(const QString &name) const = 0;
    // Replace, keep both and cancel are the three answers to the question put by
    // mediaFileExistsMessage(); reword them together so that they still fit it.
    virtual QString mediaReplace() const = 0;
    virtual QString mediaKeepBoth() const = 0;
    virtual QString mediaCancel() const = 0;
    virtual QString mediaFileNameTitle() const = 0;
    virtual QString mediaSave() const = 0;
    virtual QString pdfEnterPasswordTitle() const = 0;
    virtual QString pdfPasswordHint() const = 0;
    virtual QString pdfConfirm() const = 0;
    virtual QString namingRuleTitle() const = 0;
    // The three naming rules are by date, by original name, and by a custom prefix;
    // namingRulePrefixLabel() belongs to the last one.
    virtual QString namingRuleDate() const = 0;
    virtual QString namingRuleOriginal() const = 0;
    virtual QString namingRuleCustom() const = 0;
    virtual QString namingRulePrefixLabel() const = 0;

    virtual QString composerHint() const = 0;
    virtual QString composerEditing() const = 0;
    virtual QString composerDropFiles() const = 0;
    virtual QString composerMenuFile() const = 0;
    virtual QString composerSecure() const = 0;
    virtual QString composerSaveFailed() const = 0;
    virtual QString memoDeleteFailed() const = 0;
    // (home texts)

    // (timeline texts)
    virtual QString timelineAllDay() const = 0;
    virtual QString timelineMemosTab() const = 0;
    virtual QString timelineTimelineTab() const = 0;
    virtual QString timelineEvents() const = 0;
    virtual QString timelineMarkdownMemo() const = 0;
    // Counts memos grouped together. The English text begins with a separator dot, so a caller
    // should not put one in front as well.
    virtual QString timelineClusterCount(int count) const = 0;
    virtual QString calendarSearch() const = 0;
    virtual QString calendarRefresh() const = 0;
    virtual QString calendarSettings() const = 0;
    virtual QString calendarLightMode() const = 0;
    virtual QString calendarDarkMode() const = 0;
    virtual QString calendarWeekView() const = 0;
    virtual QString calendarMonthView() const = 0;
    virtual QString calendarMoreActions() const = 0;
    virtual QString searchHint() const = 0;
    virtual QString searchNoResults() const = 0;
    // The table chooses between singular and plural from `count`. Pass the real number, 0
    // included, instead of adding an ending outside: English gives "0 results", "1 result" and "2
    // results".
    virtual QString searchResultCount(int count) const = 0;
    virtual QString searchClear() const = 0;

    // Calendar events.
    virtual QString composerSchedule() const = 0;
    // One of three texts about a needed Google sign-in, next to syncGoogleSignInRequired() and
    // syncPanelSignInRequired(). This one does not mention sync, so it also suits the calendar.
    virtual QString googleSignInRequired() const = 0;
    virtual QString eventNewEvent() const = 0;
    virtual QString eventTitle() const = 0;
    virtual QString eventStart() const = 0;
    virtual QString eventEnd() const = 0;
    virtual QString eventLocation() const = 0;
    virtual QString eventReminder() const = 0;
    virtual QString eventRepeat() const = 0;
    virtual QString eventTimezone() const = 0;
    virtual QString eventDescription() const = 0;
    virtual QString eventRegistered() const = 0;
    virtual QString eventRegisterFailed() const = 0;
    virtual QString eventTitleRequired() const = 0;
    virtual QString reminderNone() const = 0;
    // The presets from here to reminderOneDay() are whole phrases without arguments. An interval
    // outside them is worded by reminderMinutesBefore().
    virtual QString reminderAtTime() const = 0;
    virtual QString reminderTenMinutes() const = 0;
    virtual QString reminderOneHour() const = 0;
    virtual QString reminderOneDay() const = 0;
    virtual QString reminderCustom() const = 0;
    // The bare unit, to stand beside a number shown separately. For a complete phrase use
    // reminderMinutesBefore(), which contains the number and the unit.
    virtual QString reminderMinuteSuffix() const = 0;
    virtual QString repeatNone() const = 0;
    virtual QString repeatDaily() const = 0;
    virtual QString repeatWeekly() const = 0;
    virtual QString repeatMonthly() const = 0;
    virtual QString repeatYearly() const = 0;
    virtual QString recurringDeleteTitle() const = 0;
    // The two scopes for deleting a repeating event: this occurrence alone, or this one and those
    // after it. The wording must leave no doubt that earlier events stay in both cases.
    virtual QString recurringDeleteThisOnly() const = 0;
    virtual QString recurringDeleteFuture() const = 0;
    virtual QString recurringDeleteCancel() const = 0;
    virtual QString accountLinkedTitle() const = 0;
    virtual QString accountNoName() const = 0;
    virtual QString accountChange() const = 0;
    virtual QString accountDisconnected() const = 0;
    // The number followed by " min before".
    virtual QString reminderMinutesBefore(int minutes) const = 0;

    // Settings screen and bug report.
    static constexpr int kFaqCount = 4;
    virtual QString settingsTitle() const = 0;
    virtual QString settingsBack() const = 0;
    virtual QString settingsAccount() const = 0;
    virtual QString settingsSync() const = 0;
    virtual QString settingsMedia() const = 0;
    virtual QString settingsMore() const = 0;
    virtual QString settingsInfo() const = 0;
    virtual QString settingsAppVersion() const = 0;
    virtual QString settingsCancel() const = 0;
    virtual QString settingsDelete() const = 0;
    virtual QString settingsClose() const = 0;
    virtual QString accountGoogleHeader() const = 0;
    virtual QString accountConnected() const = 0;
    virtual QString accountGoogleSyncActive() const = 0;
    virtual QString accountAppleHeader() const = 0;
    virtual QString accountConnectedWithApple() const = 0;
    virtual QString accountSignOut() const = 0;
    virtual QString accountDelete() const = 0;
    virtual QString accountDeleteTitle() const = 0;
    virtual QString accountDeleteMessage() const = 0;
    virtual QString accountDeleted() const = 0;
    virtual QString accountSignInGoogle() const = 0;
    virtual QString accountOr() const = 0;
    virtual QString accountSignInApple() const = 0;
    virtual QString calendarSyncButton() const = 0;
    // "Added " n ", updated " n ", removed " n.
    virtual QString calendarSyncDone(int added, int updated, int removed) const = 0;
    // Takes no reason, unlike syncAuthFailed(), so any detail of the failure has to be logged or
    // shown by other means.
    virtual QString calendarSyncFailed() const = 0;
    virtual QString settingsStoragePath() const = 0;
    virtual QString settingsCacheManagement() const = 0;
    virtual QString settingsDeleteThumbnailCache() const = 0;
    virtual QString settingsDeleteThumbnailTitle() const = 0;
    // May contain line breaks, as the English text does, so the place that shows it must allow
    // more than one line. The same holds for settingsClearCacheMessage().
    virtual QString settingsDeleteThumbnailMessage() const = 0;
    virtual QString settingsThumbnailDeleted() const = 0;
    virtual QString settingsCacheDeleteFailed() const = 0;
    virtual QString settingsLanguage() const = 0;
    virtual QString settingsSelectLanguage() const = 0;
    virtual QString settingsSystemDefault() const = 0;
    // The names offered in the language choice. The English table gives this one in Korean script,
    // so that a reader of Korean can find it whatever language is in force.
    virtual QString settingsLanguageKorean() const = 0;
    virtual QString settingsLanguageEnglish() const = 0;
    virtual QString settingsSensitiveHeader() const = 0;
    virtual QString sensitiveNationalId() const = 0;
    virtual QString sensitiveCardNumber() const = 0;
    virtual QString sensitiveBankAccount() const = 0;
    virtual QString sensitivePhone() const = 0;
    virtual QString sensitiveEmail() const = 0;
    virtual QString settingsSecurity() const = 0;
    virtual QString settingsChangePassword() const = 0;
    // This subtitle and the next are alternatives: the first fits when a password exists, the
    // second when none has been set.
    virtual QString settingsChangePasswordSubtitle() const = 0;
    virtual QString settingsSetPasswordSubtitle() const = 0;
    virtual QString settingsAppInfo() const = 0;
    virtual QString settingsClearCache() const = 0;
    virtual QString settingsClearCacheSubtitle() const = 0;
    virtual QString settingsClearCacheMessage() const = 0;
    virtual QString settingsCacheCleared() const = 0;
    virtual QString settingsLicenses() const = 0;
    virtual QString settingsLicensesSubtitle() const = 0;
    virtual QString settingsLicensesIntro() const = 0;
    virtual QString settingsLegal() const = 0;
    virtual QString settingsPrivacy() const = 0;
    virtual QString settingsTerms() const = 0;
    virtual QString passwordChangeTitle() const = 0;
    virtual QString passwordCurrentHint() const = 0;
    virtual QString passwordNewHint() const = 0;
    virtual QString passwordConfirmNewHint() const = 0;
    virtual QString passwordSaveButton() const = 0;
    virtual QString passwordErrorCurrentIncorrect() const = 0;
    virtual QString passwordChanged() const = 0;
    virtual QString passwordChangeFailed() const = 0;
    virtual QString settingsFaq() const = 0;
    // The questions and answers of the FAQ, 0 … kFaqCount - 1.
    virtual QString settingsFaqQuestion(int index) const = 0;
    // Answers the question of the same index, so the two lists must keep the same order in each
    // language. The index must lie in 0 … kFaqCount - 1; the English table throws
    // std::out_of_range for anything else. Adding an entry means raising kFaqCount and extending
    // both lists in both languages.
    virtual QString settingsFaqAnswer(int index) const = 0;
    virtual QString settingsUsageGuide() const = 0;
    virtual QString settingsComingSoon() const = 0;
    virtual QString settingsReportBug() const = 0;
    virtual QString settingsReportBugSubtitle() const = 0;
    virtual QString bugIssueType() const = 0;
    virtual QString bugTypeCrash() const = 0;
    virtual QString bugTypeUi() const = 0;
    virtual QString bugTypeSync() const = 0;
    virtual QString bugTypeOther() const = 0;
    virtual QString bugDescriptionHint() const = 0;
    virtual QString bugStepsHint() const = 0;
    virtual QString bugAttachScreenshot() const = 0;
    virtual QString bugScreenshotAttached() const = 0;
    virtual QString bugSubmit() const = 0;
    virtual QString bugDescribeIssue() const = 0;
    virtual QString bugSent() const = 0;
    virtual QString bugSendFailed() const = 0;
};

// A free-function form of AppLocalizations::lookup() with the same rule: an unsupported code ends
// the program, so check it with isSupported() when it comes from outside.
const AppLocalizations &lookupAppLocalizations(const QString &languageCode);
