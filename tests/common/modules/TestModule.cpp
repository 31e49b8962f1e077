// A module library for the loader tests: one class with the members the
// suite's modules have (ObjBase, MDIhwnd) and one callable member.
#include "ModuleLoader.h"

#include <QObject>
#include <QPointer>

class TestModuleClass : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *ObjBase READ objBase WRITE setObjBase)
    Q_PROPERTY(int MDIhwnd READ mdiHwnd WRITE setMdiHwnd)

public:
    QObject *objBase() const { return m_base; }
    void setObjBase(QObject *base) { m_base = base; }
    int mdiHwnd() const { return m_hwnd; }
    void setMdiHwnd(int hwnd) { m_hwnd = hwnd; }

public Q_SLOTS:
    QString Describe(const QString &name, int times) { return name.repeated(times); }
    void Show() { ++m_shown; }
    int ShownCount() const { return m_shown; }

private:
    QPointer<QObject> m_base;
    int m_hwnd = 0;
    int m_shown = 0;
};

AMB_MODULE("test.moduleclass", TestModuleClass)

#include "TestModule.moc"
