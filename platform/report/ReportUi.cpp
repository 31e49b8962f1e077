/*
 * Keeps the single installed ReportUi, making the widget windows on first use when none is
 * installed, and runs their preview and designer as dialogs whose exec returns once closed.
 */
#include "ReportUi.h"

#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "ReportProgress.h"

#include <QApplication>

namespace amb::report {

namespace {

std::unique_ptr<ReportUi> &installed()
{
    static std::unique_ptr<ReportUi> ui;
    return ui;
}

// Without windows (a program with no GUI) the job runs without a box.
class SilentProgress : public ReportProgress
{
public:
    void update(int, int) override {}
    bool aborted() const override { return false; }
};

} // namespace

ReportUi::~ReportUi() = default;

ReportUi &ReportUi::current()
{
    auto &ui = installed();
    // Also after install(nullptr), which is how null puts the widget windows back.
    if (!ui)
        ui = std::make_unique<WidgetReportUi>();
    return *ui;
}

void ReportUi::install(std::unique_ptr<ReportUi> ui)
{
    // Destroys the previously installed ui; a reference that current returned to it is then no
    // longer valid.
    installed() = std::move(ui);
}

std::unique_ptr<ReportProgress> WidgetReportUi::progress(QWidget *parent, const QString &title)
{
    // A core application without widgets gets a progress that never reports an abort.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return std::make_unique<SilentProgress>();
    return std::make_unique<ReportProgressBox>(title, parent);
}

void WidgetReportUi::preview(QWidget *parent, const ReportDocument &document)
{
    ReportPreview preview(document, parent);
    preview.exec();
}

void WidgetReportUi::designer(QWidget *parent, const DesignerRequest &request)
{
    ReportDesigner designer(request, parent);
    designer.exec();
}

} // namespace amb::report
