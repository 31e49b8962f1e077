/*
 * Fills the warehouse and payments modules with window factories. Each property name gets a lambda
 * that calls SiblingForms only when the window is asked for. base() is read at that moment, and a
 * null base gives a null window. Each document entry passes a code, a numbering type and a caption
 * to SiblingForms::document.
 */
#include "SiblingModules.h"

#include "SiblingForms.h"

namespace amb::siblings {

WarehouseModule::WarehouseModule()
{
    // The code and caption are string literals of static storage, so the inner lambda can keep the
    // pointers. The caption also serves as the lock description.
    auto document = [this](const char *code, int type, const char *caption) {
        return [this, code, type, caption] {
            return SiblingForms::document(base(), {QString::fromLatin1(code), type, QString::fromUtf8(caption),
                                                   QString::fromUtf8(caption)});
        };
    };
    addForm(QStringLiteral("objddt"), document("DDT", 0, "Documenti di Trasporto"));
    // Movements have their own builder with stock booking, unlike the plain documents.
    addForm(QStringLiteral("objmovmaga"), [this] { return SiblingForms::movements(base()); });
    addForm(QStringLiteral("objreso"), document("RESO", 2, "Bolle di Reso"));
    addForm(QStringLiteral("objcaumag"),
            [this] { return SiblingForms::table(base(), QStringLiteral("CauMag"), QStringLiteral("Causali di Magazzino")); });
    addForm(QStringLiteral("objapergiac"), [this] { return SiblingForms::openingStock(base()); });
    addForm(QStringLiteral("objdistinta"),
            [this] { return SiblingForms::table(base(), QStringLiteral("DistintaTes"), QStringLiteral("Distinte Base")); });
    addForm(QStringLiteral("objgiacenze"), [this] {
        // The stock table opened read-only for the current year; inventory below is the same table
        // under another caption.
        return SiblingForms::table(base(), QStringLiteral("Giacenze"), QStringLiteral("Giacenze Articoli"), true, true);
    });
    addForm(QStringLiteral("objinventario"), [this] {
        return SiblingForms::table(base(), QStringLiteral("Giacenze"), QStringLiteral("Inventario di Magazzino"), true, true);
    });
    addForm(QStringLiteral("objgestgiac"), [this] {
        // The same Giacenze table, editable, still limited to the current year.
        return SiblingForms::table(base(), QStringLiteral("Giacenze"), QStringLiteral("Gestione Giacenze"), false, true);
    });
    addForm(QStringLiteral("objprev"), document("PREV", 3, "Preventivi"));
}

PaymentsModule::PaymentsModule()
{
    auto document = [this](const char *code, int type, const char *caption) {
        return [this, code, type, caption] {
            return SiblingForms::document(base(), {QString::fromLatin1(code), type, QString::fromUtf8(caption),
                                                   QString::fromUtf8(caption)});
        };
    };
    // The same "PREV" document kind with type 3 as the warehouse module's objprev.
    addForm(QStringLiteral("objordprev"), document("PREV", 3, "Preventivi"));
    addForm(QStringLiteral("objORDAC"), document("ORDAC", 10, "Ordini Fornitori"));
    addForm(QStringLiteral("objORDVE"), document("ORDVE", 11, "Ordini Clienti"));
    addForm(QStringLiteral("objSCAD"), [this] { return SiblingForms::dueDates(base()); });
}

} // namespace amb::siblings
