// A second program started together with the test: prepares the program
// folder of the installed programs in the folder given, as AmbrivoV and
// Torvane do at their start. It says "waiting" the first time it waits for
// another start, and "prepared" (or the error) at the end.
//
// As "member" it then goes on as a user of the folder does: it reads the
// settings file ("password <text>" or "settings <problem>"), holds the lock
// file of data.mdb and opens it and the shipped archive for writing ("lock
// writable", "archive writable"); with "hold" it keeps the lock file until
// its input ends.
//
//   secondstart <folder of the programs> [member [hold]]
#include "ArchiveLock.h"
#include "ProgramLocation.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: secondstart <folder of the programs> [member [hold]]\n");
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
    const amb::ProgramLocation location = amb::ProgramLocation::of(args[1]);
    QString error;
    if (!location.prepare(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("prepared\n");
    if (args.size() < 3)
        return 0;

    const QDir folder(location.programFolder());
    const amb::ProgramSettings settings(folder.path());
    if (const QString problem = settings.readProblem(); !problem.isEmpty())
        std::printf("settings %s\n", qPrintable(problem));
    else
        std::printf("password %s\n", qPrintable(settings.databasePassword().value_or(QStringLiteral("<none>"))));
    std::unique_ptr<amb::ArchiveLock> lock;
    try {
        lock = std::make_unique<amb::ArchiveLock>(folder.filePath(QStringLiteral("data.mdb")));
        QFile lockFile(lock->lockFile());
        std::printf("lock %s\n", lockFile.open(QIODevice::ReadWrite) ? "writable" : "read-only");
    } catch (const std::exception &failure) {
        std::printf("lock %s\n", failure.what());
    }
    QFile archive(folder.filePath(QStringLiteral("data2.mdb")));
    std::printf("archive %s\n", archive.open(QIODevice::ReadWrite) ? "writable" : "read-only");
    if (args.size() == 4) {
        std::printf("holding\n");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return 0;
}
