/*
 * Supplies the Korean texts of the user interface through the AppLocalizations interface. The
 * methods take no arguments and return fixed literals, so numbers inside a text are part of it and
 * are not filled in at run time. QStringLiteral builds the string data at compile time, which
 * keeps repeated lookups free of allocation. The source has to stay UTF-8 for the literals to
 * survive.
 */
#include "l10n/app_localizations_ko.h"

QString AppLocalizationsKo::appTitle() const { return QStringLiteral("Tarno"); }

QString AppLocalizationsKo::mediaImage() const { return QStringLiteral("이미지"); }
QString AppLocalizationsKo::mediaVideo() const { return QStringLiteral("동영상"); }
QString AppLocalizationsKo::mediaAudio() const { return QStringLiteral("오디오"); }
QString AppLocalizationsKo::mediaThumbnail() const { return QStringLiteral("썸네일"); }

// SecurityService passes this text to the platform's biometric call as the reason for asking.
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
    return QStringLiteral("이 비밀번호는 변경할 수 없습니다. 잊어버리면 암호화된 메모를 복구할 수 없습니다. 자세한 내용은 설정 > FAQ를 참고하세요.");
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
// Fits the recovery state of SecurityService, where password data is stored but the credential
// entry is missing or does not match it.
QString AppLocalizationsKo::passwordRecoveryMessage() const {
    return QStringLiteral("보안 저장소가 초기화되었습니다. 기존 비밀번호를 입력하세요.");
}
QString AppLocalizationsKo::passwordEnterExistingHint() const {
    return QStringLiteral("기존 비밀번호 입력");
}
QString AppLocalizationsKo::passwordErrorEmpty() const {
    return QStringLiteral("비밀번호를 입력해 주세요");
}
// The minimum of 4 is part of the literal, so another limit needs another text.
QString AppLocalizationsKo::passwordErrorTooShort() const {
    return QStringLiteral("비밀번호는 4자 이상이어야 합니다");
}
QString AppLocalizationsKo::passwordErrorMismatch() const {
    return QStringLiteral("비밀번호가 일치하지 않습니다");
}
QString AppLocalizationsKo::passwordErrorIncorrect() const {
    return QStringLiteral("비밀번호가 올바르지 않습니다");
}

// (sync texts)

// (home texts)

// (timeline texts)
