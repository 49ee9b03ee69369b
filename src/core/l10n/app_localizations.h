#pragma once

#include <QString>

#include <memory>

// The table of every user-visible text; one accessor per text. English and Korean
// implementations follow; code takes the active table at the point of use.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // The table for the language in force (the chosen language, else the system's).
    static const AppLocalizations &current();
    // "en" or "ko", after mapping deprecated codes; any other code is a programming error.
    static const AppLocalizations &lookup(const QString &languageCode);
    static bool isSupported(const QString &languageCode);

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
    virtual QString passwordRecoveryMessage() const = 0;
    virtual QString passwordEnterExistingHint() const = 0;
    virtual QString passwordErrorEmpty() const = 0;
    virtual QString passwordErrorTooShort() const = 0;
    virtual QString passwordErrorMismatch() const = 0;
    virtual QString passwordErrorIncorrect() const = 0;
    virtual QString passwordSyncFirstMessage() const = 0;
    virtual QString passwordSyncNowButton() const = 0;

    // (sync texts)
    // Device registry failures (shown by the settings screen's sync panel).
    virtual QString syncGoogleSignInRequired() const = 0;
    virtual QString syncIdTokenFailed() const = 0;
    virtual QString syncEmptyAuthKey() const = 0;
    virtual QString syncAuthFailed(const QString &reason) const = 0;
    virtual QString syncUnknownError() const = 0;
    // The settings screen's sync panel.
    virtual QString syncPanelConnectionStatus() const = 0;
    virtual QString syncPanelDisconnected() const = 0;
    virtual QString syncPanelConnecting() const = 0;
    virtual QString syncPanelConnected() const = 0;
    virtual QString syncPanelError() const = 0;
    virtual QString syncPanelIpAddress(const QString &address) const = 0;
    virtual QString syncPanelErrorLine(const QString &error) const = 0;
    virtual QString syncPanelLibraryNotFound() const = 0;
    virtual QString syncPanelNoKeyring() const = 0;
    virtual QString syncPanelConnectWithGoogle() const = 0;
    virtual QString syncPanelDisconnect() const = 0;
    virtual QString syncPanelRegisteredDevices() const = 0;
    virtual QString syncPanelNoDevices() const = 0;
    virtual QString syncPanelLastSync(const QString &time) const = 0;
    virtual QString syncPanelRemoveDeviceTitle() const = 0;
    virtual QString syncPanelRemoveDeviceMessage() const = 0;
    virtual QString syncPanelCancel() const = 0;
    virtual QString syncPanelDelete() const = 0;
    virtual QString syncPanelSyncing() const = 0;
    virtual QString syncPanelSomeDevicesFailed() const = 0;
    virtual QString syncPanelSyncWithAllDevices() const = 0;
    virtual QString syncPanelSignInRequired() const = 0;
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
    virtual QString memoDeletedQuote() const = 0;
    virtual QString memoDeletedNotice() const = 0;
    virtual QString memoUndo() const = 0;
    virtual QString memoCopied() const = 0;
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
    virtual QString mediaSaveFailed(const QString &error) const = 0;
    virtual QString mediaCannotOpenFile(const QString &error) const = 0;
    virtual QString mediaFileExistsTitle() const = 0;
    virtual QString mediaFileExistsMessage(const QString &name) const = 0;
    virtual QString mediaReplace() const = 0;
    virtual QString mediaKeepBoth() const = 0;
    virtual QString mediaCancel() const = 0;
    virtual QString mediaFileNameTitle() const = 0;
    virtual QString mediaSave() const = 0;
    virtual QString pdfEnterPasswordTitle() const = 0;
    virtual QString pdfPasswordHint() const = 0;
    virtual QString pdfConfirm() const = 0;
    virtual QString namingRuleTitle() const = 0;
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
    virtual QString searchResultCount(int count) const = 0;
    virtual QString searchClear() const = 0;

    // Calendar events.
    virtual QString composerSchedule() const = 0;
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
    virtual QString reminderAtTime() const = 0;
    virtual QString reminderTenMinutes() const = 0;
    virtual QString reminderOneHour() const = 0;
    virtual QString reminderOneDay() const = 0;
    virtual QString reminderCustom() const = 0;
    virtual QString reminderMinuteSuffix() const = 0;
    virtual QString repeatNone() const = 0;
    virtual QString repeatDaily() const = 0;
    virtual QString repeatWeekly() const = 0;
    virtual QString repeatMonthly() const = 0;
    virtual QString repeatYearly() const = 0;
    virtual QString recurringDeleteTitle() const = 0;
    virtual QString recurringDeleteThisOnly() const = 0;
    virtual QString recurringDeleteFuture() const = 0;
    virtual QString recurringDeleteCancel() const = 0;
    virtual QString accountLinkedTitle() const = 0;
    virtual QString accountNoName() const = 0;
    virtual QString accountChange() const = 0;
    virtual QString accountDisconnected() const = 0;
    // The number followed by " min before".
    virtual QString reminderMinutesBefore(int minutes) const = 0;
};

const AppLocalizations &lookupAppLocalizations(const QString &languageCode);
