// AmbrivoV: start-up, splash, login and the main window.
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "LoginForm.h"
#include "MainWindow.h"
#include "ProgramExit.h"
#include "ProgramLocation.h"
#include "Shell.h"
#include "SplashForm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    amb::prepareItalianApplication(app, QStringLiteral("AmbrivoV"));

    // The program's locations are derived from the folder of the executable.
    const amb::ProgramLocation location = amb::ProgramLocation::of(QCoreApplication::applicationDirPath());
    QString error;
    QString notice;
    // A failed preparation shows its error as critical and ends with code 1 before any shell state
    // exists.
    if (!location.prepare(&error, &notice)) {
        amb::ui::showMessage(error, QStringLiteral("Ambrivo V"), amb::ui::Icon::Critical);
        return 1;
    }
    // A damaged shipped file is said once; the archives are used as they are.
    if (!notice.isEmpty())
        amb::ui::showMessage(notice, QStringLiteral("Ambrivo V"), amb::ui::Icon::Warning);
    amb::shell::Shell shell(location.programFolder(), location.moduleFolder());
    // The release callback captures shell by reference; it stays valid because shell lives until
    // main returns.
    amb::shell::ProgramExit::setRelease([&shell] { shell.release(); });
    // Start-up also stops when an exit has already been requested during start(); finish() runs in
    // both cases before returning 1.
    if (!shell.start() || amb::shell::ProgramExit::isEnding()) {
        amb::shell::ProgramExit::finish();
        return 1;
    }

    amb::shell::Generale &state = shell.state();
    auto *splash = new amb::shell::SplashForm(state.programFolder, state.appTitle);
    if (amb::IBase *base = state.base())
        base->prepareWindow(splash);
    // Both lambdas hold state by reference, which lives inside shell for the whole of main; the
    // main window is created only when the login form calls the factory.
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
    // finish() runs once more after the event loop returns, whatever the exit code.
    amb::shell::ProgramExit::finish();
    return code;
}
