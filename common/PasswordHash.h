#pragma once

#include "AmbrivoCommon.h"

#include <QString>

namespace amb {

// Salted PBKDF2-SHA256 hashes of passwords, kept as one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>".
class AMB_COMMON_EXPORT PasswordHash
{
public:
    static constexpr int kDefaultIterations = 20000;

    static QString make(const QString &password, int iterations = kDefaultIterations);
    // Compares in constant time; false for anything that is not one of our hashes.
    static bool verify(const QString &password, const QString &stored);
    static bool isHash(const QString &stored);
};

} // namespace amb
