#pragma once

// Shared by the benchmarks on a program folder: the timing helpers, and
// message boxes answered at once (the benchmarks run unattended).
#include "BenchTiming.h"
#include "Dialogs.h"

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

// What every benchmark sets up once its application exists: the Italian
// locale and the silent message boxes.
inline void setUp()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    amb::ui::Dialogs::install(std::make_unique<SilentDialogs>());
}

} // namespace bench
