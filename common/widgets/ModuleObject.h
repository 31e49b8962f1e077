#pragma once

#include "AmbrivoWidgets.h"
#include "FormHandle.h"
#include "IBase.h"

#include <QMap>
#include <QObject>
#include <QPointer>

namespace amb {

// What every module class of the suite has: the base object it works with
// (ObjBase, which must implement IBase) and the main window's handle (MDIhwnd,
// kept and never read), and its window members, each a FormHandle.
class AMB_WIDGETS_EXPORT ModuleObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *ObjBase READ objBase WRITE setObjBase)
    Q_PROPERTY(qint64 MDIhwnd READ mdiHwnd WRITE setMdiHwnd)

public:
    explicit ModuleObject(QObject *parent = nullptr);

    QObject *objBase() const;
    // An object that is not a base object is refused: ObjBase keeps its value.
    // Null empties it.
    virtual void setObjBase(QObject *base);
    IBase *base() const;

    qint64 mdiHwnd() const { return m_mdiHwnd; }
    void setMdiHwnd(qint64 handle) { m_mdiHwnd = handle; }

    // A window member by name, letter case ignored; null when there is none.
    Q_INVOKABLE QObject *member(const QString &name) const;

protected:
    FormHandle *addForm(const QString &member, FormHandle::Factory factory);

private:
    QPointer<QObject> m_base;
    qint64 m_mdiHwnd = 0;
    QMap<QString, FormHandle *> m_forms;
};

} // namespace amb
