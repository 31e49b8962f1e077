// Torvane: the maintenance program of the archives of its own program folder.
#include "ItalianApplication.h"
#include "ManutWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("Torvane"));

    amb::maint::ManutWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
