#include "core/security/password_store.h"

#include "support/await.h"
#include "support/journal_fixture.h"

#include <gtest/gtest.h>

namespace {

class PasswordStoreTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(PasswordStoreTest, securityData_writesPresentMembersTogetherAndKeepsTheRest) {
    EXPECT_FALSE(PasswordStore::getPbkdf2Salt());
    EXPECT_FALSE(PasswordStore::getPasswordHash());
    EXPECT_FALSE(PasswordStore::getPasswordChangedAt());
    EXPECT_FALSE(PasswordStore::getRetiredPasswords());

    await(PasswordStore::setSecurityData({QStringLiteral("salt1"), QStringLiteral("hash1"),
                                          QStringLiteral("2024-03-05T09:00:00.000Z"),
                                          QStringLiteral("[]")}));
    await(PasswordStore::setSecurityData(
        {std::nullopt, QStringLiteral("hash2"), std::nullopt, std::nullopt}));
    reopen();
    EXPECT_EQ(PasswordStore::getPbkdf2Salt(), QStringLiteral("salt1"));
    EXPECT_EQ(PasswordStore::getPasswordHash(), QStringLiteral("hash2"));
    EXPECT_EQ(PasswordStore::getPasswordChangedAt(), QStringLiteral("2024-03-05T09:00:00.000Z"));
    EXPECT_EQ(PasswordStore::getRetiredPasswords(), QStringLiteral("[]"));
}
