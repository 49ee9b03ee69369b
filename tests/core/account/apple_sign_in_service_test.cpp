/*
 * Checks AppleSignInService against a scripted provider: what a sign-in stores, what later ones
 * keep or replace, and what sign-out erases. The tests share state through the settings object,
 * and further services built on the same settings act as restarts of the app.
 */
#include "core/account/apple_sign_in_service.h"

#include "core/platform/apple_id_provider.h"
#include "core/platform/platform_error.h"
#include "core/platform/platform_plugins.h"
#include "core/settings/app_settings.h"
#include "support/await.h"
#include "support/journal_fixture.h"

#include <gtest/gtest.h>

namespace {

class FakeAppleIdProvider : public AppleIdProvider {
public:
    // An unset next gives a future that rethrows PlatformError when its result is taken, so a test
    // that sets nothing sees a refused sign-in.
    QFuture<AppleIdCredential> requestCredential() override {
        if (!next) {
            return QtFuture::makeExceptionalFuture<AppleIdCredential>(
                std::make_exception_ptr(PlatformError(QStringLiteral("canceled"))));
        }
        return QtFuture::makeReadyFuture(*next);
    }
    std::optional<AppleIdCredential> next;
};

class AppleSignInServiceTest : public ::testing::Test, protected JournalFixture {
protected:
    FakeAppleIdProvider provider;
    // Declared after provider because members are built in order and this one takes the provider.
    AppleSignInService service{settings, provider};
};

TEST_F(AppleSignInServiceTest, firstSignInNamesTheAccountAndLaterOnesKeepIt) {
    provider.next = AppleIdCredential{QStringLiteral("user-1"), QStringLiteral("a@icloud.com"),
                                      QStringLiteral("Minji"), QStringLiteral("Kim")};
    ASSERT_TRUE(await(service.signIn()));
    EXPECT_EQ(service.displayName(), QStringLiteral("Kim Minji"));
    EXPECT_EQ(service.email(), QStringLiteral("a@icloud.com"));

    // Only the user id comes back now, so the name and address expected below have to come from
    // the settings.
    provider.next =
        AppleIdCredential{QStringLiteral("user-1"), std::nullopt, std::nullopt, std::nullopt};
    AppleSignInService again(settings, provider);
    ASSERT_TRUE(await(again.signIn()));
    EXPECT_EQ(again.displayName(), QStringLiteral("Kim Minji"));
    EXPECT_EQ(again.email(), QStringLiteral("a@icloud.com"));

    // A given name with an empty family name replaces the stored one, without a stray space before
    // it.
    provider.next = AppleIdCredential{QStringLiteral("user-1"), std::nullopt,
                                      QStringLiteral("Minji"), QString()};
    ASSERT_TRUE(await(again.signIn()));
    EXPECT_EQ(again.displayName(), QStringLiteral("Minji"));

    // A restart restores it; sign-out forgets it everywhere.
    AppleSignInService restarted(settings, provider);
    ASSERT_TRUE(restarted.restoreSession());
    EXPECT_EQ(restarted.userId(), QStringLiteral("user-1"));
    await(restarted.signOut());
    EXPECT_FALSE(restarted.isSignedIn());
    EXPECT_FALSE(settings.getAppleUserId());
    EXPECT_FALSE(settings.getAppleDisplayName());
    // A fresh service finds nothing either, so sign-out reached the settings and not just its own
    // object.
    EXPECT_FALSE(AppleSignInService(settings, provider).restoreSession());
}

TEST_F(AppleSignInServiceTest, refusedOrUnavailableSignInChangesNothing) {
    EXPECT_FALSE(await(service.signIn()));
    EXPECT_FALSE(service.isSignedIn());
    // Without a registered Sign in with Apple (Linux), the platform reports it missing.
    AppleSignInService unregistered(settings, platform.appleIdProvider());
    EXPECT_FALSE(await(unregistered.signIn()));
    EXPECT_FALSE(settings.getAppleUserId());
}

}  // namespace
