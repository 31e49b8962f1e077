#pragma once

#include "AmbrivoCore.h"

#include <QString>

namespace amb {

// Salted PBKDF2-SHA256 hashes of passwords, kept as one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>".
class AMB_CORE_EXPORT PasswordHash
{
public:
    // The work factor of users' passwords, as current guidance for
    // PBKDF2-SHA256 asks.
    static constexpr int kDefaultIterations = 600000;

    // Throws DbError when libcrypto refuses to derive the key.
    static QString make(const QString &password, int iterations = kDefaultIterations);
    // The same with a salt the caller gives: the same password, salt and work
    // factor always give the same text.
    static QString makeWithSalt(const QString &password, const QByteArray &salt, int iterations);
    // Compares in constant time; false for anything that is not one of our hashes.
    static bool verify(const QString &password, const QString &stored);
    static bool isHash(const QString &stored);
    // The work factor a stored hash was made with; 0 when it is not a hash.
    static int iterationsOf(const QString &stored);
    // True for a hash made with less work than users' passwords are made with now.
    static bool needsRehash(const QString &stored);
};

} // namespace amb
