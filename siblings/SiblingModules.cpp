#include "SiblingModules.h"

#include "ModuleLoader.h"

namespace amb::siblings {

namespace {
// The windows of the sibling modules join as they are built.
QWidget *noWindowYet()
{
    return nullptr;
}
} // namespace

WarehouseModule::WarehouseModule()
{
    for (const char *name : {"objddt", "objmovmaga", "objreso", "objcaumag", "objapergiac", "objdistinta",
                             "objgiacenze", "objinventario", "objgestgiac", "objprev"})
        addForm(QString::fromLatin1(name), noWindowYet);
}

PaymentsModule::PaymentsModule()
{
    for (const char *name : {"objordprev", "objORDAC", "objORDVE", "objSCAD"})
        addForm(QString::fromLatin1(name), noWindowYet);
}

} // namespace amb::siblings
