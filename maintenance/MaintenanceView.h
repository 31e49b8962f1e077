#pragma once

#include <QString>

class QWidget;

namespace amb::maint {

// What the operations show in the main window while they run: the text of
// the status panel and the progress bar.
class MaintenanceView
{
public:
    virtual ~MaintenanceView() = default;

    virtual void setStatus(const QString &text) = 0;
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual int progressValue() const = 0;
    // The window the operations' questions and messages open over; none
    // without a window.
    virtual QWidget *boxParent() { return nullptr; }

    void stepProgress() { setProgressValue(progressValue() + 1); }
};

// Shows nothing: for work done without a window.
class SilentView : public MaintenanceView
{
public:
    void setStatus(const QString &) override {}
    void setProgressRange(int, int) override {}
    void setProgressValue(int value) override { m_value = value; }
    int progressValue() const override { return m_value; }

private:
    int m_value = 0;
};

} // namespace amb::maint
