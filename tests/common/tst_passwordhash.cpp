/*
 * Tests PasswordHash on stored strings of the form "pbkdf2-sha256$iterations$salt$key", where salt
 * and key are base64. Published derived keys must verify, while the password with a letter added
 * or in capitals must not. Hashes made here must carry their own salt and iteration count and
 * report whether they need rehashing. Strings of another scheme, with zero iterations, or with an
 * empty or short key are refused for any password.
 */
#include "Database.h"
#include "PasswordHash.h"

#include <QtTest>

using namespace amb;

namespace {
// A stored hash of a published PBKDF2-HMAC-SHA256 vector: the key is the
// first 32 bytes of the published derived key.
QString stored(int iterations, const QByteArray &salt, const char *keyHex)
{
    // Example: stored(1, "salt", hex) gives "pbkdf2-sha256$1$c2FsdA==$" followed by the base64 of
    // the first 32 bytes of the hex key.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(QByteArray::fromHex(keyHex).left(32).toBase64()));
}
} // namespace

class TestPasswordHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verifiesKnownVectors_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        // RFC 7914, section 11.
        QTest::newRow("rfc7914 passwd/salt, 1") << QStringLiteral("passwd")
                                                << stored(1, "salt",
                                                          "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
        // 80000 iterations checks a large count; this row is the slow one.
        QTest::newRow("rfc7914 Password/NaCl, 80000")
            << QStringLiteral("Password")
            << stored(80000, "NaCl", "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
        // The published PBKDF2-HMAC-SHA256 vectors of RFC 6070's inputs.
        QTest::newRow("password/salt, 4096")
            << QStringLiteral("password")
            << stored(4096, "salt", "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        QTest::newRow("long password and salt, 4096")
            << QStringLiteral("passwordPASSWORDpassword")
            << stored(4096, "saltSALTsaltSALTsaltSALTsaltSALTsalt",
                      "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
        // A hash written by an earlier release (Qt's own PBKDF2), with a
        // password of accented letters: users' stored passwords keep working.
        QTest::newRow("stored by an earlier release")
            << QStringLiteral("Perù è bello!")
            << QStringLiteral("pbkdf2-sha256$600000$Y4gaapADBqpsu+VXpP1eAQ==$SWuRpm7pX8S+MByC9HCsGiDfg5mz+rbSApH4ZbF0qgM=");
    }

    void verifiesKnownVectors()
    {
        QFETCH(QString, password);
        QFETCH(QString, hash);
        // isHash must accept the format before verify is trusted with it.
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(PasswordHash::verify(password, hash));
        QVERIFY(!PasswordHash::verify(password + QLatin1Char('x'), hash));
        // Upper-casing the password must fail: the comparison is case-sensitive.
        QVERIFY(!PasswordHash::verify(password.toUpper(), hash));
    }

    void madeHashesVerifyAndDiffer()
    {
        const QString first = PasswordHash::make(QStringLiteral("Segreto"), 1000);
        const QString second = PasswordHash::make(QStringLiteral("Segreto"), 1000);
        QVERIFY(first != second); // each has its own salt
        QCOMPARE(PasswordHash::iterationsOf(first), 1000);
        // 1000 iterations is not the default count, so the hash asks to be remade.
        QVERIFY(PasswordHash::needsRehash(first));
        QVERIFY(PasswordHash::verify(QStringLiteral("Segreto"), first));
        QVERIFY(PasswordHash::verify(QStringLiteral("Segreto"), second));
        QVERIFY(!PasswordHash::verify(QStringLiteral("segreto"), first));

        // An empty password still gets a hash with the default count, and that hash verifies.
        const QString current = PasswordHash::make(QString());
        QCOMPARE(PasswordHash::iterationsOf(current), PasswordHash::kDefaultIterations);
        QVERIFY(!PasswordHash::needsRehash(current));
        QVERIFY(PasswordHash::verify(QString(), current));

        // A hash libcrypto refuses to make is never handed out to be stored.
        QVERIFY_THROWS_EXCEPTION(DbError, PasswordHash::makeWithSalt(QStringLiteral("Segreto"), QByteArray(16, 'x'), 0));
    }

    void refusesWhatIsNotOneOfOurHashes_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::newRow("clear text") << QStringLiteral("abc");
        // Right layout, but the scheme is not pbkdf2-sha256.
        QTest::newRow("other scheme") << QStringLiteral("pbkdf2-sha1$1$c2FsdA==$AAAA");
        QTest::newRow("no iterations") << QStringLiteral("pbkdf2-sha256$0$c2FsdA==$AAAA");
        QTest::newRow("empty key") << QStringLiteral("pbkdf2-sha256$1$c2FsdA==$");
        // A key far shorter than the 32 bytes a stored key holds.
        QTest::newRow("short key") << QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Vaw=");
    }

    void refusesWhatIsNotOneOfOurHashes()
    {
        QFETCH(QString, hash);
        QVERIFY(!PasswordHash::verify(QStringLiteral("abc"), hash));
        // The empty password must not verify against a malformed string either.
        QVERIFY(!PasswordHash::verify(QString(), hash));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
