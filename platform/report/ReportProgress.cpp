/*
 * A modal box for a report job that runs on the GUI thread. The job calls update with the page and
 * the number of lines, and at most every 50 ms the box shows them and lets pending events through.
 * Through those events the stop button, Esc or the close box can reach abort, which sets the
 * aborted flag.
 */
#include "ReportProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace amb::report {

namespace {
// How often the box lets the user's clicks through while the job runs.
constexpr qint64 kEventsEveryMs = 50;
} // namespace

ReportProgress::~ReportProgress() = default;

ReportProgressBox::ReportProgressBox(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportProgressBox"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Preparazione della stampa..."), this);
    m_label->setObjectName(QStringLiteral("lblProgress"));
    auto *bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator, since no total is known.
    bar->setRange(0, 0);
    auto *stop = new QPushButton(tr("Interrompi"), this);
    stop->setObjectName(QStringLiteral("BInterrompi"));
    connect(stop, &QPushButton::clicked, this, &ReportProgressBox::abort);
    layout->addWidget(m_label);
    layout->addWidget(bar);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    // Showing the box and processing events at once makes it appear before the job starts holding
    // the event loop.
    show();
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

void ReportProgressBox::update(int page, int lines)
{
    // Within 50 ms of the last pass, update returns without even changing the label.
    if (m_sinceEvents.elapsed() < kEventsEveryMs)
        return;
    m_label->setText(tr("Pagina %1 - righe stampate: %2").arg(page).arg(lines));
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

void ReportProgressBox::abort()
{
    m_aborted = true;
    m_label->setText(tr("Interruzione della stampa..."));
}

// This does not call the base reject, so the box stays open until the job ends.
void ReportProgressBox::reject()
{
    // Esc or the close box stop the job as the button does.
    abort();
}

} // namespace amb::report
