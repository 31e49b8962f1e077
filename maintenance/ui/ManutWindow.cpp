/*
 * Builds the maintenance program's main window and acts as the Maintenance object's view. The
 * toolbar holds two keyed actions, a group of radio buttons ties each option to a
 * Maintenance::Operation, and the window also has a progress bar and a status label. Toolbar
 * actions reach runCommand by their object name, and Conferma runs the operation of the checked
 * option. The Maintenance member receives this window at construction. At the end of construction
 * it gets a callback that opens the backup dialog modally, and is then asked to test the open
 * archives.
 */
#include "ManutWindow.h"

#include "BackupWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::maint {

ManutWindow::ManutWindow(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_maintenance(programFolder, this)
{
    setObjectName(QStringLiteral("Manut"));
    setWindowTitle(Maintenance::programTitle());

    auto *toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each pair is the action's key and its shown text. The key becomes the object name that
    // action() and runCommand() look up, and the lambda captures it by value, so each action calls
    // runCommand with its own key.
    for (const auto &tool : {QPair<const char *, const char *>{"BConferma", "Conferma"},
                             QPair<const char *, const char *>{"BEsci", "   Esci   "}}) {
        QAction *action = toolbar->addAction(QString::fromLatin1(tool.second));
        const QString key = QString::fromLatin1(tool.first);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
    }

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *frame = new QGroupBox(QStringLiteral("Opzioni di Manutanzione"), central);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *options = new QVBoxLayout(frame);
    // Each choice's name becomes its radio button's object name. Its operation is stored beside
    // the button in m_options, which confirm() reads. The array order is both the order shown and
    // the tab order.
    const struct
    {
        const char *name;
        const char *text;
        Maintenance::Operation operation;
    } choices[] = {
        {"OptRip", "Ripristino e Compressione Archivi", Maintenance::Operation::Compact},
        {"OptAgg", "Aggiornamento degli Archivi ad una Nuova Versione", Maintenance::Operation::Update},
        {"OptAcc", "Rilascio degli Accessi", Maintenance::Operation::ReleaseLocks},
        {"OptBack", "Backup e Ripristino degli Archivi", Maintenance::Operation::Backup},
        {"OptLiveUpdate", "Quorbel Live Update", Maintenance::Operation::LiveUpdate},
    };
    QWidget *previous = nullptr;
    for (const auto &choice : choices) {
        auto *option = new QRadioButton(QString::fromUtf8(choice.text), frame);
        option->setObjectName(QString::fromLatin1(choice.name));
        options->addWidget(option);
        m_options.append({option, choice.operation});
        // Chains the tab order from one option to the next; the first option has nothing before
        // it.
        if (previous)
            setTabOrder(previous, option);
        previous = option;
    }
    layout->addWidget(frame);
    m_progress = new QProgressBar(central);
    m_progress->setObjectName(QStringLiteral("ProgBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    setCentralWidget(central);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("MessBar"));
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("MessBarPanel1"));
    bar->addWidget(m_status, 1);

    // The backup dialog lives on the stack only for the length of exec(), so a new one is built
    // and destroyed on each request and runs modally over this window.
    m_maintenance.showBackupWindow = [this] {
        BackupWindow backup(m_maintenance, this);
        backup.exec();
    };

    // The window is at least 460 pixels wide, and its height follows the layout's hint; centering
    // uses this size, so it comes after the resize.
    resize(sizeHint().expandedTo(QSize(460, 0)));
    centerOnScreen();
    // Called last, once every widget that the view methods touch exists.
    m_maintenance.testOpenArchives();
}

// Looks the toolbar action up by its object name, the same key runCommand takes; an unknown key
// gives null.
QAction *ManutWindow::action(const QString &key) const
{
    return findChild<QAction *>(key);
}

QString ManutWindow::statusText() const
{
    return m_status->text();
}

void ManutWindow::centerOnScreen()
{
    // Falls back to the primary screen when the window is on none yet, and leaves the window where
    // it is when there is no screen at all.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Before the window is shown its frame size can be empty, so the plain size is used instead.
    // For example, a 460x300 window on a 1920x1080 screen at 0,0 moves to 730,390.
    const QSize size = frameSize().isValid() && frameSize() != QSize(0, 0) ? frameSize() : this->size();
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void ManutWindow::runCommand(const QString &key)
{
    if (key == QLatin1String("BConferma"))
        confirm();
    else if (key == QLatin1String("BEsci"))
        close();
}

void ManutWindow::confirm()
{
    // The radio buttons share one parent and so are exclusive, so at most one operation runs; with
    // none checked nothing happens.
    for (const auto &[option, operation] : std::as_const(m_options)) {
        if (option->isChecked())
            m_maintenance.run(operation);
    }
}

void ManutWindow::setStatus(const QString &text)
{
    m_status->setText(text);
    // repaint() draws at once rather than waiting for the event loop, so the text shows even while
    // long work holds this thread.
    m_status->repaint();
}

void ManutWindow::setProgressRange(int minimum, int maximum)
{
    m_progress->setRange(minimum, maximum);
}

// Non-input events are processed so the bar repaints, while user input stays queued and cannot
// start another command in the middle of one.
void ManutWindow::setProgressValue(int value)
{
    m_progress->setValue(value);
    // The work runs on this thread: let the window show where it is.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int ManutWindow::progressValue() const
{
    return m_progress->value();
}

} // namespace amb::maint
