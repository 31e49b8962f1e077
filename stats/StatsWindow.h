#pragma once

#include "FormRegistration.h"
#include "IBase.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace amb::stats {

// What the modeless windows of the statistics share: their place in the base
// object while they live, the first activation after each load, the toolbar
// keys, the error line (the first panel of their status bar) and the
// database failures said in a message box.
class StatsWindow : public QWidget
{
    Q_OBJECT

public:
    ~StatsWindow() override;

    // False when the window could not reach the base object.
    bool isUsable() const { return m_registration.isLoaded(); }
    IBase *base() const { return m_registration.base(); }

    QString errorLine() const;
    // A toolbar button or menu entry by its key.
    QAction *action(const QString &key) const;

protected:
    explicit StatsWindow(QWidget *parent = nullptr);

    // Counts the window in and registers it with the base object.
    void load(IBase *base);
    // Lays the window out: the toolbar "Toolbar" on top ("BElabora" with
    // `runCaption` running `run`, the tools `moreTools` adds, "BEsci" closing
    // the window), `tabs` below it, and at the bottom the status bar `barName`
    // whose first panel `panelName` is the error line. Returns the status bar.
    QStatusBar *layOut(const QString &runCaption, const std::function<void()> &run, QTabWidget *tabs,
                       const QString &barName, const QString &panelName,
                       const std::function<void(QToolBar *)> &moreTools = {});
    void setError(const QString &text);
    void showDbError(const QString &text);

    // Runs once, at the first activation after the load, with a base object.
    virtual void firstActivation() = 0;

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void activate();

    FormRegistration m_registration;
    bool m_activated = false;
    QLabel *m_errorLine = nullptr;
};

} // namespace amb::stats
