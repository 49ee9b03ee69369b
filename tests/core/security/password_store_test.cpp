/*
 * Stores the password data in the settings box and reads it back after the journal is reopened. An
 * absent member reads as an empty optional, and writing one as nullopt keeps the stored value.
 */
#include "core/security/password_store.h"

#include "support/await.h"
#include "support/journal_fixture.h"

#include <gtest/gtest.h>

namespace {

class PasswordStoreTest : public ::testing::Test, protected JournalFixture {};

}  // namespace

TEST_F(PasswordStoreTest, securityData_writesPresentMembersTogetherAndKeepsTheRest) {
    PasswordStore store(hive.settingsBox());
    EXPECT_FALSE(store.getPbkdf2Salt());
    EXPECT_FALSE(store.getPasswordHash());
    EXPECT_FALSE(store.getPasswordChangedAt());
    EXPECT_FALSE(store.getRetiredPasswords());

    await(
        store.setSecurityData({QStringLiteral("salt1"), QStringLiteral("hash1"),
                               QStringLiteral("2024-03-05T09:00:00.000Z"), QStringLiteral("[]")}));
    // Replaces the hash alone: after reopening, hash2 stands beside the salt, date and retired
    // list of the first write.
    await(
        store.setSecurityData({std::nullopt, QStringLiteral("hash2"), std::nullopt, std::nullopt}));
    reopen();
    EXPECT_EQ(store.getPbkdf2Salt(), QStringLiteral("salt1"));
    EXPECT_EQ(store.getPasswordHash(), QStringLiteral("hash2"));
    EXPECT_EQ(store.getPasswordChangedAt(), QStringLiteral("2024-03-05T09:00:00.000Z"));
    EXPECT_EQ(store.getRetiredPasswords(), QStringLiteral("[]"));
}
