/*
 * Implements the base widget the statistics windows share: registration with the base object, a
 * common layout of toolbar, tabs and status bar, a one-shot activation hook, and helpers for the
 * error line and message boxes. A subclass calls load and layOut during its own setup, and puts
 * its first-time work in firstActivation. activate runs that hook once a base object is present,
 * on whichever comes first: the show event or a window activation.
 */
#include "StatsWindow.h"

#include "Dialogs.h"
#include "StatsWidgets.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::stats {

StatsWindow::StatsWindow(QWidget *parent)
    : QWidget(parent)
{
}

StatsWindow::~StatsWindow() = default;

void StatsWindow::load(IBase *base)
{
    // The registration keeps the base; base() and isUsable read it back, so activate does nothing
    // until this load has succeeded.
    m_registration.load(base, this);
}

QStatusBar *StatsWindow::layOut(const QString &runCaption, const std::function<void()> &run, QTabWidget *tabs,
                                const QString &barName, const QString &panelName,
                                const std::function<void(QToolBar *)> &moreTools)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = named(new QToolBar, QStringLiteral("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *runTool = toolbar->addAction(runCaption);
    runTool->setObjectName(QStringLiteral("BElabora"));
    // The run callable is connected with this as context, so the connection ends when the window
    // is destroyed.
    connect(runTool, &QAction::triggered, this, run);
    // Extra tools land between BElabora and BEsci, so Esci stays the last button.
    if (moreTools)
        moreTools(toolbar);
    QAction *exit = toolbar->addAction(QStringLiteral("Esci"));
    exit->setObjectName(QStringLiteral("BEsci"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    layout->addWidget(toolbar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(tabs);
    // Stretch 1 gives the tabs all spare height, while the toolbar and status bar keep their
    // natural size.
    layout->addLayout(body, 1);

    auto *bar = named(new QStatusBar, barName);
    bar->setSizeGripEnabled(false);
    // The label is remembered for setError and errorLine; before layOut it is null, so setError
    // does nothing and errorLine returns an empty string.
    m_errorLine = named(new QLabel, panelName);
    bar->addWidget(m_errorLine, 1);
    layout->addWidget(bar);
    return bar;
}

// --- activation ------------------------------------------------------------------------------

bool StatsWindow::event(QEvent *event)
{
    // Either this or showEvent can come first; the flag in activate keeps firstActivation to a
    // single call.
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(event);
}

void StatsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    activate();
}

void StatsWindow::activate()
{
    // Without a base the flag stays false, so a later show or activation tries again.
    if (m_activated || !base())
        return;
    m_activated = true;
    firstActivation();
}

// --- keys and messages ---------------------------------------------------------------------------

QString StatsWindow::errorLine() const
{
    return m_errorLine ? m_errorLine->text() : QString();
}

QAction *StatsWindow::action(const QString &key) const
{
    return findChild<QAction *>(key);
}

void StatsWindow::setError(const QString &text)
{
    if (m_errorLine)
        m_errorLine->setText(text);
}

void StatsWindow::showDbError(const QString &text)
{
    IBase *b = base();
    // Without a base the message box gets an empty title.
    ui::showMessage(text, b ? b->values().appTitle : QString(), ui::Icon::Critical, ui::Button::Ok,
                    ui::Button::NoButton, this);
}

} // namespace amb::stats
