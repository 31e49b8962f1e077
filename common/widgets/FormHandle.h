#pragma once

#include "AmbrivoWidgets.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace amb {

// A window object that exists before its window does: the window is created
// at the first Show and forgotten when the user closes it (it deletes itself
// on close), so the next Show loads it afresh. Modules hand these out as the
// members the menu calls Show on.
class AMB_WIDGETS_EXPORT FormHandle : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;

    explicit FormHandle(Factory factory, QObject *parent = nullptr);
    ~FormHandle() override;

    // The loaded window, or null while it is not loaded.
    QWidget *window() const { return m_window; }
    bool isLoaded() const { return !m_window.isNull(); }

public Q_SLOTS:
    // Shows the window (loading it first when needed); modal when `modal` is 1.
    // Returns false when the window refused to load (it closed itself while loading).
    bool Show(int modal = 0);

Q_SIGNALS:
    void loaded(QWidget *window);

private:
    Factory m_factory;
    QPointer<QWidget> m_window;
};

} // namespace amb
