// Argon2id password strings: what the installation stores and the login checks.
#include "tables/password.h"

#include <gtest/gtest.h>

using namespace tables;

TEST(Password, HashVerifiesOnlyTheSamePassword)
{
    const QByteArray hash = hashPassword(QStringLiteral("СЕКРЕТ1"));
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    EXPECT_LE(hash.size(), passwordHashMaxLength);
    EXPECT_FALSE(hash.contains("СЕКРЕТ1"));
    EXPECT_TRUE(verifyPassword(QStringLiteral("СЕКРЕТ1"), hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("секрет1"), hash));   // case matters
    EXPECT_FALSE(verifyPassword(QStringLiteral("СЕКРЕТ"), hash));
    EXPECT_FALSE(verifyPassword(QString(), hash));
}

TEST(Password, SaltedSoEqualPasswordsDiffer)
{
    EXPECT_NE(hashPassword(QStringLiteral("ADMIN")), hashPassword(QStringLiteral("ADMIN")));
}

TEST(Password, StoredFieldWithTrailingBlanksStillVerifies)
{
    QByteArray stored = hashPassword(QStringLiteral("X"));
    stored = stored.leftJustified(passwordHashMaxLength, ' ');
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(QStringLiteral("X"), stored));
}

TEST(Password, OtherStoredFormsAreNotHashes)
{
    // The legacy digit form of "AB" and an empty field: the login handles them, never as Argon2id.
    for (const QByteArray& stored : {QByteArray("065067"), QByteArray(), QByteArray("   "), QByteArray("$argon2i$v=19$")}) {
        EXPECT_FALSE(isPasswordHash(stored)) << stored.constData();
        EXPECT_FALSE(verifyPassword(QString(), stored)) << stored.constData();
    }
}
