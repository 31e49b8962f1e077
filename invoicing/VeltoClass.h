#pragma once

#include "FormHandle.h"
#include "ModuleObject.h"

#include <QPointer>
#include <memory>

namespace amb::invoicing {

class VeltoWindows;

// The invoicing module's class ("velto.veltoclass"). Its eight members are
// the module's windows: the six document editors, the statistics and the
// agent summary. Each window exists once per loaded module: every VeltoClass
// object hands out the same window objects, and the base object (ObjBase) is
// one for the whole module. A window object loads its window at the first
// Show and forgets it when the user closes it.
class VeltoClass : public ModuleObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *objFATAC READ objFATAC WRITE setObjFATAC)
    Q_PROPERTY(QObject *objFATVE READ objFATVE WRITE setObjFATVE)
    Q_PROPERTY(QObject *objFATPRO READ objFATPRO WRITE setObjFATPRO)
    Q_PROPERTY(QObject *objFATSE READ objFATSE WRITE setObjFATSE)
    Q_PROPERTY(QObject *objFATNC READ objFATNC WRITE setObjFATNC)
    Q_PROPERTY(QObject *objFATND READ objFATND WRITE setObjFATND)
    Q_PROPERTY(QObject *objGRAF READ objGRAF WRITE setObjGRAF)
    Q_PROPERTY(QObject *objRIEPAGE READ objRIEPAGE WRITE setObjRIEPAGE)

public:
    VeltoClass();
    ~VeltoClass() override;

    // Sets the module-wide base object; an object that is not a base object
    // is refused and the previous one stays.
    void setObjBase(QObject *base) override;

    QObject *objFATAC() const { return m_members[0]; }
    QObject *objFATVE() const { return m_members[1]; }
    QObject *objFATPRO() const { return m_members[2]; }
    QObject *objFATSE() const { return m_members[3]; }
    QObject *objFATNC() const { return m_members[4]; }
    QObject *objFATND() const { return m_members[5]; }
    QObject *objGRAF() const { return m_members[6]; }
    QObject *objRIEPAGE() const { return m_members[7]; }
    void setObjFATAC(QObject *window) { m_members[0] = window; }
    void setObjFATVE(QObject *window) { m_members[1] = window; }
    void setObjFATPRO(QObject *window) { m_members[2] = window; }
    void setObjFATSE(QObject *window) { m_members[3] = window; }
    void setObjFATNC(QObject *window) { m_members[4] = window; }
    void setObjFATND(QObject *window) { m_members[5] = window; }
    void setObjGRAF(QObject *window) { m_members[6] = window; }
    void setObjRIEPAGE(QObject *window) { m_members[7] = window; }

    // The module's member names, in interface order.
    static const QStringList &memberNames();

private:
    std::shared_ptr<VeltoWindows> m_windows;
    QPointer<QObject> m_members[8];
};

} // namespace amb::invoicing
