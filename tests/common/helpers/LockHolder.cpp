// A second program for the lock-file tests: opens the workstation connection
// on the three databases of a folder, says "ready" and keeps it open until
// its input ends (or it is killed). Given a statement, it first saves it in
// one transaction, as another workstation would, and says "saved".
// A refusal is written to the error output, and the exit code is 1; the
// standard output then says how many times the lock file it was refused on
// was tried ("tries <n>"): once when it was turned away at once, many times
// when it waited for a check to let go.
//
//   lockholder <folder> <password> [statement]
#include "ArchiveLock.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: lockholder <folder> <password> [statement]\n");
        return 2;
    }
    const QDir folder(args[1]);
    QString lastTried;
    int triesOfLast = 0;
    amb::ArchiveLock::setBeforeHoldHook([&](const QString &lockFile) {
        triesOfLast = lockFile == lastTried ? triesOfLast + 1 : 1;
        lastTried = lockFile;
    });
    try {
        QSqlDatabase database = amb::Session::openWorkstation(
            QStringLiteral("holder"), folder.filePath(QStringLiteral("user.mdb")),
            folder.filePath(QStringLiteral("data.mdb")), folder.filePath(QStringLiteral("locdata.mdb")), args[2]);
        if (args.size() == 4) {
            amb::Transaction transaction(database);
            amb::Sql::exec(database, args[3]);
            transaction.commit();
            std::printf("saved\n");
        }
    } catch (const amb::DbError &error) {
        amb::Session::close(QStringLiteral("holder"));
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        std::printf("tries %d\n", triesOfLast);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    amb::Session::close(QStringLiteral("holder"));
    return 0;
}
