#pragma once

#include "ReportLayout.h"

#include <QStringList>

namespace amb::report {

// Watches a report engine: every operation with its answer, every definition,
// and the pages of each job that was printed, previewed or written.
class AMB_REPORT_EXPORT ReportSink
{
public:
    enum class Outcome { Delivered, Cancelled, Aborted, Failed };

    virtual ~ReportSink();

    virtual void operation(const QString &name, int answer) {}
    virtual void defined(bool field, const QString &name, const QString &value) {}
    virtual void pagePrinted(const ReportPage &page) {}
    virtual void jobEnded(Outcome outcome) {}
};

// Keeps what it saw, for tests and diagnostics.
class AMB_REPORT_EXPORT ReportRecorder : public ReportSink
{
public:
    struct Definition
    {
        bool field = false;
        QString name;
        QString value;
    };

    // "name" for an answer of 0, otherwise "name=answer" ("printerSetup=-99").
    QStringList operations;
    QList<Definition> definitions;
    QList<ReportPage> pages;
    QList<Outcome> outcomes;

    // The value a variable (or field) was last given; null when never defined.
    QString lastValue(const QString &name, bool field = false) const;
    void clear();

    void operation(const QString &name, int answer) override;
    void defined(bool field, const QString &name, const QString &value) override;
    void pagePrinted(const ReportPage &page) override;
    void jobEnded(Outcome outcome) override;
};

} // namespace amb::report
