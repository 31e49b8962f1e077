// Torvane: the maintenance program of the archives of its own program folder.
#include "Database.h"
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "ManutWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The integrity check reads an archive on threads of its own while the
    // compaction or the update writes its copy.
    amb::Session::useFromSeveralThreads();
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("Torvane"));
    // A box without a title of its own shows the program's name.
    amb::ui::setUntitledBoxTitle(QStringLiteral("Torvane"));

    amb::maint::ManutWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
