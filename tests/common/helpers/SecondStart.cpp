// A second program started together with the test: prepares the program
// folder of the installed programs in the folder given, as AmbrivoV and
// Torvane do at their start. It says "waiting" the first time it waits for
// another start, and "prepared" (or the error) at the end.
#include "ProgramLocation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: secondstart <folder of the programs>\n");
        return 2;
    }
    bool said = false;
    amb::ProgramLocation::setWaitHook([&said] {
        if (!said) {
            std::printf("waiting\n");
            std::fflush(stdout);
            said = true;
        }
    });
    QString error;
    if (!amb::ProgramLocation::of(args[1]).prepare(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("prepared\n");
    return 0;
}
