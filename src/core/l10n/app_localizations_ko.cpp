#include "core/l10n/app_localizations_ko.h"

QString AppLocalizationsKo::appTitle() const {
    return QStringLiteral("Tarno");
}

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
QString AppLocalizationsKo::passwordRecoveryMessage() const {
    return QStringLiteral("보안 저장소가 초기화되었습니다. 기존 비밀번호를 입력하세요.");
}
QString AppLocalizationsKo::passwordEnterExistingHint() const {
    return QStringLiteral("기존 비밀번호 입력");
}
QString AppLocalizationsKo::passwordErrorEmpty() const {
    return QStringLiteral("비밀번호를 입력해 주세요");
}
QString AppLocalizationsKo::passwordErrorTooShort() const {
    return QStringLiteral("비밀번호는 4자 이상이어야 합니다");
}
QString AppLocalizationsKo::passwordErrorMismatch() const {
    return QStringLiteral("비밀번호가 일치하지 않습니다");
}
QString AppLocalizationsKo::passwordErrorIncorrect() const {
    return QStringLiteral("비밀번호가 올바르지 않습니다");
}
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
QString AppLocalizationsKo::syncIdTokenFailed() const {
    return QStringLiteral("Google ID 토큰을 가져오지 못했습니다");
}
QString AppLocalizationsKo::syncEmptyAuthKey() const {
    return QStringLiteral("빈 인증 키가 반환되었습니다");
}
QString AppLocalizationsKo::syncAuthFailed(const QString &reason) const {
    return QStringLiteral("Tailscale 인증 실패: ") + reason;
}
QString AppLocalizationsKo::syncUnknownError() const {
    return QStringLiteral("알 수 없는 오류");
}

QString AppLocalizationsKo::homeToday() const {
    return QStringLiteral("오늘");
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
QString AppLocalizationsKo::memoDeletedQuote() const {
    return QStringLiteral("삭제된 메모");
}
QString AppLocalizationsKo::memoCopied() const {
    return QStringLiteral("복사되었습니다");
}
QString AppLocalizationsKo::eventAllDay() const {
    return QStringLiteral("종일");
}
QString AppLocalizationsKo::markdownUntitled() const {
    return QStringLiteral("제목 없음");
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
QString AppLocalizationsKo::mediaSaveFailed(const QString &error) const {
    return QStringLiteral("저장 실패: ") + error;
}
QString AppLocalizationsKo::mediaCannotOpenFile(const QString &error) const {
    return QStringLiteral("파일을 열 수 없습니다: ") + error;
}
QString AppLocalizationsKo::mediaFileExistsTitle() const {
    return QStringLiteral("파일이 이미 있습니다");
}
QString AppLocalizationsKo::mediaFileExistsMessage(const QString &name) const {
    return QStringLiteral("다운로드 폴더에 \"%1\" 파일이 이미 있습니다.").arg(name);
}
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
QString AppLocalizationsKo::searchResultCount(int count) const {
    return QStringLiteral("결과 %1개").arg(count);
}
QString AppLocalizationsKo::searchClear() const {
    return QStringLiteral("지우기");
}
