#pragma once

#include "ReportExport.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;

namespace amb::report {

// The progress of a print job, which the user may abort.
class AMB_REPORT_EXPORT ReportProgress
{
public:
    virtual ~ReportProgress();

    // Tells how far the job is: the page it is on and the table lines printed.
    virtual void update(int page, int lines) = 0;
    // Whether the user asked to stop.
    virtual bool aborted() const = 0;
};

// The progress box: the job's title, how far it is, and "Interrompi".
class AMB_REPORT_EXPORT ReportProgressBox : public QDialog, public ReportProgress
{
    Q_OBJECT

public:
    ReportProgressBox(const QString &title, QWidget *parent = nullptr);

    void update(int page, int lines) override;
    bool aborted() const override { return m_aborted; }

    // Asks to stop, as the box's button does.
    void abort();

protected:
    void reject() override;

private:
    QLabel *m_label = nullptr;
    QElapsedTimer m_sinceEvents;
    bool m_aborted = false;
};

} // namespace amb::report
