#include "VeltoClass.h"

#include "AgentSummaryWindow.h"
#include "DocumentEditor.h"
#include "Grafici.h"
#include "KindProfile.h"
#include "KindBehaviour.h"

#include <QList>
#include <array>

namespace amb::invoicing {

namespace {

// What the module keeps for as long as it is loaded: the base object every
// window works with, and the class objects alive (they all show it as ObjBase).
QPointer<QObject> g_base;
QList<VeltoClass *> g_objects;
std::weak_ptr<VeltoWindows> g_windows;

IBase *moduleBase()
{
    return qobject_cast<IBase *>(g_base.data());
}

// A document editor of one kind on the module's base object; none when the
// base object is not set or the databases cannot be reached.
FormHandle::Factory editorOf(const DocumentKind &entry)
{
    const KindProfile *profile = KindProfile::find(entry.keyText());
    if (!profile || !KindBehaviour::exists(*profile))
        return {};
    const DocumentKind *kind = profile->entry;
    return [kind]() -> QWidget * {
        IBase *base = moduleBase();
        if (!base)
            return nullptr;
        auto *editor = new DocumentEditor(base, KindProfile::of(*kind));
        if (!editor->isUsable()) {
            delete editor;
            return nullptr;
        }
        return editor;
    };
}

// The statistics window on the module's base object.
QWidget *statisticsWindow()
{
    IBase *base = moduleBase();
    return base ? new stats::Grafici(base) : nullptr;
}

// The agent summary window on the module's base object.
QWidget *agentSummaryWindow()
{
    IBase *base = moduleBase();
    return base ? new stats::AgentSummaryWindow(base) : nullptr;
}

} // namespace

const QStringList &VeltoClass::memberNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const DocumentKind &kind : kDocumentKinds)
            list << kind.member();
        list << QStringLiteral("objGRAF") << QStringLiteral("objRIEPAGE");
        return list;
    }();
    return names;
}

// The module-wide window objects, one per member, in interface order: an
// editor for each kind of the kinds table, then the statistics and the
// agent summary.
class VeltoWindows
{
public:
    VeltoWindows()
    {
        std::array<FormHandle::Factory, VeltoClass::kMemberCount> factories;
        for (int i = 0; i < DocumentKinds::count; ++i)
            factories[i] = editorOf(DocumentKinds::at(i));
        factories[VeltoClass::kStatisticsMember] = statisticsWindow;
        factories[VeltoClass::kAgentSummaryMember] = agentSummaryWindow;
        for (int i = 0; i < VeltoClass::kMemberCount; ++i) {
            m_handles[i] = new FormHandle(factories[i]);
            m_handles[i]->setObjectName(VeltoClass::memberNames().at(i));
        }
    }
    ~VeltoWindows()
    {
        for (FormHandle *handle : m_handles)
            delete handle;
    }
    VeltoWindows(const VeltoWindows &) = delete;
    VeltoWindows &operator=(const VeltoWindows &) = delete;

    FormHandle *handle(int index) const { return m_handles[index]; }

    static std::shared_ptr<VeltoWindows> shared()
    {
        std::shared_ptr<VeltoWindows> windows = g_windows.lock();
        if (!windows) {
            windows = std::make_shared<VeltoWindows>();
            g_windows = windows;
        }
        return windows;
    }

private:
    std::array<FormHandle *, VeltoClass::kMemberCount> m_handles{};
};

VeltoClass::VeltoClass()
    : m_windows(VeltoWindows::shared())
{
    for (int i = 0; i < kMemberCount; ++i)
        m_members[i] = m_windows->handle(i);
    g_objects.append(this);
    ModuleObject::setObjBase(g_base);
}

VeltoClass::~VeltoClass()
{
    g_objects.removeAll(this);
}

void VeltoClass::setObjBase(QObject *base)
{
    if (base && !qobject_cast<IBase *>(base))
        return;
    g_base = base;
    for (VeltoClass *object : std::as_const(g_objects))
        object->ModuleObject::setObjBase(base);
}

} // namespace amb::invoicing
