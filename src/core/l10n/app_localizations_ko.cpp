/*
 * Supplies the Korean wording for the app's interface, one const method per text. Nearly all of
 * them return a fixed literal; the rest take a value from the caller and either join it to a
 * literal with + or put it into numbered place markers with arg(). The two FAQ methods differ in
 * that they look up an entry by index in a table built on first use. No method changes the object,
 * so the texts can be requested in any order, and callers receive a finished QString by value,
 * ready to display.
 */
#include "core/l10n/app_localizations_ko.h"

#include <array>

// The app name is not translated. It is also written out inside syncPanelNoKeyring, homeNoKeyring
// and settingsLicensesIntro, which do not call this method, so a new name has to be entered there
// too. In those sentences a Korean particle (가 or 는) follows the name directly; both fit a name
// ending in a vowel and would become 이 or 은 after a final consonant.
QString AppLocalizationsKo::appTitle() const {
    return QStringLiteral("Tarno");
}

// The Hangul stands directly in the source here and below, so the file has to be saved in the
// encoding the compiler reads it as, or the labels come out garbled.
QString AppLocalizationsKo::mediaImage() const {
    return QStringLiteral("이미지");
}
QString AppLocalizationsKo::mediaVideo() const {
    return QStringLiteral("동영상");
}
QString AppLocalizationsKo::mediaAudio() const {
    return QStringLiteral("오디오");
}
QString AppLocalizationsKo::mediaThumbnail() const {
    return QStringLiteral("썸네일");
}

QString AppLocalizationsKo::securityAuthReason() const {
    return QStringLiteral("보안 텍스트를 보려면 인증이 필요합니다");
}
QString AppLocalizationsKo::passwordSetupTitle() const {
    return QStringLiteral("보안 비밀번호 설정");
}
QString AppLocalizationsKo::passwordSetupMessage() const {
    return QStringLiteral("메모 암호화에 사용할 비밀번호를 설정하세요");
}
QString AppLocalizationsKo::passwordEnterHint() const {
    return QStringLiteral("비밀번호 입력");
}
// 확인 means both "confirm" and "OK" in Korean. The noun in front marks this as the hint for
// repeating the password, while passwordConfirmButton uses the bare word for its button.
QString AppLocalizationsKo::passwordConfirmHint() const {
    return QStringLiteral("비밀번호 확인");
}
QString AppLocalizationsKo::passwordWarning() const {
    return QStringLiteral(
        "이 비밀번호는 변경할 수 없습니다. 잊어버리면 암호화된 메모를 복구할 수 없습니다. 자세한 "
        "내용은 설정 > FAQ를 참고하세요.");
}
QString AppLocalizationsKo::passwordSetButton() const {
    return QStringLiteral("비밀번호 설정");
}
QString AppLocalizationsKo::passwordCancelButton() const {
    return QStringLiteral("취소");
}
QString AppLocalizationsKo::passwordConfirmButton() const {
    return QStringLiteral("확인");
}
QString AppLocalizationsKo::passwordReenterTitle() const {
    return QStringLiteral("비밀번호 재입력");
}
QString AppLocalizationsKo::passwordVerifyTitle() const {
    return QStringLiteral("비밀번호 인증");
}
QString AppLocalizationsKo::passwordEnterYourHint() const {
    return QStringLiteral("비밀번호를 입력하세요");
}
// Asks for the existing password (기존 비밀번호) after the secure storage was reset, and
// passwordEnterExistingHint repeats that word. Keep it in both, so that nobody takes the prompt
// for an invitation to choose a new password.
QString AppLocalizationsKo::passwordRecoveryMessage() const {
    return QStringLiteral("보안 저장소가 초기화되었습니다. 기존 비밀번호를 입력하세요.");
}
QString AppLocalizationsKo::passwordEnterExistingHint() const {
    return QStringLiteral("기존 비밀번호 입력");
}
QString AppLocalizationsKo::passwordErrorEmpty() const {
    return QStringLiteral("비밀번호를 입력해 주세요");
}
// The minimum length, 4 characters, is part of the sentence and not passed in. If the length check
// that shows this message changes its limit, the number here has to change with it.
QString AppLocalizationsKo::passwordErrorTooShort() const {
    return QStringLiteral("비밀번호는 4자 이상이어야 합니다");
}
// Says that two entries differ from each other, as when a new password is typed twice.
// passwordErrorIncorrect is for an entry that is not the right password, so the two are not
// interchangeable.
QString AppLocalizationsKo::passwordErrorMismatch() const {
    return QStringLiteral("비밀번호가 일치하지 않습니다");
}
QString AppLocalizationsKo::passwordErrorIncorrect() const {
    return QStringLiteral("비밀번호가 올바르지 않습니다");
}
// Explains why syncing should come before setup: another device may already have a password.
// passwordSyncNowButton names the matching action. The phrase "지금 동기화" there is short because this
// text carries the reason.
QString AppLocalizationsKo::passwordSyncFirstMessage() const {
    return QStringLiteral(
        "다른 기기에 이미 비밀번호가 있을 수 있습니다. 여기서 설정하기 전에 먼저 동기화하세요.");
}
QString AppLocalizationsKo::passwordSyncNowButton() const {
    return QStringLiteral("지금 동기화");
}

// (sync texts)
QString AppLocalizationsKo::syncGoogleSignInRequired() const {
    return QStringLiteral("Google 로그인이 필요합니다");
}
// This message and the next separate two points of failure: here no Google ID token was obtained,
// whereas syncEmptyAuthKey reports that an authentication key came back but was empty.
QString AppLocalizationsKo::syncIdTokenFailed() const {
    return QStringLiteral("Google ID 토큰을 가져오지 못했습니다");
}
QString AppLocalizationsKo::syncEmptyAuthKey() const {
    return QStringLiteral("빈 인증 키가 반환되었습니다");
}
// The reason is appended exactly as received, so a message from a service or library stays in its
// own language behind the Korean prefix. With "timeout" the result is "Tailscale 인증 실패: timeout".
QString AppLocalizationsKo::syncAuthFailed(const QString &reason) const {
    return QStringLiteral("Tailscale 인증 실패: ") + reason;
}
QString AppLocalizationsKo::syncUnknownError() const {
    return QStringLiteral("알 수 없는 오류");
}

// (sync panel texts)
QString AppLocalizationsKo::syncPanelConnectionStatus() const {
    return QStringLiteral("연결 상태");
}
QString AppLocalizationsKo::syncPanelDisconnected() const {
    return QStringLiteral("연결 안 됨");
}
QString AppLocalizationsKo::syncPanelConnecting() const {
    return QStringLiteral("연결 중...");
}
QString AppLocalizationsKo::syncPanelConnected() const {
    return QStringLiteral("연결됨");
}
QString AppLocalizationsKo::syncPanelError() const {
    return QStringLiteral("오류");
}
// Joins by + and not through a place marker, so the address appears unchanged after the label.
// Nothing is checked here: an empty address leaves just the label and its trailing space.
QString AppLocalizationsKo::syncPanelIpAddress(const QString &address) const {
    return QStringLiteral("IP 주소: ") + address;
}
QString AppLocalizationsKo::syncPanelErrorLine(const QString &error) const {
    return QStringLiteral("오류: ") + error;
}
QString AppLocalizationsKo::syncPanelLibraryNotFound() const {
    return QStringLiteral("동기화 라이브러리를 찾을 수 없습니다");
}
// Concerns the sync key: without a keyring it is kept until the app exits, so the user has to
// connect with Google again at each launch. homeNoKeyring covers the other consequence, the
// encryption key, and asks for the password instead. Adjust the two separately.
QString AppLocalizationsKo::syncPanelNoKeyring() const {
    return QStringLiteral(
        "이 컴퓨터에는 키링이 없어 Tarno가 동기화 키를 종료할 때까지만 보관합니다. 실행할 때마다 "
        "다시 Google로 연결해야 동기화됩니다.");
}
QString AppLocalizationsKo::syncPanelConnectWithGoogle() const {
    return QStringLiteral("Google로 연결");
}
QString AppLocalizationsKo::syncPanelDisconnect() const {
    return QStringLiteral("연결 해제");
}
QString AppLocalizationsKo::syncPanelRegisteredDevices() const {
    return QStringLiteral("등록된 기기");
}
QString AppLocalizationsKo::syncPanelNoDevices() const {
    return QStringLiteral("등록된 기기가 없습니다");
}
// The time is a string the caller has already formatted; no date format or time zone is applied
// here.
QString AppLocalizationsKo::syncPanelLastSync(const QString &time) const {
    return QStringLiteral("마지막 동기화: ") + time;
}
QString AppLocalizationsKo::syncPanelRemoveDeviceTitle() const {
    return QStringLiteral("기기 제거");
}
QString AppLocalizationsKo::syncPanelRemoveDeviceMessage() const {
    return QStringLiteral("이 기기를 목록에서 제거할까요?");
}
QString AppLocalizationsKo::syncPanelCancel() const {
    return QStringLiteral("취소");
}
QString AppLocalizationsKo::syncPanelDelete() const {
    return QStringLiteral("삭제");
}
// Fills seven markers in the order of the parameters; each arg() replaces the lowest-numbered
// marker still left, so the chain must follow the numbering. After the device name come three
// pairs of progress and total: device, memos, files. For ("Laptop", 1, 2, 5, 12, 0, 3) the result
// is "Laptop 동기화 중 (1/2): 메모 5/12개, 파일 0/3개".
QString AppLocalizationsKo::syncPanelSyncingWith(const QString &device, int peer, int peers,
                                                 int memos, int totalMemos, int files,
                                                 int totalFiles) const {
    return QStringLiteral("%1 동기화 중 (%2/%3): 메모 %4/%5개, 파일 %6/%7개")
        .arg(device)
        .arg(peer)
        .arg(peers)
        .arg(memos)
        .arg(totalMemos)
        .arg(files)
        .arg(totalFiles);
}
// The plain form for when no device or progress figures are to be shown; syncPanelSyncingWith is
// the detailed one.
QString AppLocalizationsKo::syncPanelSyncing() const {
    return QStringLiteral("동기화 중...");
}
QString AppLocalizationsKo::syncPanelSomeDevicesFailed() const {
    return QStringLiteral("일부 기기와 동기화하지 못했습니다");
}
QString AppLocalizationsKo::syncPanelSyncWithAllDevices() const {
    return QStringLiteral("모든 기기와 동기화");
}
QString AppLocalizationsKo::syncPanelSignInRequired() const {
    return QStringLiteral("동기화하려면 Google 로그인이 필요합니다.");
}
// The counter 대 and its particle attach to the number without a space, which is why the second
// literal starts with them: 2 gives "기기 2대가 자동 등록되었습니다". Korean needs no plural form, so 1 and 5
// use the same wording.
QString AppLocalizationsKo::syncPanelDevicesAutoRegistered(int count) const {
    return QStringLiteral("기기 ") + QString::number(count) +
           QStringLiteral("대가 자동 등록되었습니다");
}
// Puts the technical reason in brackets after the advice to try again, so the readable part comes
// first. The brackets are printed whatever the reason holds; an empty one yields "()" at the end.
QString AppLocalizationsKo::syncPanelAuthenticationFailed(const QString &reason) const {
    return QStringLiteral("인증에 실패했습니다. 다시 시도해 주세요. (") + reason +
           QStringLiteral(")");
}
// Platform names keep their usual Latin spelling and are not translated, here and in the four
// methods that follow.
QString AppLocalizationsKo::syncPanelAndroid() const {
    return QStringLiteral("Android");
}
QString AppLocalizationsKo::syncPanelIos() const {
    return QStringLiteral("iOS");
}
QString AppLocalizationsKo::syncPanelMacos() const {
    return QStringLiteral("macOS");
}
QString AppLocalizationsKo::syncPanelWindows() const {
    return QStringLiteral("Windows");
}
QString AppLocalizationsKo::syncPanelLinux() const {
    return QStringLiteral("Linux");
}

QString AppLocalizationsKo::homeToday() const {
    return QStringLiteral("오늘");
}
// The count is filled in before the path, and that order matters: arg() scans the whole string on
// each call, so a path inserted last is not searched for markers again and a percent sign in it
// survives. The number is printed without thousands separators, as %1 and not %L1 is used: 4096
// gives "4096바이트".
QString AppLocalizationsKo::homeStoreRepaired(qint64 skippedBytes, const QString &keptAs) const {
    return QStringLiteral(
               "손상된 데이터 파일을 복구했습니다: 읽을 수 없는 %1바이트를 건너뛰고 "
               "온전한 내용은 모두 보존했습니다. 원래 파일은 %2에 저장되어 있습니다.")
        .arg(skippedBytes)
        .arg(keptAs);
}
// Tells the user that the password is needed once per launch because the encryption key cannot be
// kept between runs. The last sentence says that secure text stays encrypted, so the notice does
// not read as a loss of protection.
QString AppLocalizationsKo::homeNoKeyring() const {
    return QStringLiteral(
        "이 컴퓨터에는 키링이 없어 Tarno가 암호화 키를 다음 실행까지 보관할 수 없습니다. "
        "실행할 때마다 비밀번호를 한 번 입력해야 합니다. 보안 텍스트는 계속 암호화되어 "
        "있습니다.");
}
QString AppLocalizationsKo::memoListEmptyDay() const {
    return QStringLiteral("이 날의 메모가 없습니다");
}
QString AppLocalizationsKo::memoActionEdit() const {
    return QStringLiteral("편집");
}
QString AppLocalizationsKo::memoActionQuote() const {
    return QStringLiteral("인용");
}
QString AppLocalizationsKo::memoActionDelete() const {
    return QStringLiteral("삭제");
}
// A noun phrase, "deleted memo", that can stand in for the content of a quoted memo.
// memoDeletedNotice is a full sentence reporting that the deletion has just been done, and
// memoUndo is the label for taking it back.
QString AppLocalizationsKo::memoDeletedQuote() const {
    return QStringLiteral("삭제된 메모");
}
QString AppLocalizationsKo::memoDeletedNotice() const {
    return QStringLiteral("메모를 삭제했습니다");
}
QString AppLocalizationsKo::memoUndo() const {
    return QStringLiteral("실행 취소");
}
QString AppLocalizationsKo::memoCopied() const {
    return QStringLiteral("복사되었습니다");
}
// Same wording as timelineAllDay. The two are separate texts, so changing one leaves the other as
// it is.
QString AppLocalizationsKo::eventAllDay() const {
    return QStringLiteral("종일");
}
QString AppLocalizationsKo::markdownUntitled() const {
    return QStringLiteral("제목 없음");
}
QString AppLocalizationsKo::markdownDocument() const {
    return QStringLiteral("문서");
}
QString AppLocalizationsKo::markdownExport() const {
    return QStringLiteral("내보내기");
}
QString AppLocalizationsKo::markdownSave() const {
    return QStringLiteral("저장");
}
QString AppLocalizationsKo::markdownCodeBlock() const {
    return QStringLiteral("코드 블록");
}
QString AppLocalizationsKo::markdownCodePlaceholder() const {
    return QStringLiteral("여기에 코드를 입력하세요...");
}
QString AppLocalizationsKo::markdownText() const {
    return QStringLiteral("텍스트");
}
// 제목 means both "title" and "heading"; the number makes it a heading level. eventTitle uses the
// word alone for the title of an event, and markdownUntitled uses it in "no title".
QString AppLocalizationsKo::markdownHeading1() const {
    return QStringLiteral("제목 1");
}
QString AppLocalizationsKo::markdownHeading2() const {
    return QStringLiteral("제목 2");
}
QString AppLocalizationsKo::markdownHeading3() const {
    return QStringLiteral("제목 3");
}
QString AppLocalizationsKo::markdownBulletedList() const {
    return QStringLiteral("글머리 기호 목록");
}
QString AppLocalizationsKo::markdownNumberedList() const {
    return QStringLiteral("번호 목록");
}
QString AppLocalizationsKo::markdownTodoList() const {
    return QStringLiteral("할 일 목록");
}
// Matches memoActionQuote in Korean, though that one labels an action on a memo and this one a
// block type. Languages with different words for the two need both methods.
QString AppLocalizationsKo::markdownQuote() const {
    return QStringLiteral("인용");
}
QString AppLocalizationsKo::markdownDivider() const {
    return QStringLiteral("구분선");
}
QString AppLocalizationsKo::composerMarkdown() const {
    return QStringLiteral("마크다운");
}
QString AppLocalizationsKo::linkCopyUrl() const {
    return QStringLiteral("URL 복사");
}
QString AppLocalizationsKo::textActionCopy() const {
    return QStringLiteral("복사");
}
QString AppLocalizationsKo::textActionSelectAll() const {
    return QStringLiteral("모두 선택");
}
QString AppLocalizationsKo::sidePanelOpen() const {
    return QStringLiteral("열기");
}
QString AppLocalizationsKo::sidePanelClose() const {
    return QStringLiteral("닫기");
}
QString AppLocalizationsKo::mediaSecuredContent() const {
    return QStringLiteral("보안 콘텐츠");
}
QString AppLocalizationsKo::mediaDownload() const {
    return QStringLiteral("다운로드");
}
QString AppLocalizationsKo::mediaSaved() const {
    return QStringLiteral("저장됨");
}
// The error detail follows the prefix unchanged, as in mediaCannotOpenFile. Since it is joined
// with + and not through arg(), percent signs in it have no special meaning.
QString AppLocalizationsKo::mediaSaveFailed(const QString &error) const {
    return QStringLiteral("저장 실패: ") + error;
}
QString AppLocalizationsKo::mediaCannotOpenFile(const QString &error) const {
    return QStringLiteral("파일을 열 수 없습니다: ") + error;
}
QString AppLocalizationsKo::mediaFileExistsTitle() const {
    return QStringLiteral("파일이 이미 있습니다");
}
// The escaped quotes set the name off from the sentence, which helps with names that contain
// spaces. With a single arg() call the inserted name is not scanned again: "a%1.png" is shown as
// it is. The text names the download folder itself, so it fits files saved there and not to other
// places.
QString AppLocalizationsKo::mediaFileExistsMessage(const QString &name) const {
    return QStringLiteral("다운로드 폴더에 \"%1\" 파일이 이미 있습니다.").arg(name);
}
// Together with mediaKeepBoth and mediaCancel this answers mediaFileExistsMessage. That message
// states a fact and asks nothing, so the button labels alone have to make the choices clear.
QString AppLocalizationsKo::mediaReplace() const {
    return QStringLiteral("바꾸기");
}
QString AppLocalizationsKo::mediaKeepBoth() const {
    return QStringLiteral("모두 유지");
}
QString AppLocalizationsKo::mediaCancel() const {
    return QStringLiteral("취소");
}
QString AppLocalizationsKo::mediaFileNameTitle() const {
    return QStringLiteral("파일 이름");
}
QString AppLocalizationsKo::mediaSave() const {
    return QStringLiteral("저장");
}
QString AppLocalizationsKo::pdfEnterPasswordTitle() const {
    return QStringLiteral("비밀번호 입력");
}
QString AppLocalizationsKo::pdfPasswordHint() const {
    return QStringLiteral("PDF 비밀번호");
}
QString AppLocalizationsKo::pdfConfirm() const {
    return QStringLiteral("확인");
}
QString AppLocalizationsKo::namingRuleTitle() const {
    return QStringLiteral("다운로드 파일명 규칙");
}
// One of three naming choices: by date, by original file name, or by a prefix of the user's own.
// namingRulePrefixLabel belongs to the last of them, being the prompt for typing that prefix.
QString AppLocalizationsKo::namingRuleDate() const {
    return QStringLiteral("날짜 기반");
}
QString AppLocalizationsKo::namingRuleOriginal() const {
    return QStringLiteral("원본 파일명");
}
QString AppLocalizationsKo::namingRuleCustom() const {
    return QStringLiteral("사용자 지정 접두사");
}
QString AppLocalizationsKo::namingRulePrefixLabel() const {
    return QStringLiteral("접두사 입력");
}
QString AppLocalizationsKo::composerHint() const {
    return QStringLiteral("메모를 입력하세요");
}
QString AppLocalizationsKo::composerEditing() const {
    return QStringLiteral("편집 중");
}
QString AppLocalizationsKo::composerDropFiles() const {
    return QStringLiteral("여기에 파일을 놓으세요");
}
QString AppLocalizationsKo::composerMenuFile() const {
    return QStringLiteral("파일");
}
QString AppLocalizationsKo::composerSecure() const {
    return QStringLiteral("보안");
}
QString AppLocalizationsKo::composerSaveFailed() const {
    return QStringLiteral("메모를 저장하지 못했습니다");
}
QString AppLocalizationsKo::memoDeleteFailed() const {
    return QStringLiteral("메모를 삭제하지 못했습니다");
}
// (home texts)

// (timeline texts)
QString AppLocalizationsKo::timelineAllDay() const {
    return QStringLiteral("종일");
}
QString AppLocalizationsKo::timelineMemosTab() const {
    return QStringLiteral("메모");
}
QString AppLocalizationsKo::timelineTimelineTab() const {
    return QStringLiteral("타임라인");
}
QString AppLocalizationsKo::timelineEvents() const {
    return QStringLiteral("일정");
}
QString AppLocalizationsKo::timelineMarkdownMemo() const {
    return QStringLiteral("마크다운 메모");
}
// Starts with a middle dot and a space, so it reads as a continuation of text placed before it and
// looks odd alone. A count of 3 gives "· 메모 3개"; 개 is a counter that stays the same for any
// number.
QString AppLocalizationsKo::timelineClusterCount(int count) const {
    return QStringLiteral("· 메모 %1개").arg(count);
}
QString AppLocalizationsKo::calendarSearch() const {
    return QStringLiteral("검색");
}
QString AppLocalizationsKo::calendarRefresh() const {
    return QStringLiteral("새로고침");
}
QString AppLocalizationsKo::calendarSettings() const {
    return QStringLiteral("설정");
}
QString AppLocalizationsKo::calendarLightMode() const {
    return QStringLiteral("라이트 모드");
}
QString AppLocalizationsKo::calendarDarkMode() const {
    return QStringLiteral("다크 모드");
}
QString AppLocalizationsKo::calendarWeekView() const {
    return QStringLiteral("주간 보기");
}
QString AppLocalizationsKo::calendarMonthView() const {
    return QStringLiteral("월간 보기");
}
QString AppLocalizationsKo::calendarMoreActions() const {
    return QStringLiteral("더 보기");
}
QString AppLocalizationsKo::searchHint() const {
    return QStringLiteral("메모 내용 검색");
}
QString AppLocalizationsKo::searchNoResults() const {
    return QStringLiteral("검색 결과가 없습니다");
}
// Prints zero like any other number, "결과 0개". The sentence for an empty result is searchNoResults,
// and this method does not switch to it by itself.
QString AppLocalizationsKo::searchResultCount(int count) const {
    return QStringLiteral("결과 %1개").arg(count);
}
QString AppLocalizationsKo::searchClear() const {
    return QStringLiteral("지우기");
}
QString AppLocalizationsKo::composerSchedule() const {
    return QStringLiteral("일정");
}
QString AppLocalizationsKo::googleSignInRequired() const {
    return QStringLiteral("Google 로그인이 필요합니다");
}
QString AppLocalizationsKo::eventNewEvent() const {
    return QStringLiteral("새 일정");
}
QString AppLocalizationsKo::eventTitle() const {
    return QStringLiteral("제목");
}
QString AppLocalizationsKo::eventStart() const {
    return QStringLiteral("시작");
}
QString AppLocalizationsKo::eventEnd() const {
    return QStringLiteral("종료");
}
// The suffix (선택) marks the field as optional, as in eventDescription. eventTitle has no such
// mark, in keeping with eventTitleRequired, which asks for a title.
QString AppLocalizationsKo::eventLocation() const {
    return QStringLiteral("장소 (선택)");
}
QString AppLocalizationsKo::eventReminder() const {
    return QStringLiteral("알림");
}
QString AppLocalizationsKo::eventRepeat() const {
    return QStringLiteral("반복");
}
QString AppLocalizationsKo::eventTimezone() const {
    return QStringLiteral("시간대");
}
QString AppLocalizationsKo::eventDescription() const {
    return QStringLiteral("설명 (선택)");
}
QString AppLocalizationsKo::eventRegistered() const {
    return QStringLiteral("일정이 등록되었습니다");
}
QString AppLocalizationsKo::eventRegisterFailed() const {
    return QStringLiteral("일정을 등록하지 못했습니다");
}
QString AppLocalizationsKo::eventTitleRequired() const {
    return QStringLiteral("제목을 입력하세요");
}
QString AppLocalizationsKo::reminderNone() const {
    return QStringLiteral("없음");
}
// The fixed choices give the lead time in words, so the amount behind each choice is kept
// elsewhere and has to agree with the label: 0 minutes here, then 10, 60 and 1440 for the next
// three.
QString AppLocalizationsKo::reminderAtTime() const {
    return QStringLiteral("일정 시작 시");
}
QString AppLocalizationsKo::reminderTenMinutes() const {
    return QStringLiteral("10분 전");
}
QString AppLocalizationsKo::reminderOneHour() const {
    return QStringLiteral("1시간 전");
}
QString AppLocalizationsKo::reminderOneDay() const {
    return QStringLiteral("1일 전");
}
QString AppLocalizationsKo::reminderCustom() const {
    return QStringLiteral("직접 입력");
}
// The bare unit, to be placed after a number the user types. It lacks the word for "before" that
// reminderMinutesBefore includes.
QString AppLocalizationsKo::reminderMinuteSuffix() const {
    return QStringLiteral("분");
}
QString AppLocalizationsKo::repeatNone() const {
    return QStringLiteral("없음");
}
QString AppLocalizationsKo::repeatDaily() const {
    return QStringLiteral("매일");
}
QString AppLocalizationsKo::repeatWeekly() const {
    return QStringLiteral("매주");
}
QString AppLocalizationsKo::repeatMonthly() const {
    return QStringLiteral("매월");
}
QString AppLocalizationsKo::repeatYearly() const {
    return QStringLiteral("매년");
}
QString AppLocalizationsKo::recurringDeleteTitle() const {
    return QStringLiteral("반복 일정 삭제");
}
// The two delete choices differ in reach: this occurrence alone, or this one and those after it.
// Neither wording covers earlier occurrences, so an action that removed the whole series would
// need a label of its own.
QString AppLocalizationsKo::recurringDeleteThisOnly() const {
    return QStringLiteral("이 일정만");
}
QString AppLocalizationsKo::recurringDeleteFuture() const {
    return QStringLiteral("이 일정 및 이후 일정");
}
QString AppLocalizationsKo::recurringDeleteCancel() const {
    return QStringLiteral("취소");
}
QString AppLocalizationsKo::accountLinkedTitle() const {
    return QStringLiteral("연결된 계정");
}
QString AppLocalizationsKo::accountNoName() const {
    return QStringLiteral("이름 없음");
}
QString AppLocalizationsKo::accountChange() const {
    return QStringLiteral("계정 변경");
}
QString AppLocalizationsKo::accountDisconnected() const {
    return QStringLiteral("계정 연결이 해제되었습니다");
}
// Keeps the unit in minutes whatever the size: 10 gives "10분 전", identical to reminderTenMinutes,
// but 60 gives "60분 전" and not the "1시간 전" of reminderOneHour. A caller that wants the hour or day
// wording has to choose the fixed label.
QString AppLocalizationsKo::reminderMinutesBefore(int minutes) const {
    return QStringLiteral("%1분 전").arg(minutes);
}

QString AppLocalizationsKo::settingsTitle() const {
    return QStringLiteral("설정");
}
QString AppLocalizationsKo::settingsBack() const {
    return QStringLiteral("뒤로");
}
QString AppLocalizationsKo::settingsAccount() const {
    return QStringLiteral("계정");
}
QString AppLocalizationsKo::settingsSync() const {
    return QStringLiteral("동기화");
}
QString AppLocalizationsKo::settingsMedia() const {
    return QStringLiteral("미디어");
}
QString AppLocalizationsKo::settingsMore() const {
    return QStringLiteral("더보기");
}
QString AppLocalizationsKo::settingsInfo() const {
    return QStringLiteral("정보");
}
// The version number is part of the literal and is not read from the build, so this text changes
// only when the string is edited.
QString AppLocalizationsKo::settingsAppVersion() const {
    return QStringLiteral("앱 버전 1.0.2");
}
QString AppLocalizationsKo::settingsCancel() const {
    return QStringLiteral("취소");
}
QString AppLocalizationsKo::settingsDelete() const {
    return QStringLiteral("삭제");
}
QString AppLocalizationsKo::settingsClose() const {
    return QStringLiteral("닫기");
}
QString AppLocalizationsKo::accountGoogleHeader() const {
    return QStringLiteral("Google 계정");
}
QString AppLocalizationsKo::accountConnected() const {
    return QStringLiteral("연결됨");
}
QString AppLocalizationsKo::accountGoogleSyncActive() const {
    return QStringLiteral("Google 캘린더 동기화 사용 중");
}
QString AppLocalizationsKo::accountAppleHeader() const {
    return QStringLiteral("Apple 계정");
}
QString AppLocalizationsKo::accountConnectedWithApple() const {
    return QStringLiteral("Apple로 연결됨");
}
QString AppLocalizationsKo::accountSignOut() const {
    return QStringLiteral("로그아웃");
}
QString AppLocalizationsKo::accountDelete() const {
    return QStringLiteral("계정 삭제");
}
QString AppLocalizationsKo::accountDeleteTitle() const {
    return QStringLiteral("계정을 삭제할까요?");
}
// Tells the user exactly what is lost: the sign-in information on this device goes, memos and
// media files stay. If account deletion ever removes more or less than that, this sentence has to
// change along with it.
QString AppLocalizationsKo::accountDeleteMessage() const {
    return QStringLiteral(
        "이 기기에서 로그인 정보가 삭제됩니다. 메모와 미디어 파일은 기기에 그대로 남습니다.");
}
QString AppLocalizationsKo::accountDeleted() const {
    return QStringLiteral("계정이 삭제되었습니다");
}
QString AppLocalizationsKo::accountSignInGoogle() const {
    return QStringLiteral("Google로 로그인");
}
// The word "or", meant to stand between the Google and Apple sign-in labels on either side of it.
QString AppLocalizationsKo::accountOr() const {
    return QStringLiteral("또는");
}
QString AppLocalizationsKo::accountSignInApple() const {
    return QStringLiteral("Apple로 로그인");
}
QString AppLocalizationsKo::calendarSyncButton() const {
    return QStringLiteral("캘린더 동기화");
}
// Three counts in the order added, updated, removed. As all three are plain ints, swapped
// arguments would compile and give a wrong report. For (3, 1, 0) the text is "추가 3, 업데이트 1, 삭제 0";
// zeros are shown and not left out.
QString AppLocalizationsKo::calendarSyncDone(int added, int updated, int removed) const {
    return QStringLiteral("추가 %1, 업데이트 %2, 삭제 %3").arg(added).arg(updated).arg(removed);
}
QString AppLocalizationsKo::calendarSyncFailed() const {
    return QStringLiteral("캘린더 동기화에 실패했습니다");
}
QString AppLocalizationsKo::settingsStoragePath() const {
    return QStringLiteral("저장 경로");
}
QString AppLocalizationsKo::settingsCacheManagement() const {
    return QStringLiteral("캐시 관리");
}
QString AppLocalizationsKo::settingsDeleteThumbnailCache() const {
    return QStringLiteral("썸네일 캐시 삭제");
}
// Same words as settingsDeleteThumbnailCache, once for the entry and once for the title of the
// question it leads to. Separate methods let a language phrase the title differently.
QString AppLocalizationsKo::settingsDeleteThumbnailTitle() const {
    return QStringLiteral("썸네일 캐시 삭제");
}
// The \n puts what is deleted on one line and the reassurance that thumbnails are made again on
// the next. Whatever displays the text has to honour line breaks.
QString AppLocalizationsKo::settingsDeleteThumbnailMessage() const {
    return QStringLiteral(
        "생성된 모든 동영상 썸네일이 삭제됩니다.\n필요할 때 자동으로 다시 생성됩니다.");
}
QString AppLocalizationsKo::settingsThumbnailDeleted() const {
    return QStringLiteral("썸네일 캐시가 삭제되었습니다.");
}
QString AppLocalizationsKo::settingsCacheDeleteFailed() const {
    return QStringLiteral("캐시를 삭제하지 못했습니다.");
}
QString AppLocalizationsKo::settingsLanguage() const {
    return QStringLiteral("언어");
}
QString AppLocalizationsKo::settingsSelectLanguage() const {
    return QStringLiteral("언어 선택");
}
QString AppLocalizationsKo::settingsSystemDefault() const {
    return QStringLiteral("시스템 기본값");
}
// Language names are written in their own language and script, here and in
// settingsLanguageEnglish, so that users can find theirs even when the interface is set to one
// they cannot read.
QString AppLocalizationsKo::settingsLanguageKorean() const {
    return QStringLiteral("한국어");
}
QString AppLocalizationsKo::settingsLanguageEnglish() const {
    return QStringLiteral("English");
}
QString AppLocalizationsKo::settingsSensitiveHeader() const {
    return QStringLiteral("민감 정보 감지");
}
// This and the next four name the kinds of sensitive data listed under settingsSensitiveHeader.
// The term used here is that of the Korean resident registration number, not a general word for
// identity documents.
QString AppLocalizationsKo::sensitiveNationalId() const {
    return QStringLiteral("주민등록번호");
}
QString AppLocalizationsKo::sensitiveCardNumber() const {
    return QStringLiteral("카드 번호");
}
QString AppLocalizationsKo::sensitiveBankAccount() const {
    return QStringLiteral("계좌 번호");
}
QString AppLocalizationsKo::sensitivePhone() const {
    return QStringLiteral("전화번호");
}
QString AppLocalizationsKo::sensitiveEmail() const {
    return QStringLiteral("이메일 주소");
}
QString AppLocalizationsKo::settingsSecurity() const {
    return QStringLiteral("보안");
}
QString AppLocalizationsKo::settingsChangePassword() const {
    return QStringLiteral("비밀번호 변경");
}
// Describes changing a password that exists, while settingsSetPasswordSubtitle addresses a user
// who has none yet. The caller has to know which case applies.
QString AppLocalizationsKo::settingsChangePasswordSubtitle() const {
    return QStringLiteral("암호화 비밀번호를 변경합니다");
}
QString AppLocalizationsKo::settingsSetPasswordSubtitle() const {
    return QStringLiteral("보안 기능을 사용하려면 비밀번호를 설정하세요");
}
QString AppLocalizationsKo::settingsAppInfo() const {
    return QStringLiteral("앱 정보");
}
QString AppLocalizationsKo::settingsClearCache() const {
    return QStringLiteral("앱 캐시 삭제");
}
QString AppLocalizationsKo::settingsClearCacheSubtitle() const {
    return QStringLiteral("임시 데이터를 삭제합니다");
}
// Concerns temporary cache data, and says that memos and media files are kept.
// settingsDeleteThumbnailMessage is the narrower question about video thumbnails, so the two
// confirmations must not be exchanged.
QString AppLocalizationsKo::settingsClearCacheMessage() const {
    return QStringLiteral("임시 캐시 데이터가 삭제됩니다.\n메모와 미디어 파일은 유지됩니다.");
}
QString AppLocalizationsKo::settingsCacheCleared() const {
    return QStringLiteral("캐시가 삭제되었습니다.");
}
QString AppLocalizationsKo::settingsLicenses() const {
    return QStringLiteral("오픈소스 라이선스");
}
QString AppLocalizationsKo::settingsLicensesSubtitle() const {
    return QStringLiteral("라이브러리 정보");
}
QString AppLocalizationsKo::settingsLicensesIntro() const {
    return QStringLiteral(
        "Tarno는 다음 라이브러리로 만들어졌으며, 각 라이브러리는 고유한 라이선스를 따릅니다.");
}
QString AppLocalizationsKo::settingsLegal() const {
    return QStringLiteral("법적 고지");
}
QString AppLocalizationsKo::settingsPrivacy() const {
    return QStringLiteral("개인정보 처리방침");
}
QString AppLocalizationsKo::settingsTerms() const {
    return QStringLiteral("서비스 이용약관");
}
QString AppLocalizationsKo::passwordChangeTitle() const {
    return QStringLiteral("비밀번호 변경");
}
QString AppLocalizationsKo::passwordCurrentHint() const {
    return QStringLiteral("현재 비밀번호");
}
QString AppLocalizationsKo::passwordNewHint() const {
    return QStringLiteral("새 비밀번호");
}
QString AppLocalizationsKo::passwordConfirmNewHint() const {
    return QStringLiteral("새 비밀번호 확인");
}
QString AppLocalizationsKo::passwordSaveButton() const {
    return QStringLiteral("저장");
}
// Names the current password explicitly because the change form also has fields for the new one
// and its repetition; the general passwordErrorIncorrect would leave open which field is meant.
QString AppLocalizationsKo::passwordErrorCurrentIncorrect() const {
    return QStringLiteral("현재 비밀번호가 올바르지 않습니다");
}
QString AppLocalizationsKo::passwordChanged() const {
    return QStringLiteral("비밀번호가 변경되었습니다");
}
QString AppLocalizationsKo::passwordChangeFailed() const {
    return QStringLiteral("비밀번호를 변경하지 못했습니다. 다시 시도해 주세요.");
}
QString AppLocalizationsKo::settingsFaq() const {
    return QStringLiteral("자주 묻는 질문");
}
// Entry n here is the question for entry n in settingsFaqAnswer; index 2, for example, asks about
// a forgotten password and is answered at index 2 there. Insert, remove or reorder entries in both
// tables at once and keep kFaqCount in step, since more entries than kFaqCount do not compile. The
// table is built on the first call and reused afterwards; the returned QString shares its text
// data with the table entry.
QString AppLocalizationsKo::settingsFaqQuestion(int index) const {
    static const std::array<QString, kFaqCount> texts = {
        QStringLiteral("보안 비밀번호는 언제 필요한가요?"),
        QStringLiteral("비밀번호를 변경할 수 있나요?"),
        QStringLiteral("비밀번호를 잊어버리면 어떻게 되나요?"),
        QStringLiteral("비밀번호는 어디에 보관해야 하나요?")};
    // at() checks the range and throws std::out_of_range on a bad index. The cast turns a negative
    // index into a huge unsigned value, so -1 is caught by the same check.
    return texts.at(static_cast<std::size_t>(index));
}
// Works like settingsFaqQuestion and depends on the same order of entries. Adjacent string pieces
// are joined by the compiler with nothing between them, so the space at the end of a piece is what
// separates the words. The second answer spells out a menu path made of the labels in
// settingsTitle, settingsMore and settingsSecurity; when one of those is reworded, the path has to
// follow.
QString AppLocalizationsKo::settingsFaqAnswer(int index) const {
    static const std::array<QString, kFaqCount> texts = {
        QStringLiteral("처음 설정한 뒤에는 기기를 바꾸거나 앱을 다시 설치하기 전까지 다시 입력할 "
                       "필요가 없습니다. 그동안 암호화와 복호화는 자동으로 이루어집니다."),
        QStringLiteral(
            "네, 설정 > 더보기 > 보안에서 현재 비밀번호를 입력하여 변경할 수 있습니다. 하지만 "
            "비밀번호를 잊어버린 경우에는 재설정할 수 없습니다. 비밀번호를 변경하면 기존의 모든 "
            "암호화된 메모를 다시 암호화하므로, 메모가 많으면 시간이 더 걸릴 수 있습니다."),
        QStringLiteral("비밀번호는 재설정할 수 없습니다. 잊어버리면 암호화된 메모를 복구할 방법이 "
                       "없습니다. 비밀번호를 따로 보관해 주세요."),
        QStringLiteral("비밀번호 관리 앱을 사용하거나 종이에 적어 안전한 곳에 보관하세요.")};
    // Same bounds check as in settingsFaqQuestion: an index outside the table, negative ones
    // included, throws instead of returning an empty text.
    return texts.at(static_cast<std::size_t>(index));
}
QString AppLocalizationsKo::settingsUsageGuide() const {
    return QStringLiteral("사용 가이드");
}
// A placeholder notice saying that something is still being prepared; it names no feature, so it
// can serve for more than one.
QString AppLocalizationsKo::settingsComingSoon() const {
    return QStringLiteral("준비 중입니다");
}
QString AppLocalizationsKo::settingsReportBug() const {
    return QStringLiteral("버그 신고");
}
QString AppLocalizationsKo::settingsReportBugSubtitle() const {
    return QStringLiteral("문제를 발견하면 알려 주세요");
}
QString AppLocalizationsKo::bugIssueType() const {
    return QStringLiteral("문제 유형");
}
QString AppLocalizationsKo::bugTypeCrash() const {
    return QStringLiteral("앱 충돌");
}
QString AppLocalizationsKo::bugTypeUi() const {
    return QStringLiteral("UI 문제");
}
QString AppLocalizationsKo::bugTypeSync() const {
    return QStringLiteral("동기화 문제");
}
QString AppLocalizationsKo::bugTypeOther() const {
    return QStringLiteral("기타");
}
QString AppLocalizationsKo::bugDescriptionHint() const {
    return QStringLiteral("어떤 문제가 있었나요?");
}
// Marked (선택), so the steps to reproduce are optional. bugDescriptionHint carries no such mark,
// and bugDescribeIssue is the request to fill in a description.
QString AppLocalizationsKo::bugStepsHint() const {
    return QStringLiteral("어떻게 하면 재현할 수 있나요? (선택)");
}
QString AppLocalizationsKo::bugAttachScreenshot() const {
    return QStringLiteral("스크린샷 첨부");
}
// Reports the state after a screenshot was added, whereas bugAttachScreenshot names the action. In
// Korean they differ by the ending 됨 alone, so they are easy to mix up.
QString AppLocalizationsKo::bugScreenshotAttached() const {
    return QStringLiteral("스크린샷 첨부됨");
}
QString AppLocalizationsKo::bugSubmit() const {
    return QStringLiteral("보내기");
}
QString AppLocalizationsKo::bugDescribeIssue() const {
    return QStringLiteral("문제를 설명해 주세요");
}
QString AppLocalizationsKo::bugSent() const {
    return QStringLiteral("버그 신고를 보냈습니다. 감사합니다!");
}
// Advises trying again a little later and takes no error detail, unlike mediaSaveFailed, so the
// cause of a failed report has to be recorded elsewhere if it is needed.
QString AppLocalizationsKo::bugSendFailed() const {
    return QStringLiteral("보내지 못했습니다. 잠시 후 다시 시도해 주세요.");
}
