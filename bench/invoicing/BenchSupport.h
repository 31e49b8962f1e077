#pragma once

// Shared by the invoicing benchmarks: medians of timed runs, and message
// boxes answered at once (the benchmarks run unattended).
#include "Dialogs.h"

#include <QElapsedTimer>
#include <QList>
#include <QLocale>
#include <memory>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline double millis(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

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
