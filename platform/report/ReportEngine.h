#pragma once

#include "ReportJob.h"
#include "ReportLayout.h"

#include <QHash>
#include <exception>
#include <memory>

class QWidget;

namespace amb::report {

class ReportSink;

// The report engine of the suite. A caller defines variables (one value per
// report) and fields (one value per table line), then runs a job on a
// project of the report folder:
//
//   printerSetup -> startJob -> printOptionsDialog -> printPage
//   -> printTableLine for each line -> finishTable while it answers CallAgain
//   -> endJob -> (preview mode) showPreview, deletePreview
//
// Every operation answers Ok (0) or a negative code: Cancelled (-99) when
// the user cancelled a dialog or aborted the job in its progress box,
// CallAgain (-998) from finishTable when the table went on on a new page.
// A missing or bad project gets a message when the job or the designer
// starts; the operations after it do nothing and answer NoJob.
class AMB_REPORT_EXPORT ReportEngine : public ReportJob
{
public:
    enum Answer : int {
        Ok = 0,
        NoJob = -1,
        BadProject = -2,
        OutputFailed = -3,
        Cancelled = -99,
        CallAgain = -998,
    };
    // Where a job goes.
    enum Mode : int {
        ToPrinter = 256,
        ToPreview = 512,
        ToPdf = 1024,
    };

    explicit ReportEngine(const QString &reportFolder = QString());
    ~ReportEngine() override;
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    QString reportFolder() const;

    // --- definitions -----------------------------------------------------------------
    void clearVariables();
    void clearFields();
    int defineVariable(const QString &name, const QVariant &value) override;
    int defineField(const QString &name, const QVariant &value) override;
    const Definitions &variables() const;
    const Definitions &fields() const;

    // --- dialogs before the job ------------------------------------------------------
    // Lets the user pick another project of the report folder; `project`
    // comes back as the chosen path. Cancelled when the user cancels.
    int selectProject(QWidget *parent, QString &project);
    // The printer the project prints on. Cancelled when the user cancels.
    int printerSetup(QWidget *parent, const QString &project);

    // --- the job ---------------------------------------------------------------------
    int startJob(const QString &project, int mode, const QString &title, QWidget *parent);
    // The printer's options (or, for a PDF, the file). Cancelled when the user cancels.
    int printOptionsDialog(QWidget *parent, const QString &text);
    // Starts a page with its objects; a page that holds table lines is closed first.
    int printPage();
    // Prints the fields defined now as a table line; the page breaks by itself.
    int printTableLine() override;
    int finishTable();
    // Ends the job: prints, keeps the preview or writes the PDF, unless the job
    // was cancelled or aborted. A job left open by a caller is dropped by the
    // next startJob.
    int endJob();
    // Drops the job of a caller that failed in the middle of it: nothing of
    // it is printed, shown or written, and the watcher hears it failed.
    void abandonJob();
    bool jobActive() const;

    // --- after the job ---------------------------------------------------------------
    // Shows the pages of the last preview job on the project.
    int showPreview(const QString &project, QWidget *parent);
    int deletePreview(const QString &project);
    bool hasPreview(const QString &project) const;

    int openDesigner(QWidget *parent, const QString &title, const QString &project);

    // The file the next PDF job writes, so that its options dialog asks no name.
    void setPdfFile(const QString &path);

    // Who watches this engine; without one the process-wide watcher (if any).
    void setSink(ReportSink *sink);
    static void setDefaultSink(ReportSink *sink);

private:
    struct Job;
    int answer(const char *operation, int result);
    // The answer for an operation that cannot go on (no job, or a job cancelled
    // or aborted), already reported; Ok when it can.
    int refusal(const char *operation);
    void define(bool field, const QString &name, const QVariant &value);
    ReportSink *sink() const;

    QString m_folder;
    Definitions m_variables;
    Definitions m_fields;
    std::unique_ptr<Job> m_job;
    QHash<QString, ReportDocument> m_previews;
    QString m_pdfFile;
    ReportSink *m_sink = nullptr;
};

// Ends a started job on every way out of the caller. A caller left by a
// thrown failure printed only part of what it meant to: its job is dropped,
// never delivered.
class JobEnd
{
public:
    explicit JobEnd(ReportEngine &engine)
        : m_engine(engine)
        , m_failuresAtStart(std::uncaught_exceptions())
    {
    }
    ~JobEnd()
    {
        if (!m_engine.jobActive())
            return;
        if (std::uncaught_exceptions() > m_failuresAtStart)
            m_engine.abandonJob();
        else
            m_engine.endJob();
    }
    JobEnd(const JobEnd &) = delete;
    JobEnd &operator=(const JobEnd &) = delete;

private:
    ReportEngine &m_engine;
    int m_failuresAtStart;
};

} // namespace amb::report
