/*
 * Maps each registry window name to its table and caption, builds the form description from the
 * table's columns, and creates the window. ImagesForm is listed among the members but has no
 * description; create handles it before looking one up.
 */
#include "RegistryForms.h"

#include "ColumnLookups.h"
#include "Database.h"
#include "Dialogs.h"
#include "FormSpecBuilder.h"
#include "ImagesForm.h"

namespace amb::base {

namespace {
struct Registry
{
    const char *member;
    const char *table;
    const char *caption;
};

// Member, table and caption; members() lists them in this order.
const Registry kRegistries[] = {
    {"CustomersForm", "Clienti", "Anagrafica Clienti"},   {"SuppliersForm", "Fornitori", "Anagrafica Fornitori"},
    {"ArticlesForm", "Articoli", "Anagrafica Articoli"},  {"AgentsForm", "Agenti", "Anagrafica Agenti"},
    {"MaterialsForm", "Materiali", "Anagrafica Materiali"}, {"ServicesForm", "Servizi", "Anagrafica Servizi"},
    {"CarriersForm", "Vettori", "Anagrafica Vettori"},    {"PriceListsForm", "Listini", "Listini"},
};
} // namespace

QStringList RegistryForms::members()
{
    QStringList names;
    for (const Registry &registry : kRegistries)
        names << QString::fromLatin1(registry.member);
    names << QStringLiteral("ImagesForm");
    return names;
}

std::optional<FormSpec> RegistryForms::spec(IBase *base, const QString &member)
{
    for (const Registry &registry : kRegistries) {
        // Member names match without letter case.
        if (member.compare(QLatin1String(registry.member), Qt::CaseInsensitive) != 0)
            continue;
        FormSpec spec = FormSpecBuilder::fromTable(base->database(), db::Data, QString::fromLatin1(registry.table),
                                                   QString::fromUtf8(registry.caption));
        spec.lockModule = QStringLiteral("MODULO BASE");
        spec.orderBy = QStringLiteral("Codice");
        // The price lists also get a grid of ListiniRighe rows, linked by their Codice to the
        // list's id; the Codice field is left out of the grid because the link fills it.
        if (spec.table == QLatin1String("Listini")) {
            RowsSpec rows;
            rows.table = QStringLiteral("ListiniRighe");
            rows.linkColumns = {QStringLiteral("Codice")};
            rows.parentColumns = {QStringLiteral("id")};
            for (const FieldSpec &field : FormSpecBuilder::fields(base->database(), db::Data, rows.table)) {
                if (field.column != QLatin1String("Codice"))
                    rows.fields.append(field);
            }
            spec.rows = rows;
        }
        return spec;
    }
    return std::nullopt;
}

QWidget *RegistryForms::create(IBase *base, const QString &member)
{
    if (member.compare(QLatin1String("ImagesForm"), Qt::CaseInsensitive) == 0)
        return new ImagesForm(base);
    std::optional<FormSpec> formSpec;
    try {
        // A DbError while reading the table's columns is shown as a message and gives no window,
        // as does an unknown member.
        formSpec = spec(base, member);
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), base->values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, base->mainForm());
        return nullptr;
    }
    if (!formSpec)
        return nullptr;
    auto *form = new RecordForm(base, *formSpec);
    // The object name is the member as the caller spelled it.
    form->setObjectName(member);
    form->setLookupProvider(ColumnLookups::provider(base));
    return form;
}

} // namespace amb::base
