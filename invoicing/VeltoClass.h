#pragma once

#include "DocumentKinds.h"
#include "FormHandle.h"
#include "ModuleObject.h"

#include <QPointer>
#include <memory>

namespace amb::invoicing {

class VeltoWindows;

// The invoicing module's class ("velto.veltoclass"). Its members are the
// module's windows: the document editors (one per kind of the kinds table, in
// its order), the statistics and the agent summary. Each window exists once per loaded module: every VeltoClass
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

    QObject *objFATAC() const { return m_members[DocumentKinds::placeOf("FATAC")]; }
    QObject *objFATVE() const { return m_members[DocumentKinds::placeOf("FATVE")]; }
    QObject *objFATPRO() const { return m_members[DocumentKinds::placeOf("FATPRO")]; }
    QObject *objFATSE() const { return m_members[DocumentKinds::placeOf("FATSE")]; }
    QObject *objFATNC() const { return m_members[DocumentKinds::placeOf("FATNC")]; }
    QObject *objFATND() const { return m_members[DocumentKinds::placeOf("FATND")]; }
    QObject *objGRAF() const { return m_members[kStatisticsMember]; }
    QObject *objRIEPAGE() const { return m_members[kAgentSummaryMember]; }
    void setObjFATAC(QObject *window) { m_members[DocumentKinds::placeOf("FATAC")] = window; }
    void setObjFATVE(QObject *window) { m_members[DocumentKinds::placeOf("FATVE")] = window; }
    void setObjFATPRO(QObject *window) { m_members[DocumentKinds::placeOf("FATPRO")] = window; }
    void setObjFATSE(QObject *window) { m_members[DocumentKinds::placeOf("FATSE")] = window; }
    void setObjFATNC(QObject *window) { m_members[DocumentKinds::placeOf("FATNC")] = window; }
    void setObjFATND(QObject *window) { m_members[DocumentKinds::placeOf("FATND")] = window; }
    void setObjGRAF(QObject *window) { m_members[kStatisticsMember] = window; }
    void setObjRIEPAGE(QObject *window) { m_members[kAgentSummaryMember] = window; }

    // The members' places: the kinds in the kinds table's order, then the
    // statistics and the agent summary.
    static constexpr int kStatisticsMember = DocumentKinds::count;
    static constexpr int kAgentSummaryMember = DocumentKinds::count + 1;
    static constexpr int kMemberCount = DocumentKinds::count + 2;

    // The module's member names, in interface order.
    static const QStringList &memberNames();

private:
    std::shared_ptr<VeltoWindows> m_windows;
    QPointer<QObject> m_members[kMemberCount];
};

} // namespace amb::invoicing
