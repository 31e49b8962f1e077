#pragma once

// Shared by the benchmarks on a program folder: the timing helpers, and
// their application, whose message boxes are answered at once (the
// benchmarks run unattended).
#include "BenchTiming.h"
#include "Dialogs.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <memory>

namespace bench {

class SilentDialogs : public amb::ui::WidgetDialogs
{
public:
    amb::ui::Button message(QWidget *, const amb::ui::Message &message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
        return amb::ui::Button::Ok;
    }
};

// The application of a benchmark on a program folder: offscreen (it runs
// unattended), with the Italian locale and the silent message boxes.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv) : QApplication(offscreen(argc), argv)
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        amb::ui::Dialogs::install(std::make_unique<SilentDialogs>());
    }

private:
    // The platform is chosen before the application exists.
    static int &offscreen(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace bench
