// A second program for the lock-file tests: opens the workstation connection
// on the three databases of a folder, says "ready" and keeps it open until
// its input ends (or it is killed).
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
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: lockholder <folder> <password>\n");
        return 2;
    }
    const QDir folder(args[1]);
    try {
        amb::Session::openWorkstation(QStringLiteral("holder"), folder.filePath(QStringLiteral("user.mdb")),
                                      folder.filePath(QStringLiteral("data.mdb")),
                                      folder.filePath(QStringLiteral("locdata.mdb")), args[2]);
    } catch (const amb::DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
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
