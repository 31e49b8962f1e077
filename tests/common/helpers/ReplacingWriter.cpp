// A second program for the replacing-file tests: starts replacing a file and
// stops at a known point, says so on its output and waits there until its
// input ends (or it is killed).
//
//   replacingwriter <target> unnamed|named writing|linked
//
// "named": the file system makes no file without a name (the file is written
// under a name beside the target from the start). "writing": stops with half
// of its data written, saying "written"; at the end of its input it gives up.
// "linked": writes all its data and stops once the new file has a name beside
// the target, just before it takes the target's, saying "linked"; at the end
// of its input it goes on.
#include "AtomicFile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void sayAndWait(const char *said)
{
    std::printf("%s\n", said);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || !QStringList{"unnamed", "named"}.contains(args[2])
        || !QStringList{"writing", "linked"}.contains(args[3])) {
        std::fprintf(stderr, "usage: replacingwriter <target> unnamed|named writing|linked\n");
        return 2;
    }
    if (args[2] == QLatin1String("named"))
        amb::ReplacingFile::setUnnamedRefusalHook([](int &refusal) { refusal = EOPNOTSUPP; });
    amb::ReplacingFile::setBeforeRenameHook([](const QString &) { sayAndWait("linked"); });
    const QByteArray half(256 * 1024, 'x');
    try {
        amb::ReplacingFile file(args[1]);
        QIODevice &device = file.open();
        if (device.write(half) != half.size())
            return 1;
        if (args[3] == QLatin1String("writing")) {
            sayAndWait("written");
            return 0;
        }
        device.write(half);
        file.commit();
    } catch (const amb::FileError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
