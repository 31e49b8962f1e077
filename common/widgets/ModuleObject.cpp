/*
 * Holds a module's base object and its named FormHandles. setObjBase accepts only null or an
 * object implementing IBase, and addForm creates a handle owned by this object, filed under the
 * lowercased name that member looks up.
 */
#include "ModuleObject.h"

namespace amb {

ModuleObject::ModuleObject(QObject *parent)
    : QObject(parent)
{
}

QObject *ModuleObject::objBase() const
{
    return m_base;
}

void ModuleObject::setObjBase(QObject *base)
{
    if (base && !qobject_cast<IBase *>(base))
        return;
    m_base = base;
}

IBase *ModuleObject::base() const
{
    return qobject_cast<IBase *>(m_base.data());
}

QObject *ModuleObject::member(const QString &name) const
{
    return m_forms.value(name.toLower());
}

FormHandle *ModuleObject::addForm(const QString &member, FormHandle::Factory factory)
{
    auto *handle = new FormHandle(std::move(factory), this);
    handle->setObjectName(member);
    m_forms.insert(member.toLower(), handle);
    return handle;
}

} // namespace amb
