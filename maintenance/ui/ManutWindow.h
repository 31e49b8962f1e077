#pragma once

#include "Maintenance.h"
#include "MaintenanceView.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace amb::maint {

// The maintenance program's one window: the five operations, "Conferma" and
// "Esci", the status panel and the progress bar.
class ManutWindow : public QMainWindow, public MaintenanceView
{
    Q_OBJECT

public:
    explicit ManutWindow(const QString &programFolder, QWidget *parent = nullptr);

    Maintenance &maintenance() { return m_maintenance; }
    QAction *action(const QString &key) const;
    QString statusText() const;

    // Moves the window to the middle of the screen; its size stays.
    void centerOnScreen();

    // The toolbar's buttons, by key; other keys do nothing.
    void runCommand(const QString &key);

    void setStatus(const QString &text) override;
    void setProgressRange(int minimum, int maximum) override;
    void setProgressValue(int value) override;
    int progressValue() const override;
    QWidget *boxParent() override { return this; }

private:
    void confirm();

    Maintenance m_maintenance;
    QList<QPair<QRadioButton *, Maintenance::Operation>> m_options;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace amb::maint
