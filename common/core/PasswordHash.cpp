/*
 * Makes and checks salted PBKDF2-SHA256 password hashes stored as one $-separated text. make draws
 * a random salt and passes it to makeWithSalt, which derives the key through libcrypto and writes
 * the scheme, iterations, salt and key. verify splits a stored text back into those parts, derives
 * the key again and compares the two keys in constant time.
 */
#include "PasswordHash.h"

#include "Database.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace amb {

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// 32 bytes is the output size of SHA-256.
constexpr int kKeyLength = 32;
// The salt is filled as 16 / 4 = 4 words of 32 bits each.
constexpr int kSaltLength = 16;

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes, through libcrypto (many
// times faster than a hash loop in Qt, which matters at each login). Empty
// when libcrypto refuses: that matches no stored key, and is never stored.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // An empty derived key never matches, so a libcrypto failure cannot verify. A length mismatch
    // returns early, because key lengths are not secret.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

QString PasswordHash::make(const QString &password, int iterations)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltLength / 4);
    return makeWithSalt(password, salt, iterations);
}

QString PasswordHash::makeWithSalt(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray key = derive(password, salt, iterations);
    // A hash without its key would lock the user or the archive out for good.
    if (key.isEmpty())
        throw DbError(QStringLiteral("Impossibile cifrare la password: la libreria crittografica l'ha rifiutata. "
                                     "La password non è stata cambiata."));
    // Base64 text never contains '$', so the stored string always splits into exactly four parts.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool PasswordHash::isHash(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // A work factor that does not parse gives 0 with ok false; a factor of zero or below is also
    // rejected.
    return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt(&ok) > 0 && ok;
}

int PasswordHash::iterationsOf(const QString &stored)
{
    return isHash(stored) ? stored.split(QLatin1Char('$')).at(1).toInt() : 0;
}

bool PasswordHash::needsRehash(const QString &stored)
{
    // Anything that is not a hash yields 0 iterations here, so it always needs rehashing.
    return iterationsOf(stored) < kDefaultIterations;
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return equalInConstantTime(derive(password, salt, iterations), expected);
}

} // namespace amb
