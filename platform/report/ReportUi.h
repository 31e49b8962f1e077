#pragma once

#include "ReportLayout.h"

#include <memory>

class QWidget;

namespace amb::report {

class ReportProgress;

// What the layout designer is opened on.
struct AMB_REPORT_EXPORT DesignerRequest
{
    QString title;
    QString path;             // the project file, in the report folder
    ReportProject project;    // as read, or a new one when the file is missing
    bool isNew = false;
    Definitions variables;    // defined when the designer was called
    Definitions fields;
};

// The windows of the report engine: its progress box, its preview and its
// layout designer. The application uses the real windows; tests install
// their own to answer them.
class AMB_REPORT_EXPORT ReportUi
{
public:
    virtual ~ReportUi();

    virtual std::unique_ptr<ReportProgress> progress(QWidget *parent, const QString &title) = 0;
    // Shows the pages until the user closes the preview.
    virtual void preview(QWidget *parent, const ReportDocument &document) = 0;
    // Runs the designer until the user closes it.
    virtual void designer(QWidget *parent, const DesignerRequest &request) = 0;

    static ReportUi &current();
    // Takes ownership; null puts the real windows back.
    static void install(std::unique_ptr<ReportUi> ui);
};

class AMB_REPORT_EXPORT WidgetReportUi : public ReportUi
{
public:
    std::unique_ptr<ReportProgress> progress(QWidget *parent, const QString &title) override;
    void preview(QWidget *parent, const ReportDocument &document) override;
    void designer(QWidget *parent, const DesignerRequest &request) override;
};

} // namespace amb::report
