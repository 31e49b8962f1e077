/*
 * Builds the warehouse and payments windows on the shared record form. Document windows pair a
 * header table with its rows table, while movement windows pair MovMagaTes with MovMagaRig. Plain
 * table windows have no rows. Every builder runs inside guarded, which turns a DbError into a
 * message and a null window. The save hooks number new records and fill each row's computed
 * amounts through DocumentAmounts::computeRow. Document hooks then write header totals with
 * writeHeaderTotals; movement hooks write the header's own totals and book stock through
 * updateStock with the causal's sign.
 */
#include "SiblingForms.h"

#include "RowArithmetic.h"

#include "Amounts.h"
#include "Clock.h"
#include "ColumnLookups.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "DocumentKinds.h"
#include "DocumentTotals.h"
#include "FormSpecBuilder.h"
#include "RecordForm.h"


namespace amb::siblings {

namespace {

// Columns a person types in a document row; the others are worked out.
const QStringList kTypedRowColumns = {QStringLiteral("Deposito"), QStringLiteral("TipoRiga"),
                                      QStringLiteral("idArticolo"), QStringLiteral("Descrizione"),
                                      QStringLiteral("UM"),         QStringLiteral("CdIva"),
                                      QStringLiteral("Quantita"),   QStringLiteral("PUnitEuro"),
                                      QStringLiteral("Sconto")};

// Column names come in the order FormSpecBuilder lists the data table's fields.
QStringList columnsOf(IBase &base, const QString &table)
{
    QStringList names;
    for (const FieldSpec &field : FormSpecBuilder::fields(base.database(), db::Data, table))
        names << field.column;
    return names;
}

double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// Matches case-insensitively and writes under the table's own spelling, only at the first match.
// Columns the table lacks are skipped, so one computeRow serves rows tables with and without lire
// or value columns.
void setIfPresent(const QStringList &columns, QVariantMap &values, const QString &column, const QVariant &value)
{
    for (const QString &name : columns) {
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            values.insert(name, value);
            return;
        }
    }
}

// causalTable is handed to the lookup provider; documents pass none, movements pass "CauMag".
RecordForm *makeForm(IBase *base, const FormSpec &spec, const QString &causalTable = QString())
{
    auto *form = new RecordForm(base, spec);
    form->setLookupProvider(ColumnLookups::provider(base, causalTable));
    form->resize(860, 680);
    return form;
}

// A null base returns null without building. A DbError thrown while building is shown as critical
// over the main form and yields null; any other exception passes through.
template<typename Build>
QWidget *guarded(IBase *base, Build build)
{
    if (!base)
        return nullptr;
    try {
        return build();
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), base->values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, base->mainForm());
        return nullptr;
    }
}

// Reads the rows as stored under the movement's key, before the save replaces them; each becomes
// article id, row type, warehouse and quantity.
QList<StockLine> storedMovementLines(IBase &base, const QVariantMap &key)
{
    QList<StockLine> lines;
    const auto rows = Sql::records(base.database(),
                                   QStringLiteral("SELECT idArticolo, TipoRiga, Deposito, Quantita FROM data.MovMagaRig "
                                                  "WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ?"),
                                   {key.value(QStringLiteral("DataReg")), key.value(QStringLiteral("idCausaleDoc")),
                                    key.value(QStringLiteral("NumInt"))});
    for (const QSqlRecord &row : rows)
        lines.append({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(), row.value(3).toDouble()});
    return lines;
}

// Reads the causal's Segno, trimmed. Anything but exactly one character (unknown causal, empty or
// longer text) gives a null QChar, which callers take as "book no stock".
QChar causalSign(IBase &base, const QVariant &causal)
{
    const QString sign = Sql::value(base.database(), QStringLiteral("SELECT Segno FROM data.CauMag WHERE Codice = ?"), {causal})
                             .toString()
                             .trimmed();
    return sign.size() == 1 ? sign.at(0) : QChar();
}

// Only '+' maps to '-'; every other sign, '-' included, maps to '+'.
QChar opposite(QChar sign)
{
    return sign == QLatin1Char('+') ? QLatin1Char('-') : QLatin1Char('+');
}

} // namespace

void DocumentAmounts::computeRow(IBase &base, const QStringList &rowColumns, QVariantMap &row,
                                 double documentDiscountPercent)
{
    const auto &values = base.values();
    const double price = number(row.value(QStringLiteral("PUnitEuro")));
    const QVariant vat = row.value(QStringLiteral("CdIva"));
    // A null VAT code gives no rate at all, which is distinct from a zero rate.
    const std::optional<double> rate = vat.isNull() ? std::nullopt : vatPercentOf(base.database(), vat.toString());
    // The suite's one row arithmetic, as the invoices price their rows.
    const RowAmounts amounts = computeRowAmounts({number(row.value(QStringLiteral("Quantita"))), price,
                                                  number(row.value(QStringLiteral("Sconto"))), documentDiscountPercent,
                                                  rate});
    const bool hasValues = rowColumns.contains(QStringLiteral("ValoreEuro"), Qt::CaseInsensitive);
    // With a ValoreEuro column the row total is the full total; without one, the row total is the
    // gross amount instead.
    const double total = hasValues ? amounts.total : amounts.gross;
    auto lire = [&](double euro) { return Amounts::euroToLire(euro, values.euroRate, values.baseDecimals); };
    // Every lire figure is its euro twin converted with the configured euro rate and base
    // decimals.
    setIfPresent(rowColumns, row, QStringLiteral("PUnitLit"), lire(price));
    setIfPresent(rowColumns, row, QStringLiteral("TotScontiEuro"), amounts.discounts);
    setIfPresent(rowColumns, row, QStringLiteral("TotScontiLit"), lire(amounts.discounts));
    setIfPresent(rowColumns, row, QStringLiteral("ValoreEuro"), amounts.taxable);
    setIfPresent(rowColumns, row, QStringLiteral("ValoreLit"), lire(amounts.taxable));
    setIfPresent(rowColumns, row, QStringLiteral("ImpostaEuro"), amounts.vat);
    setIfPresent(rowColumns, row, QStringLiteral("ImpostaLit"), lire(amounts.vat));
    setIfPresent(rowColumns, row, QStringLiteral("TotRigaEuro"), total);
    setIfPresent(rowColumns, row, QStringLiteral("TotRigaLit"), lire(total));
}

void DocumentAmounts::writeHeaderTotals(IBase &base, const QStringList &headerColumns, QVariantMap &header,
                                        const QList<QVariantMap> &rows)
{
    // The header is summed from the rows' euro figures only; the lire ones are converted again
    // below.
    RowSums sums;
    for (const QVariantMap &row : rows)
        sums.addAmounts(row.value(QStringLiteral("ValoreEuro")), row.value(QStringLiteral("ImpostaEuro")),
                        row.value(QStringLiteral("TotRigaEuro")));
    const HeaderTotals totals = HeaderTotals::of(TotalsRule::RowTotalsSummed, sums);
    const auto &values = base.values();
    for (const QString &column : headerColumns) {
        const QString name = column.toLower();
        const bool euro = name.endsWith(QLatin1String("euro"));
        const bool lire = name.endsWith(QLatin1String("lire"));
        // Only names ending in "euro" or "lire" are written, so a header column such as
        // "ImpostaLit" is left untouched.
        if (!euro && !lire)
            continue;
        double amount = 0.0;
        // Example: "ImponibileEuro" gets the taxable sum in euro; "TotDocLire" gets the total
        // converted to lire; "ImpostaEuro" gets the VAT.
        if (name.startsWith(QLatin1String("impon")))
            amount = totals.taxable;
        else if (name.startsWith(QLatin1String("imposta")))
            amount = totals.vat;
        else if (name.startsWith(QLatin1String("tot")))
            amount = totals.total;
        else
            continue;
        header.insert(column, euro ? amount : Amounts::euroToLire(amount, values.euroRate, values.baseDecimals));
    }
}

QWidget *SiblingForms::document(IBase *base, const DocumentKind &kind)
{
    return guarded(base, [&]() -> QWidget * {
        // For code "DDT" this gives header table "DDTTes" and rows table "DDTRig".
        const QString headerTable = kind.code + QStringLiteral("Tes");
        const QString rowsTable = kind.code + QStringLiteral("Rig");
        FormSpec spec = FormSpecBuilder::fromTable(base->database(), db::Data, headerTable, kind.caption);
        spec.lockModule = QStringLiteral("MODULO MAGAZZINO");
        spec.lockDescription = kind.lockDescription;
        spec.orderBy = QStringLiteral("DataReg");
        const QStringList headerColumns = columnsOf(*base, headerTable);
        for (FieldSpec &field : spec.fields) {
            // The program numbers the document and works out its totals.
            const QString name = field.column.toLower();
            if (name == QLatin1String("numint") || name == QLatin1String("idesercizio") || name.startsWith(QLatin1String("impon"))
                || name.startsWith(QLatin1String("imposta")) || name.startsWith(QLatin1String("tot"))
                || name.startsWith(QLatin1String("mm")))
                field.readOnly = true;
            // Assigned for every field, so only these columns appear in the list grid whatever the
            // spec said before.
            field.inGrid = name == QLatin1String("datareg") || name == QLatin1String("numero") || name.startsWith(QLatin1String("ds"))
                           || name.startsWith(QLatin1String("tot"));
        }
        RowsSpec rows;
        rows.table = rowsTable;
        // A row belongs to a header through DataReg and NumInt.
        rows.linkColumns = {QStringLiteral("DataReg"), QStringLiteral("NumInt")};
        rows.lineColumn = QStringLiteral("Riga");
        const QStringList rowColumns = columnsOf(*base, rowsTable);
        // Only the typed columns are editable in the rows grid; the computed ones are filled on
        // save.
        for (const FieldSpec &field : FormSpecBuilder::fields(base->database(), db::Data, rowsTable)) {
            if (kTypedRowColumns.contains(field.column, Qt::CaseInsensitive))
                rows.fields.append(field);
        }
        spec.rows = rows;

        auto *form = makeForm(base, spec);
        form->setObjectName(QStringLiteral("FRM") + kind.code);
        // A new document starts dated today in display form, in the current fiscal year.
        form->setNewHook([base](RecordEditor::Typed &values) {
            values.insert(QStringLiteral("DataReg"), Dates::toDisplay(Clock::today()));
            values.insert(QStringLiteral("idEsercizio"), base->values().fiscalYearCode);
        });
        // Captures by value, so the hook keeps its tables and kind after the builder's locals are
        // gone.
        form->setSaveHook([base, kind, headerTable, headerColumns, rowColumns](RecordEditor::State state,
                                                                               QVariantMap &header,
                                                                               QList<QVariantMap> &rows) {
            if (state == RecordEditor::State::New) {
                const QString year = base->values().fiscalYearCode;
                // New documents take the next number for the kind's code, type and year; the
                // number becomes NumInt.
                const qint32 number = base->nextNumber(
                    {QStringLiteral("*"), kind.code, year, kind.typeNumber, QString(), headerTable, true});
                header.insert(QStringLiteral("NumInt"), number);
                // A number the user typed is kept; an empty one takes the internal number.
                header.insert(QStringLiteral("Numero"), header.value(QStringLiteral("Numero")).isNull()
                                                            ? QVariant(number)
                                                            : header.value(QStringLiteral("Numero")));
                header.insert(QStringLiteral("idEsercizio"), year);
            }
            // The header's discount applies to every row, and amounts are recomputed on every
            // save, new or edited.
            const double discount = number(header.value(QStringLiteral("PercSconto")));
            for (QVariantMap &row : rows)
                DocumentAmounts::computeRow(*base, rowColumns, row, discount);
            DocumentAmounts::writeHeaderTotals(*base, headerColumns, header, rows);
        });
        return form;
    });
}

QWidget *SiblingForms::movements(IBase *base)
{
    return guarded(base, [&]() -> QWidget * {
        // Rows link by DataReg, idCausaleDoc and NumInt, and lookups use the CauMag causals.
        FormSpec spec = FormSpecBuilder::fromTable(base->database(), db::Data, QStringLiteral("MovMagaTes"),
                                                   QStringLiteral("Movimenti di Magazzino"));
        spec.lockModule = QStringLiteral("MODULO MAGAZZINO");
        spec.orderBy = QStringLiteral("DataReg");
        for (FieldSpec &field : spec.fields) {
            const QString name = field.column.toLower();
            // Assigned for every field: only numint, idesercizio and totmov* columns end up
            // read-only.
            field.readOnly = name == QLatin1String("numint") || name == QLatin1String("idesercizio")
                             || name.startsWith(QLatin1String("totmov"));
        }
        RowsSpec rows;
        rows.table = QStringLiteral("MovMagaRig");
        rows.linkColumns = {QStringLiteral("DataReg"), QStringLiteral("idCausaleDoc"), QStringLiteral("NumInt")};
        rows.lineColumn = QStringLiteral("Riga");
        const QStringList rowColumns = columnsOf(*base, rows.table);
        for (const FieldSpec &field : FormSpecBuilder::fields(base->database(), db::Data, rows.table)) {
            if (kTypedRowColumns.contains(field.column, Qt::CaseInsensitive))
                rows.fields.append(field);
        }
        spec.rows = rows;
        auto *form = makeForm(base, spec, QStringLiteral("CauMag"));
        form->setObjectName(QStringLiteral("FRMMovMaga"));
        form->setNewHook([base](RecordEditor::Typed &values) {
            values.insert(QStringLiteral("DataReg"), Dates::toDisplay(Clock::today()));
            values.insert(QStringLiteral("idEsercizio"), base->values().fiscalYearCode);
        });
        // form is captured to read the record as stored, which the edit path needs for the old
        // key.
        form->setSaveHook([base, rowColumns, form](RecordEditor::State state, QVariantMap &header,
                                                   QList<QVariantMap> &rows) {
            const QString year = base->values().fiscalYearCode;
            if (state == RecordEditor::State::New) {
                // Movements are numbered per causal with numbering type 1, and Numero always
                // equals NumInt.
                const qint32 number = base->nextNumber({QStringLiteral("M"), header.value(QStringLiteral("idCausaleDoc")).toString(),
                                                        year, 1, QStringLiteral("CauMag"), QStringLiteral("MovMagaTes"), true});
                header.insert(QStringLiteral("NumInt"), number);
                header.insert(QStringLiteral("Numero"), number);
                header.insert(QStringLiteral("idEsercizio"), year);
            } else {
                // The stored rows give their stock back before the new ones book theirs.
                const QSqlRecord stored = form->editor().currentRecord();
                QVariantMap key{{QStringLiteral("DataReg"), stored.value(QStringLiteral("DataReg"))},
                                {QStringLiteral("idCausaleDoc"), stored.value(QStringLiteral("idCausaleDoc"))},
                                {QStringLiteral("NumInt"), stored.value(QStringLiteral("NumInt"))}};
                // The reversal uses the stored causal's sign; with no sign the stored rows are not
                // given back.
                const QChar sign = causalSign(*base, key.value(QStringLiteral("idCausaleDoc")));
                if (!sign.isNull())
                    base->updateStock(storedMovementLines(*base, key), opposite(sign), year);
            }
            // The movement's figures as every writer of a movement makes
            // them (StockMovement): each row quantity x price, the header
            // the sum of the rows to the cent, each lire figure its euro
            // twin converted.
            double euro = 0.0;
            QList<StockLine> lines;
            for (QVariantMap &row : rows) {
                // No document discount: a movement's rows are priced on their own discount only.
                DocumentAmounts::computeRow(*base, rowColumns, row);
                euro += number(row.value(QStringLiteral("TotRigaEuro")));
                lines.append({row.value(QStringLiteral("idArticolo")).toLongLong(), row.value(QStringLiteral("TipoRiga")).toString(),
                              row.value(QStringLiteral("Deposito")).toString(), number(row.value(QStringLiteral("Quantita")))});
            }
            // The sum is rounded to cents first, so the lire total is converted from the rounded
            // euro.
            euro = Amounts::round(euro, 2);
            const auto &values = base->values();
            header.insert(QStringLiteral("TotMovLire"), Amounts::euroToLire(euro, values.euroRate, values.baseDecimals));
            header.insert(QStringLiteral("TotMovEuro"), euro);
            // A causal present in the saved header wins; otherwise the stored record's causal is
            // used.
            const QVariant causal = header.contains(QStringLiteral("idCausaleDoc"))
                                        ? header.value(QStringLiteral("idCausaleDoc"))
                                        : form->editor().currentRecord().value(QStringLiteral("idCausaleDoc"));
            const QChar sign = causalSign(*base, causal);
            // New rows are booked only when the causal has a single-character sign.
            if (!sign.isNull())
                base->updateStock(lines, sign, year);
        });
        return form;
    });
}

QWidget *SiblingForms::table(IBase *base, const QString &table, const QString &caption, bool readOnly,
                             bool currentYearOnly)
{
    return guarded(base, [&]() -> QWidget * {
        FormSpec spec = FormSpecBuilder::fromTable(base->database(), db::Data, table, caption);
        spec.lockModule = QStringLiteral("MODULO MAGAZZINO");
        // A read-only table allows no new or deleted records, and every field is read-only too.
        spec.allowNew = !readOnly;
        spec.allowDelete = !readOnly;
        if (readOnly) {
            for (FieldSpec &field : spec.fields)
                field.readOnly = true;
        }
        // The year is read once when the form is built; the filter and the new-record hook both
        // keep that value.
        const QString year = base->values().fiscalYearCode;
        if (currentYearOnly)
            spec.condition = {{QStringLiteral("idEsercizio"), year}};
        auto *form = makeForm(base, spec);
        form->setObjectName(QStringLiteral("FRM") + table);
        if (currentYearOnly)
            form->setNewHook([year](RecordEditor::Typed &values) { values.insert(QStringLiteral("idEsercizio"), year); });
        return form;
    });
}

QWidget *SiblingForms::openingStock(IBase *base)
{
    // Editable, limited to the current year; the rename applies only when guarded returned a form.
    QWidget *form = table(base, QStringLiteral("Giacenze"), QStringLiteral("Apertura Giacenze"), false, true);
    if (form)
        form->setObjectName(QStringLiteral("FRMAperGiac"));
    return form;
}

QWidget *SiblingForms::dueDates(IBase *base)
{
    // The FATVE header table shown read-only, with no year filter.
    return table(base, DocumentKinds::of("FATVE").headerTable(), QStringLiteral("Scadenzario"), true);
}

} // namespace amb::siblings
