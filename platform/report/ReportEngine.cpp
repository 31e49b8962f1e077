/*
 * Runs one print job at a time from a project file found in the report folder. The caller defines
 * variables and fields, starts a job, then feeds it with printPage, printTableLine and
 * finishTable, which lay pages out into a spooled store. endJob then sends the document to the
 * printer or a PDF file, or keeps it as a preview for the project. Every public call reports its
 * operation name and result to the sink through answer. The default sink and the printer chosen
 * for each project are static and shared by all engines.
 */
#include "ReportEngine.h"

#include "Dialogs.h"
#include "ReportProgress.h"
#include "ReportRenderer.h"
#include "ReportSink.h"
#include "ReportUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace amb::report {

namespace {

// Shared by every engine; an engine's own sink, when set, is used instead (see sink()).
ReportSink *&defaultSink()
{
    static ReportSink *sink = nullptr;
    return sink;
}

// The printer chosen for each project, for as long as the program runs.
QHash<QString, QString> &printerChoices()
{
    static QHash<QString, QString> choices;
    return choices;
}

void complain(QWidget *parent, const QString &text)
{
    ui::showMessage(text, QCoreApplication::translate("ReportEngine", "Stampa"), ui::Icon::Critical, ui::Button::Ok,
                    ui::Button::Ok, parent);
}

// Starts from the printer last confirmed for this project path, if any, then applies the project's
// paper, orientation and the title.
std::unique_ptr<QPrinter> printerFor(const QString &path, const ReportProject &project, const QString &title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString chosen = printerChoices().value(path);
    if (!chosen.isEmpty())
        printer->setPrinterName(chosen);
    ReportRenderer::preparePrinter(*printer, project.paper, project.orientation, title);
    return printer;
}

} // namespace

struct ReportEngine::Job
{
    // The pages go to a file as they are laid out, so that a long report
    // takes no more memory than a short one.
    explicit Job(const ReportProject &project)
        : project(project)
        , layout(project, PageStore::spooled())
    {
    }

    ReportProject project;
    ReportLayoutEngine layout;
    QString path;
    QString title;
    // Normalised by startJob to ToPreview, ToPdf or ToPrinter.
    int mode = ToPrinter;
    QWidget *parent = nullptr;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<ReportProgress> progress;
    QString pdfPath;
    // Table lines added so far, shown by the progress together with the page count.
    int lines = 0;
    // Set when an options dialog is refused; aborted is set once the progress reports an abort,
    // and stays set.
    bool cancelled = false;
    bool aborted = false;
};

// An empty folder falls back to the default report folder.
ReportEngine::ReportEngine(const QString &reportFolder)
    : m_folder(reportFolder.isEmpty() ? ReportFolder::defaultFolder() : reportFolder)
{
}

ReportEngine::~ReportEngine() = default;

QString ReportEngine::reportFolder() const
{
    return m_folder;
}

ReportSink *ReportEngine::sink() const
{
    return m_sink ? m_sink : defaultSink();
}

void ReportEngine::setSink(ReportSink *sink)
{
    m_sink = sink;
}

void ReportEngine::setDefaultSink(ReportSink *sink)
{
    defaultSink() = sink;
}

void ReportEngine::setPdfFile(const QString &path)
{
    m_pdfFile = path;
}

// Gives back the result unchanged, so each operation can return answer(...) directly.
int ReportEngine::answer(const char *operation, int result)
{
    if (ReportSink *watcher = sink())
        watcher->operation(QString::fromLatin1(operation), result);
    return result;
}

// --- definitions ---------------------------------------------------------------------------

void ReportEngine::clearVariables()
{
    m_variables.clear();
    answer("clearVariables", Ok);
}

void ReportEngine::clearFields()
{
    m_fields.clear();
    answer("clearFields", Ok);
}

void ReportEngine::define(bool field, const QString &name, const QVariant &value)
{
    // The value is turned into text once, and that text is both stored and passed to the sink.
    const QString text = Definitions::text(value);
    (field ? m_fields : m_variables).define(name, text);
    if (ReportSink *watcher = sink())
        watcher->defined(field, name, text);
}

int ReportEngine::defineVariable(const QString &name, const QVariant &value)
{
    define(false, name, value);
    return Ok;
}

int ReportEngine::defineField(const QString &name, const QVariant &value)
{
    define(true, name, value);
    return Ok;
}

const Definitions &ReportEngine::variables() const
{
    return m_variables;
}

const Definitions &ReportEngine::fields() const
{
    return m_fields;
}

// --- dialogs before the job ----------------------------------------------------------------

int ReportEngine::selectProject(QWidget *parent, QString &project)
{
    const ReportFolder folder(m_folder);
    // The chooser opens on the project the caller would print, chosen in the
    // list, so that confirming keeps it.
    const QString current = project.trimmed().isEmpty() ? QString() : folder.resolve(project, nullptr);
    const QString chosen = ui::Dialogs::current().openFile(
        parent, {QCoreApplication::translate("ReportEngine", "Progetto di stampa"),
                 current.isEmpty() ? folder.folder() : current,
                 QCoreApplication::translate("ReportEngine", "Progetti di stampa (*.lst);;Tutti i file (*)")});
    // An empty choice means the dialog was closed without a file.
    if (chosen.isEmpty())
        return answer("selectProject", Cancelled);
    QString error;
    const QString path = folder.resolve(chosen, &error);
    if (path.isEmpty()) {
        complain(parent, error);
        return answer("selectProject", Cancelled);
    }
    project = path;
    return answer("selectProject", Ok);
}

int ReportEngine::printerSetup(QWidget *parent, const QString &project)
{
    const ReportFolder folder(m_folder);
    const QString path = folder.resolve(project, nullptr);
    // No message here, unlike startJob and openDesigner.
    if (path.isEmpty())
        return answer("printerSetup", BadProject);  // the job or the designer will say why
    // A project that does not load still gets a printer dialog, with the paper of a default
    // project.
    const ReportProject paper = folder.load(path, nullptr).value_or(ReportProject{});
    const auto printer = printerFor(path, paper, QFileInfo(path).fileName());
    if (!ui::Dialogs::current().print(parent, printer.get(), QString()))
        return answer("printerSetup", Cancelled);
    // Remembered only when the dialog is confirmed; later jobs on this path start from this
    // printer.
    printerChoices().insert(path, printer->printerName());
    return answer("printerSetup", Ok);
}

// --- the job -------------------------------------------------------------------------------

int ReportEngine::startJob(const QString &project, int mode, const QString &title, QWidget *parent)
{
    // Any earlier job is dropped first, without the sink hearing of it, so a failed start leaves
    // no job.
    m_job.reset();
    const ReportFolder folder(m_folder);
    QString error;
    const QString path = folder.resolve(project, &error);
    const auto loaded = path.isEmpty() ? std::nullopt : folder.load(path, &error);
    if (!loaded) {
        complain(parent, error);
        return answer("startJob", BadProject);
    }
    auto job = std::make_unique<Job>(*loaded);
    job->path = path;
    job->title = title;
    // Any mode other than preview or PDF prints.
    job->mode = (mode == ToPreview || mode == ToPdf) ? mode : ToPrinter;
    job->parent = parent;
    // A PDF job builds no printer; its path may stay empty until printOptionsDialog.
    if (job->mode == ToPdf)
        job->pdfPath = m_pdfFile;
    else
        job->printer = printerFor(path, *loaded, title);
    job->progress = ReportUi::current().progress(parent, title);
    m_job = std::move(job);
    return answer("startJob", Ok);
}

bool ReportEngine::jobActive() const
{
    return m_job != nullptr;
}

// Gives the result to pass on when the job may not go on, and Ok otherwise without telling the
// sink; the calling operation reports its own result then.
int ReportEngine::refusal(const char *operation)
{
    if (!m_job)
        return answer(operation, NoJob);
    // The abort is latched here so it outlives the progress, which endJob resets.
    if (!m_job->aborted && m_job->progress && m_job->progress->aborted())
        m_job->aborted = true;
    return m_job->cancelled || m_job->aborted ? answer(operation, Cancelled) : Ok;
}

int ReportEngine::printOptionsDialog(QWidget *parent, const QString &text)
{
    if (const int refused = refusal("printOptionsDialog"))
        return refused;
    // A PDF path set with setPdfFile skips the dialog. Either way ".pdf" is added when missing:
    // "report" becomes "report.pdf", while "A.PDF" is kept.
    if (m_job->mode == ToPdf) {
        QString path = m_job->pdfPath;
        if (path.isEmpty()) {
            path = ui::Dialogs::current().saveFile(
                parent, {text, QDir::homePath(), QCoreApplication::translate("ReportEngine", "Documenti PDF (*.pdf)")});
        }
        if (path.isEmpty()) {
            m_job->cancelled = true;
            return answer("printOptionsDialog", Cancelled);
        }
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        m_job->pdfPath = path;
        return answer("printOptionsDialog", Ok);
    }
    if (!ui::Dialogs::current().print(parent, m_job->printer.get(), text)) {
        m_job->cancelled = true;
        return answer("printOptionsDialog", Cancelled);
    }
    printerChoices().insert(m_job->path, m_job->printer->printerName());
    return answer("printOptionsDialog", Ok);
}

int ReportEngine::printPage()
{
    if (const int refused = refusal("printPage"))
        return refused;
    // A page is started only when there is none or the current one has lines, so two calls in a
    // row give a single page.
    if (!m_job->layout.hasPage() || m_job->layout.pageHasLines())
        m_job->layout.newPage(m_variables, m_fields);
    m_job->progress->update(m_job->layout.pageCount(), m_job->lines);
    return answer("printPage", Ok);
}

int ReportEngine::printTableLine()
{
    if (const int refused = refusal("printTableLine"))
        return refused;
    m_job->layout.addLine(m_variables, m_fields);
    ++m_job->lines;
    m_job->progress->update(m_job->layout.pageCount(), m_job->lines);
    return answer("printTableLine", Ok);
}

int ReportEngine::finishTable()
{
    if (const int refused = refusal("finishTable"))
        return refused;
    // CallAgain tells the caller that finishing needs another call.
    return answer("finishTable", m_job->layout.finish(m_variables, m_fields) ? Ok : CallAgain);
}

int ReportEngine::endJob()
{
    if (!m_job)
        return answer("endJob", NoJob);
    // The job is moved out first, so the engine holds no job afterwards whatever the outcome.
    const std::unique_ptr<Job> job = std::move(m_job);
    ReportSink *watcher = sink();
    // The progress is checked again, since an abort may come after the last call that passed
    // through refusal.
    if (job->cancelled || job->aborted || (job->progress && job->progress->aborted())) {
        if (watcher)
            watcher->jobEnded(job->cancelled ? ReportSink::Outcome::Cancelled : ReportSink::Outcome::Aborted);
        return answer("endJob", Ok);
    }
    // A caller that did not finish the table gets its last page all the same.
    for (int i = 0; i < 3 && !job->layout.isFinished(); ++i)
        job->layout.finish(m_variables, m_fields);
    const ReportDocument document = job->layout.takeDocument(job->title);
    job->progress.reset();

    QString error;
    bool done = false;
    // A failure of the spooled page store is reported instead of any output.
    if (document.pages->failed()) {
        error = document.pages->failure();
    } else if (job->mode == ToPreview) {
        // Keyed by the resolved path, replacing an earlier preview of the same project.
        m_previews.insert(job->path, document);
        done = true;
    } else if (job->mode == ToPdf) {
        done = !job->pdfPath.isEmpty() && ReportRenderer::writePdf(document, job->pdfPath, &error);
        // An empty PDF path gets its own message.
        if (job->pdfPath.isEmpty())
            error = QCoreApplication::translate("ReportEngine", "Nessun file indicato per la stampa.");
    } else {
        done = ReportRenderer::print(document, *job->printer, &error);
    }
    // The sink sees the pages only once output has succeeded; an Error it throws turns the job
    // into a failure and drops the preview just stored, though pages already printed or written
    // stay so.
    if (done && watcher) {
        try {
            for (int index = 0; index < document.pageCount(); ++index)
                watcher->pagePrinted(document.page(index));
        } catch (const Error &failure) {
            m_previews.remove(job->path);
            error = failure.shown();
            done = false;
        }
    }
    if (!done) {
        complain(job->parent, error);
        if (watcher)
            watcher->jobEnded(ReportSink::Outcome::Failed);
        return answer("endJob", OutputFailed);
    }
    if (watcher)
        watcher->jobEnded(ReportSink::Outcome::Delivered);
    return answer("endJob", Ok);
}

// Without a job nothing happens and nothing is reported; otherwise the job ends as Failed.
void ReportEngine::abandonJob()
{
    if (!m_job)
        return;
    answer("abandonJob", Ok);
    m_job.reset();
    if (ReportSink *watcher = sink())
        watcher->jobEnded(ReportSink::Outcome::Failed);
}

// --- after the job -------------------------------------------------------------------------

int ReportEngine::showPreview(const QString &project, QWidget *parent)
{
    // Resolved the same way as in startJob, so the key matches the one endJob stored.
    const QString path = ReportFolder(m_folder).resolve(project, nullptr);
    const auto it = m_previews.constFind(path);
    if (path.isEmpty() || it == m_previews.constEnd())
        return answer("showPreview", NoJob);
    ReportUi::current().preview(parent, *it);
    return answer("showPreview", Ok);
}

int ReportEngine::deletePreview(const QString &project)
{
    // Ok even when no preview existed.
    m_previews.remove(ReportFolder(m_folder).resolve(project, nullptr));
    return answer("deletePreview", Ok);
}

bool ReportEngine::hasPreview(const QString &project) const
{
    return m_previews.contains(ReportFolder(m_folder).resolve(project, nullptr));
}

int ReportEngine::openDesigner(QWidget *parent, const QString &title, const QString &project)
{
    const ReportFolder folder(m_folder);
    QString error;
    DesignerRequest request;
    request.title = title;
    request.path = folder.resolve(project, &error);
    if (request.path.isEmpty()) {
        complain(parent, error);
        return answer("openDesigner", BadProject);
    }
    // A path with no file yet opens the designer on a new project.
    if (QFileInfo::exists(request.path)) {
        const auto loaded = folder.load(request.path, &error);
        if (!loaded) {
            complain(parent, error);
            return answer("openDesigner", BadProject);
        }
        request.project = *loaded;
    } else {
        request.isNew = true;
    }
    // The definitions as they are now are handed to the designer to choose from.
    request.variables = m_variables;
    request.fields = m_fields;
    ReportUi::current().designer(parent, request);
    return answer("openDesigner", Ok);
}

} // namespace amb::report
