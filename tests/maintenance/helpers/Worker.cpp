// The maintenance operations in a process of their own, for the tests that
// kill it part way: at the named checkpoint it says "stopped" and waits to be
// killed.
//
//   maintenance_worker compact <folder> <stage>
//   maintenance_worker update  <folder> <stage>
//   maintenance_worker restore <folder> <stage> <zip>
//   maintenance_worker backup  <folder> <stage> <zip>
#include "ArchiveCompaction.h"
#include "ArchiveFiles.h"
#include "ArchiveUpdate.h"
#include "BackupArchive.h"
#include "MaintenanceView.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

using namespace amb::maint;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: maintenance_worker <operation> <folder> <stage> [zip]\n");
        return 2;
    }
    const QString operation = args[1];
    const QDir folder(args[2]);
    const QString stage = args[3];
    const QString password = amb::ProgramSettings(folder.path()).databasePassword().value_or(QString());
    setCheckpointHook([stage](const QString &reached) {
        if (reached != stage)
            return;
        std::printf("stopped\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    });
    try {
        if (operation == QLatin1String("compact")) {
            for (const ArchiveName &archive : archiveNames())
                ArchiveCompaction::compactInWorkFolder(folder.filePath(archive.file), archive.compactionCopy, password);
        } else if (operation == QLatin1String("update")) {
            SilentView view;
            ArchiveUpdate(folder.filePath(QStringLiteral("data.mdb")), folder.filePath(QStringLiteral("data2.mdb")),
                          password, &view)
                .run();
        } else if (operation == QLatin1String("backup") && args.size() == 5) {
            BackupArchive::create(folder.path(), args[4]);
        } else if (operation == QLatin1String("restore") && args.size() == 5) {
            BackupArchive::restore(folder.path(), args[4], password, [] { return true; });
        } else {
            std::fprintf(stderr, "unknown operation\n");
            return 2;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
