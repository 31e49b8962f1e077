// Loaded into an installed AmbrivoV or Torvane with LD_PRELOAD, so that a
// test can follow a start it does not drive from inside: it answers the
// data-source window of a first start as a user does (Server, OK), lets the
// splash lead on, and prints what the program shows on its standard output:
//   LOGIN <window title>   the login window is shown; the program then ends (0)
//   MAINTENANCE <title>    Torvane's window is shown; the program then ends (0)
//   MESSAGE <text>         a message box is shown; the program then ends (3),
//                          unless it is a warning and AMB_PROBE_READ_WARNINGS
//                          is set: the probe then answers OK, as a user who
//                          has read it does, and the start goes on
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void report(const QString &line, int code)
{
    say(line);
    ::_exit(code);
}

void look()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (box->icon() != QMessageBox::Warning || !ok || !std::getenv("AMB_PROBE_READ_WARNINGS"))
                report(QStringLiteral("MESSAGE ") + box->text(), 3);
            say(QStringLiteral("MESSAGE ") + box->text());
            ok->click();
            continue;
        }
        if (window->objectName() == QLatin1String("Accesso"))
            report(QStringLiteral("LOGIN ") + window->windowTitle(), 0);
        if (window->objectName() == QLatin1String("Manut"))
            report(QStringLiteral("MAINTENANCE ") + window->windowTitle(), 0);
        if (window->objectName() == QLatin1String("RicercaServer")) {
            if (auto *ok = window->findChild<QPushButton *>(QStringLiteral("BOK")); ok && ok->isEnabled())
                ok->click();
        }
    }
}

void watch()
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, look);
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watch)
