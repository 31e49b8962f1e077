// AmbrivoV: start-up, splash, login and the main window.
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "LoginForm.h"
#include "MainWindow.h"
#include "ProgramExit.h"
#include "Shell.h"
#include "SplashForm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("AmbrivoV"));

    amb::shell::Shell shell(QCoreApplication::applicationDirPath());
    amb::shell::ProgramExit::setRelease([&shell] { shell.release(); });
    if (!shell.start() || amb::shell::ProgramExit::isEnding()) {
        amb::shell::ProgramExit::finish();
        return 1;
    }

    amb::shell::Generale &state = shell.state();
    auto *splash = new amb::shell::SplashForm(state.programFolder, state.appTitle);
    if (amb::IBase *base = state.base())
        base->prepareWindow(splash);
    QObject::connect(splash, &amb::shell::SplashForm::proceed, [&state] {
        auto *login = new amb::shell::LoginForm(state, [&state]() -> QWidget * {
            auto *main = new amb::shell::MainWindow(state);
            main->setAttribute(Qt::WA_DeleteOnClose);
            return main;
        });
        login->show();
    });
    splash->show();
    const int code = app.exec();
    amb::shell::ProgramExit::finish();
    return code;
}
