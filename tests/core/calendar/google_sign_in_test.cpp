/*
 * Tests Google sign-in against a local development server, with a launcher in place of the browser
 * and a credential store in memory. The first test follows one account from browser sign-in
 * through a silent sign-in by a second instance to sign-out. The second runs through failures,
 * each of which must give false instead of an exception.
 */
#include "core/calendar/google_sign_in.h"

#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/fake_credential_store.h"
#include "support/following_url_launcher.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kEmail = QStringLiteral("ann@example.com");

class GoogleSignInTest : public ::testing::Test {
protected:
    void SetUp() override { server.useInThisProcess(); }

    // Each call gives an instance with no sign-in state of its own but the same credential store,
    // which is how the tests imitate a restart of the application.
    std::unique_ptr<GoogleSignIn> newSignIn() {
        return std::make_unique<GoogleSignIn>(network, credentials, launcher);
    }

    DevServerProcess server{{QStringLiteral("--google-consent"), kEmail}};
    QNetworkAccessManager network;
    FakeCredentialStore credentials;
    FollowingUrlLauncher launcher;
};

TEST_F(GoogleSignInTest, signInThroughTheBrowserThenSilentlyAfterARestart) {
    auto signIn = newSignIn();
    ASSERT_TRUE(await(signIn->signIn()));

    ASSERT_EQ(launcher.opened.size(), 1);
    const QUrlQuery asked(launcher.opened.first());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge_method")),
              QStringLiteral("S256"));
    // The value is percent-encoded inside the query, hence the full decoding. Only the loopback
    // prefix is compared; the port after the colon may vary.
    EXPECT_TRUE(QUrl(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded))
                    .toString()
                    .startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_TRUE(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)
                    .contains(GoogleSignIn::kCalendarScope));

    ASSERT_TRUE(signIn->account());
    EXPECT_EQ(signIn->account()->email, kEmail);
    const QString refreshToken = credentials.entries.value(GoogleSignIn::kRefreshTokenKey);
    EXPECT_FALSE(refreshToken.isEmpty());
    // The stored token must be the long-lived one: a saved access token would not allow a silent
    // sign-in later.
    EXPECT_NE(refreshToken, signIn->accessToken());
    // The ID token is one the device registry accepts.
    const auto idToken = await(signIn->idToken());
    ASSERT_TRUE(idToken);
    EXPECT_EQ(server.post(QStringLiteral("/devices"), {{QStringLiteral("googleIdToken"), *idToken}})
                  .status,
              200);

    auto restarted = newSignIn();
    ASSERT_TRUE(await(restarted->signInSilently()));
    EXPECT_EQ(restarted->accountId(), signIn->accountId());
    // The count is still one, so the silent sign-in used the stored token without opening the
    // browser.
    EXPECT_EQ(launcher.opened.size(), 1);

    await(restarted->signOut());
    EXPECT_FALSE(restarted->isSignedIn());
    EXPECT_FALSE(credentials.entries.contains(GoogleSignIn::kRefreshTokenKey));
    // Signing out removed the stored token, so another fresh instance has nothing to sign in with.
    EXPECT_FALSE(await(newSignIn()->signInSilently()));
}

TEST_F(GoogleSignInTest, failuresGiveFalse) {
    // No browser: the loopback address stops listening and nothing is stored.
    launcher.refusing = true;
    EXPECT_FALSE(await(newSignIn()->signIn()));
    EXPECT_TRUE(credentials.entries.isEmpty());
    launcher.refusing = false;

    // A refresh token the server does not know is dropped for good.
    credentials.entries.insert(GoogleSignIn::kRefreshTokenKey, QStringLiteral("forged"));
    EXPECT_FALSE(await(newSignIn()->signInSilently()));
    EXPECT_FALSE(credentials.entries.contains(GoogleSignIn::kRefreshTokenKey));

    // An unreadable credential store is no sign-in, not a crash.
    credentials.failing = true;
    EXPECT_FALSE(await(newSignIn()->signInSilently()));
    credentials.failing = false;

    // Without a client id nothing is attempted, for the rest of the instance's life.
    const int opened = launcher.opened.size();
    qputenv("TARNO_GOOGLE_CLIENT_ID", "");
    auto unconfigured = newSignIn();
    EXPECT_FALSE(await(unconfigured->signIn()));
    // Restores the client id. The instance already failed once without it and must go on refusing.
    server.useInThisProcess();
    EXPECT_FALSE(await(unconfigured->signIn()));
    EXPECT_FALSE(await(unconfigured->signInSilently()));
    // Compared with an earlier count because the steps above may have recorded launches of their
    // own.
    EXPECT_EQ(launcher.opened.size(), opened);
}

}  // namespace
