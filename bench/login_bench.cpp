// Benchmark of the password check at login, measured in one run: the check
// of a password against its stored hash (600,000 iterations of
// PBKDF2-SHA256) against the bare limit of the same work, libcrypto's
// PKCS5_PBKDF2_HMAC on the same password and salt and a comparison of the
// keys. Both sides must accept the right password and refuse a wrong one.
// Both are work of the processor in this process, each timed by the
// processor time it took. Prints "RESULT login" (the ratio of each side's
// fastest rounds) and "RESULT login-rounds" (that of the rounds as a whole,
// bench::Comparison), limit 1.2; under tools/bench-instructions.sh "RESULT
// login-instructions", the instructions of two rounds of each side.
//
//   build/bench/bench_login [rounds]

#include "BenchTiming.h"
#include "PasswordHash.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include <openssl/crypto.h>
#include <openssl/evp.h>

using namespace amb;

namespace {

// The most the check may run in instructions against libcrypto's alone.
constexpr double kInstructionsLimit = 1.02;

bool bareCheck(const QByteArray &password, const QByteArray &salt, int iterations, const QByteArray &expected)
{
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(sizeof key), key)
        != 1)
        return false;
    return expected.size() == int(sizeof key) && CRYPTO_memcmp(key, expected.constData(), sizeof key) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    QCoreApplication app(argc, argv);
    // Rounds enough that the fastest quarter of each side holds still on a
    // machine whose other programs cut every check into many time slices;
    // while the run counts instructions, which repeat, a few.
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : bench::rounds(61, 2);
    const QString password = QStringLiteral("Perù è bello!");
    const QString stored = PasswordHash::make(password);
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts.at(1).toInt();
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QByteArray bytes = password.toUtf8();

    if (!PasswordHash::verify(password, stored) || !bareCheck(bytes, salt, iterations, expected)
        || PasswordHash::verify(password + QLatin1Char('x'), stored) || bareCheck(bytes + 'x', salt, iterations, expected)) {
        std::fprintf(stderr, "the two checks do not agree on the password\n");
        return 1;
    }

    bool accepted = true;
    const bench::Comparison measured = bench::compare(
        rounds, [&] { return bench::sample([&] { accepted &= bareCheck(bytes, salt, iterations, expected); }); },
        [&] { return bench::sample([&] { accepted &= PasswordHash::verify(password, stored); }); });
    if (!accepted)
        return 1;
    std::printf("password check, %d iterations, fastest of %d rounds: %.1f ms CPU, libcrypto alone %.1f ms CPU\n",
                iterations, rounds, measured.oursFastest(), measured.bareFastest());
    return bench::result("login", measured, {1.2, kInstructionsLimit}) ? 0 : 1;
}
