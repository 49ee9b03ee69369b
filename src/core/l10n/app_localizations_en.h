/*
 * Declares the English side of the app's translated interface text, behind the AppLocalizations
 * interface. Code that shows text can hold an AppLocalizations reference and call, say,
 * memoUndo(); virtual dispatch brings the call here when the object is of this class. The class
 * adds no data members and its methods are const, so no call order is imposed by state kept here.
 * Fixed labels take no argument, while messages built around a name, an error or a number take
 * that value as a parameter and return a finished QString.
 */
#pragma once

#include "core/l10n/app_localizations.h"

// The override on each method makes the compiler compare it with the base class: if a name,
// parameter type or const changes there, this class stops compiling instead of quietly keeping an
// unrelated method. A text is therefore renamed in the base class and in the language classes
// together.
class AppLocalizationsEn : public AppLocalizations {
public:
    // Has its body in the class because it returns a tag that identifies the language, not a text
    // to translate; "en" is the ISO 639-1 code for English. QStringLiteral lays out the string
    // data at compile time, so repeated calls allocate nothing.
    QString languageCode() const override { return QStringLiteral("en"); }

    QString appTitle() const override;

    QString mediaImage() const override;
    QString mediaVideo() const override;
    QString mediaAudio() const override;
    QString mediaThumbnail() const override;

    QString securityAuthReason() const override;
    QString passwordSetupTitle() const override;
    QString passwordSetupMessage() const override;
    QString passwordEnterHint() const override;
    QString passwordConfirmHint() const override;
    QString passwordWarning() const override;
    QString passwordSetButton() const override;
    QString passwordCancelButton() const override;
    QString passwordConfirmButton() const override;
    QString passwordReenterTitle() const override;
    QString passwordVerifyTitle() const override;
    QString passwordEnterYourHint() const override;
    QString passwordRecoveryMessage() const override;
    QString passwordEnterExistingHint() const override;
    // Each kind of password error has its own method, so the code that checks the input picks the
    // message by picking the call. None of them receives the password itself.
    QString passwordErrorEmpty() const override;
    QString passwordErrorTooShort() const override;
    QString passwordErrorMismatch() const override;
    QString passwordErrorIncorrect() const override;
    QString passwordSyncFirstMessage() const override;
    QString passwordSyncNowButton() const override;

    // (sync texts)
    QString syncGoogleSignInRequired() const override;
    QString syncIdTokenFailed() const override;
    QString syncEmptyAuthKey() const override;
    // The reason comes from the caller by const reference, so passing it makes no copy and the
    // method cannot alter it.
    QString syncAuthFailed(const QString &reason) const override;
    QString syncUnknownError() const override;

    QString homeToday() const override;
    // The byte count is qint64 because a store can exceed what a 32-bit int holds: 3,000,000,000
    // skipped bytes would not fit, the limit being 2,147,483,647.
    QString homeStoreRepaired(qint64 skippedBytes, const QString &keptAs) const override;
    QString homeNoKeyring() const override;
    QString memoListEmptyDay() const override;
    QString memoActionEdit() const override;
    QString memoActionQuote() const override;
    QString memoActionDelete() const override;
    QString memoDeletedQuote() const override;
    QString memoDeletedNotice() const override;
    QString memoUndo() const override;
    QString memoCopied() const override;
    QString eventAllDay() const override;
    QString markdownUntitled() const override;
    QString markdownDocument() const override;
    QString markdownExport() const override;
    QString markdownSave() const override;
    QString markdownCodeBlock() const override;
    QString markdownCodePlaceholder() const override;
    QString markdownText() const override;
    QString markdownHeading1() const override;
    QString markdownHeading2() const override;
    QString markdownHeading3() const override;
    QString markdownBulletedList() const override;
    QString markdownNumberedList() const override;
    QString markdownTodoList() const override;
    QString markdownQuote() const override;
    QString markdownDivider() const override;
    QString composerMarkdown() const override;
    QString linkCopyUrl() const override;
    QString textActionCopy() const override;
    QString textActionSelectAll() const override;
    QString sidePanelOpen() const override;
    QString sidePanelClose() const override;
    QString mediaSecuredContent() const override;
    QString mediaDownload() const override;
    QString mediaSaved() const override;
    QString mediaSaveFailed(const QString &error) const override;
    QString mediaCannotOpenFile(const QString &error) const override;
    QString mediaFileExistsTitle() const override;
    // The file name is a parameter and not something the caller appends, since its place in the
    // sentence depends on the language. The Korean version, for one, sets it in quotes in
    // mid-sentence.
    QString mediaFileExistsMessage(const QString &name) const override;
    QString mediaReplace() const override;
    QString mediaKeepBoth() const override;
    QString mediaCancel() const override;
    QString mediaFileNameTitle() const override;
    QString mediaSave() const override;
    QString pdfEnterPasswordTitle() const override;
    QString pdfPasswordHint() const override;
    QString pdfConfirm() const override;
    QString namingRuleTitle() const override;
    QString namingRuleDate() const override;
    QString namingRuleOriginal() const override;
    QString namingRuleCustom() const override;
    QString namingRulePrefixLabel() const override;
    QString composerHint() const override;
    QString composerEditing() const override;
    QString composerDropFiles() const override;
    QString composerMenuFile() const override;
    QString composerSecure() const override;
    QString composerSaveFailed() const override;
    QString memoDeleteFailed() const override;
    // (home texts)

    // (timeline texts)
    QString timelineAllDay() const override;
    QString timelineMemosTab() const override;
    QString timelineTimelineTab() const override;
    QString timelineEvents() const override;
    QString timelineMarkdownMemo() const override;
    // Takes the number and not a ready-made string, so each language decides where the number
    // stands and which word form goes with it.
    QString timelineClusterCount(int count) const override;
    QString calendarSearch() const override;
    QString calendarRefresh() const override;
    QString calendarSettings() const override;
    QString calendarLightMode() const override;
    QString calendarDarkMode() const override;
    QString calendarWeekView() const override;
    QString calendarMonthView() const override;
    QString calendarMoreActions() const override;
    QString searchHint() const override;
    QString searchNoResults() const override;
    // Has a sibling without a number, searchNoResults; which of the two appears for zero hits is
    // the caller's choice.
    QString searchResultCount(int count) const override;
    QString searchClear() const override;
    QString composerSchedule() const override;
    QString googleSignInRequired() const override;
    QString eventNewEvent() const override;
    QString eventTitle() const override;
    QString eventStart() const override;
    QString eventEnd() const override;
    QString eventLocation() const override;
    QString eventReminder() const override;
    QString eventRepeat() const override;
    QString eventTimezone() const override;
    QString eventDescription() const override;
    QString eventRegistered() const override;
    QString eventRegisterFailed() const override;
    QString eventTitleRequired() const override;
    // The reminder labels from here to reminderCustom are fixed choices without a parameter. A
    // freely chosen lead time goes through reminderMinutesBefore instead.
    QString reminderNone() const override;
    QString reminderAtTime() const override;
    QString reminderTenMinutes() const override;
    QString reminderOneHour() const override;
    QString reminderOneDay() const override;
    QString reminderCustom() const override;
    QString reminderMinuteSuffix() const override;
    QString repeatNone() const override;
    QString repeatDaily() const override;
    QString repeatWeekly() const override;
    QString repeatMonthly() const override;
    QString repeatYearly() const override;
    QString recurringDeleteTitle() const override;
    QString recurringDeleteThisOnly() const override;
    QString recurringDeleteFuture() const override;
    QString recurringDeleteCancel() const override;
    QString accountLinkedTitle() const override;
    QString accountNoName() const override;
    QString accountChange() const override;
    QString accountDisconnected() const override;
    // The value is in minutes, so a caller that stores hours or days has to convert first: one
    // hour is passed as 60.
    QString reminderMinutesBefore(int minutes) const override;
};
