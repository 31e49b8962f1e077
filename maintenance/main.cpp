// Torvane: the maintenance program of the archives of its own program folder.
#include "Database.h"
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "Maintenance.h"
#include "MaintenanceView.h"
#include "ManutWindow.h"
#include "ProgramLocation.h"
#include "ProgramSettings.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The integrity check reads an archive on threads of its own while the
    // compaction or the update writes its copy.
    amb::Session::useFromSeveralThreads();
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("Torvane"));
    // Every box of the program carries the program title.
    amb::ui::setUntitledBoxTitle(amb::maint::Maintenance::programTitle());

    const amb::ProgramLocation location = amb::ProgramLocation::of(QCoreApplication::applicationDirPath());
    QString error;
    QString notice;
    if (!location.prepare(&error, &notice)) {
        amb::ui::showMessage(error, amb::maint::Maintenance::programTitle(), amb::ui::Icon::Critical);
        return 1;
    }
    // A damaged shipped file is said once; the archives are used as they are.
    if (!notice.isEmpty())
        amb::ui::showMessage(notice, amb::maint::Maintenance::programTitle(), amb::ui::Icon::Warning);
    if (const QString problem = amb::ProgramSettings(location.programFolder()).readProblem(); !problem.isEmpty()) {
        amb::ui::showMessage(problem, QStringLiteral("Torvane"), amb::ui::Icon::Critical);
        return 1;
    }
    // A restore cut short is finished before anything opens the archives.
    amb::maint::SilentView view;
    if (!amb::maint::Maintenance(location.programFolder(), &view).recoverInterruptedWork())
        return 1;
    amb::maint::ManutWindow window(location.programFolder());
    window.show();
    return app.exec();
}
