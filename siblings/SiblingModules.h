/*
 * Declares the warehouse and payments modules as ModuleObject subclasses. Each exposes its windows
 * as read-only QObject properties. Every getter returns member() for the name its constructor
 * registered with addForm, so each property, getter and addForm key must be spelled the same, case
 * included.
 */
#pragma once

#include "ModuleObject.h"

namespace amb::siblings {

// The warehouse module ("zelbo.zelboclass"): delivery notes, movements,
// return notes, causals, opening stock, bills of materials, stock and
// inventory, and quotes when the payments module is there too.
class WarehouseModule : public ModuleObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *objddt READ objddt)
    Q_PROPERTY(QObject *objmovmaga READ objmovmaga)
    Q_PROPERTY(QObject *objreso READ objreso)
    Q_PROPERTY(QObject *objcaumag READ objcaumag)
    Q_PROPERTY(QObject *objapergiac READ objapergiac)
    Q_PROPERTY(QObject *objdistinta READ objdistinta)
    Q_PROPERTY(QObject *objgiacenze READ objgiacenze)
    Q_PROPERTY(QObject *objinventario READ objinventario)
    Q_PROPERTY(QObject *objgestgiac READ objgestgiac)
    Q_PROPERTY(QObject *objprev READ objprev)

public:
    WarehouseModule();

    // The key must match the addForm name exactly; member() is looked up by this string.
    QObject *objddt() const { return member(QStringLiteral("objddt")); }
    QObject *objmovmaga() const { return member(QStringLiteral("objmovmaga")); }
    QObject *objreso() const { return member(QStringLiteral("objreso")); }
    QObject *objcaumag() const { return member(QStringLiteral("objcaumag")); }
    QObject *objapergiac() const { return member(QStringLiteral("objapergiac")); }
    QObject *objdistinta() const { return member(QStringLiteral("objdistinta")); }
    QObject *objgiacenze() const { return member(QStringLiteral("objgiacenze")); }
    QObject *objinventario() const { return member(QStringLiteral("objinventario")); }
    QObject *objgestgiac() const { return member(QStringLiteral("objgestgiac")); }
    QObject *objprev() const { return member(QStringLiteral("objprev")); }
};

// The payments module ("krenna.krennaclass"): quotes, supplier and customer
// orders, due dates.
class PaymentsModule : public ModuleObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *objordprev READ objordprev)
    Q_PROPERTY(QObject *objORDAC READ objORDAC)
    Q_PROPERTY(QObject *objORDVE READ objORDVE)
    Q_PROPERTY(QObject *objSCAD READ objSCAD)

public:
    PaymentsModule();

    // Mixed case, as in objORDAC, is part of the key and must match the constructor's addForm
    // names.
    QObject *objordprev() const { return member(QStringLiteral("objordprev")); }
    QObject *objORDAC() const { return member(QStringLiteral("objORDAC")); }
    QObject *objORDVE() const { return member(QStringLiteral("objORDVE")); }
    QObject *objSCAD() const { return member(QStringLiteral("objSCAD")); }
};

} // namespace amb::siblings
