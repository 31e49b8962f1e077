#pragma once

#include "AmbrivoWidgets.h"

#include <QPointer>

class QObject;
class QWidget;

namespace amb {

class IBase;

// A working window's place in the base object: while it lives the window
// is counted among the open windows and registered with its handle; when it
// goes the base object is told and the window counted out. At the end of the
// program the base object may go first: base() is then null and nothing is
// told.
class AMB_WIDGETS_EXPORT FormRegistration
{
public:
    FormRegistration() = default;
    ~FormRegistration();
    FormRegistration(const FormRegistration &) = delete;
    FormRegistration &operator=(const FormRegistration &) = delete;

    // Counts the window in and registers it; nothing without a base object.
    void load(IBase *base, QWidget *window);
    // Tells the base object the window closed and counts it out (once).
    void unload();
    bool isLoaded() const { return m_loaded; }

    // The base object, or null when there is none or it has gone.
    IBase *base() const;

private:
    IBase *m_base = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
    bool m_loaded = false;
};

} // namespace amb
