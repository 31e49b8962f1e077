// Torvane: the maintenance program of the archives of its own program folder.
#include "Database.h"
#include "ItalianApplication.h"
#include "Maintenance.h"
#include "MaintenanceView.h"
#include "ManutWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The integrity check reads an archive on threads of its own while the
    // compaction or the update writes its copy.
    amb::Session::useFromSeveralThreads();
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("Torvane"));

    // A restore cut short is finished before anything opens the archives.
    amb::maint::SilentView view;
    if (!amb::maint::Maintenance(QCoreApplication::applicationDirPath(), &view).recoverInterruptedWork())
        return 1;
    amb::maint::ManutWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
