/*
 * Keeps each call the engine makes on the sink in public lists, in call order, for tests and
 * diagnostics to read back.
 */
#include "ReportSink.h"

namespace amb::report {

ReportSink::~ReportSink() = default;

QString ReportRecorder::lastValue(const QString &name, bool field) const
{
    // Searches from the end so the latest definition wins: a variable defined as "1" and then "2"
    // gives "2".
    for (auto it = definitions.crbegin(); it != definitions.crend(); ++it) {
        if (it->field == field && it->name == name)
            return it->value;
    }
    return {};
}

void ReportRecorder::clear()
{
    operations.clear();
    definitions.clear();
    pages.clear();
    outcomes.clear();
}

void ReportRecorder::operation(const QString &name, int answer)
{
    operations << (answer == 0 ? name : name + QLatin1Char('=') + QString::number(answer));
}

void ReportRecorder::defined(bool field, const QString &name, const QString &value)
{
    definitions.append({field, name, value});
}

void ReportRecorder::pagePrinted(const ReportPage &page)
{
    pages.append(page);
}

void ReportRecorder::jobEnded(Outcome outcome)
{
    outcomes.append(outcome);
}

} // namespace amb::report
