/*
 * Completes a composed credit note so that it credits what its source charged. For an invoice,
 * creditInvoice reads the header's four expense slots, rebuilds the invoice's VAT summary with
 * rowsAndExpensesTotals, and appends the expense rows that expenseRows derives from it. settleVat
 * then moves thousandths of VAT within each code's stored rows until they match that summary. For
 * a return note, priceReturnedRows copies the customer's header fields and reprices every row. All
 * writes use m_database and the note's key m_key; insert and update both rely on pricedValues
 * keeping the column order of kPricedColumns.
 */
#include "CreditNoteRows.h"

#include "Amounts.h"
#include "CounterpartyFields.h"
#include "Database.h"
#include "DocumentTotals.h"
#include "IBase.h"
#include "ItemPrices.h"
#include "VatSpread.h"
#include "WizardKinds.h"

#include <QHash>
#include <algorithm>

namespace amb::wizard {

namespace {

// Every statement binds the document key's two values in this order, after any other values it
// binds.
const QString kKey = QStringLiteral("DataReg = ? AND NumInt = ?");

// The columns a priced row writes, in the order of pricedValues.
const QStringList kPricedColumns = {QStringLiteral("PUnitLit"),   QStringLiteral("PUnitEuro"),
                                    QStringLiteral("CdIva"),      QStringLiteral("ValoreLit"),
                                    QStringLiteral("ValoreEuro"), QStringLiteral("ImpostaLit"),
                                    QStringLiteral("ImpostaEuro"), QStringLiteral("TotRigaLit"),
                                    QStringLiteral("TotRigaEuro")};

// The invoice header holds expense slots 1 to 4 as columns suffixed with the slot number.
constexpr int kExpenses = 4;

// Two decimals for euro totals; three for VAT, because settleVat adjusts VAT in thousandths.
double round2(double value)
{
    return Amounts::round(value, 2);
}

double round3(double value)
{
    return Amounts::round(value, 3);
}

} // namespace

// The base and the note kind are held by reference, so both must outlive this object.
CreditNoteRows::CreditNoteRows(QSqlDatabase database, IBase &base, const TargetKind &note, const DocumentKey &key)
    : m_database(std::move(database))
    , m_base(base)
    , m_note(note)
    , m_key(key)
{
}

// Reads the base's euro rate and decimals at each call, so a change to them applies to later rows.
double CreditNoteRows::lire(double euro) const
{
    return Amounts::euroToLire(euro, m_base.values().euroRate, m_base.values().baseDecimals);
}

// The order must match kPricedColumns: insert appends these values after its own seven, and update
// binds them to the SET list in that order. vatCode stays a null QVariant when the row has no
// code.
QVariantList CreditNoteRows::pricedValues(const NoteRow &row) const
{
    const RowAmounts &a = row.amounts;
    return {lire(row.price), row.price, row.vatCode, lire(a.taxable), a.taxable, lire(a.vat), a.vat,
            lire(a.total),   a.total};
}

// A new row is stored as type "N" with item id 0, so it is a text row that moves no stock.
void CreditNoteRows::insert(const NoteRow &row, int riga) const
{
    const QStringList columns = QStringList{QStringLiteral("DataReg"), QStringLiteral("NumInt"), QStringLiteral("Riga"),
                                            QStringLiteral("TipoRiga"), QStringLiteral("idArticolo"),
                                            QStringLiteral("Descrizione"), QStringLiteral("Quantita")}
                                + kPricedColumns;
    Sql::exec(m_database,
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Sql::table(db::Data, m_note.rowsTable), columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
              QVariantList{m_key.dataReg, m_key.numInt, riga, QStringLiteral("N"), 0, row.description, row.quantity}
                  + pricedValues(row));
}

// Rewrites only the priced columns, so the stored description, quantity and type are kept. The
// priced values come first and the key and Riga last, matching the SET list followed by the WHERE
// clause.
void CreditNoteRows::update(const NoteRow &row, int riga) const
{
    QStringList assignments;
    for (const QString &column : kPricedColumns)
        assignments << column + QStringLiteral(" = ?");
    Sql::exec(m_database,
              QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND Riga = ?")
                  .arg(Sql::table(db::Data, m_note.rowsTable), assignments.join(QStringLiteral(", ")), kKey),
              pricedValues(row) + QVariantList{m_key.dataReg, m_key.numInt, riga});
}

CreditNoteRows::NoteRow CreditNoteRows::priced(const QString &description, double quantity, double price,
                                               const QString &vatCode, std::optional<double> rate)
{
    NoteRow row;
    row.description = description;
    row.quantity = quantity;
    row.price = price;
    // With an empty code, the row keeps a null code and no rate, whatever `rate` was passed, so
    // its amounts carry no VAT.
    if (!vatCode.isEmpty()) {
        row.vatCode = vatCode;
        row.rate = rate;
    }
    row.amounts = computeRowAmounts({quantity, price, 0.0, 0.0, row.rate});
    return row;
}

QStringList CreditNoteRows::creditInvoice(const SourceKind &invoice, const DocumentKey &source, int rows)
{
    const QVariantList sourceKey{source.dataReg, source.numInt};
    const QSqlRecord header =
        Sql::records(m_database,
                     QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Sql::table(db::Data, invoice.headerTable), kKey),
                     sourceKey)
            .value(0);
    // A missing invoice header gives an empty record from value(0), and nothing is written.
    if (header.isEmpty())
        return {};

    QList<Expense> expenses;
    for (int n = 1; n <= kExpenses; ++n) {
        const QString i = QString::number(n);
        const QVariant stored = header.value(QStringLiteral("EURSpesa") + i);
        Expense expense;
        expense.description = header.value(QStringLiteral("DSSpesa") + i).toString();
        // A null stored amount gives empty text rather than "0", so the expense is read as having
        // no amount.
        expense.euroText = stored.isNull() ? QString() : Amounts::plainText(stored.toDouble());
        expense.vatCode = header.value(QStringLiteral("IVASpesa") + i).toString();
        expense.weighted = header.value(QStringLiteral("CalcPond") + i).toInt() != 0;
        expenses << expense;
    }
    // The invoice's summary, as its totals rule makes it of its rows and expenses.
    const RowSums invoiceRows =
        DocumentRows(m_database, Sql::table(db::Data, invoice.rowsTable), kKey, sourceKey).sums();
    // The callback captures a copy of the database handle and looks up each code's percent as the
    // totals need it.
    const QSqlDatabase database = m_database;
    const DocumentTotals charged = rowsAndExpensesTotals(
        invoiceRows.groups, invoiceRows.valuesSum, invoiceRows.untaxedTaxable, invoiceRows.untaxedVat, expenses,
        [database](const QString &code) { return vatPercentOf(database, code); });

    const QList<NoteRow> added = expenseRows(expenses, charged.slots);
    // The new rows follow the existing ones: with rows = 5 and three expense rows, they get Riga
    // 6, 7 and 8.
    for (qsizetype i = 0; i < added.size(); ++i)
        insert(added[i], rows + int(i) + 1);
    // This runs after the inserts so that settleVat's query also sees the expense rows.
    return settleVat(charged.slots);
}

QList<CreditNoteRows::NoteRow> CreditNoteRows::expenseRows(const QList<Expense> &expenses,
                                                           const QList<VatSlot> &slots)
{
    // An expense without an amount counts as zero, and zero-amount expenses produce no rows.
    const auto amountOf = [](const Expense &expense) { return expense.euro().value_or(0.0); };
    // The weighted expenses' shares of each code, and their sum.
    QList<qsizetype> sharing;
    for (qsizetype g = 0; g < slots.size(); ++g) {
        if (slots[g].weightedShare != 0.0)
            sharing << g;
    }
    QList<qsizetype> weighted;
    double weightedSum = 0.0;
    for (qsizetype e = 0; e < expenses.size(); ++e) {
        if (expenses[e].spreadOverGroups() && amountOf(expenses[e]) != 0.0) {
            weighted << e;
            weightedSum += amountOf(expenses[e]);
        }
    }
    // If no summary line received a weighted share, weighted expenses give no split rows, although
    // a summary-joining expense still gives its own row.
    if (sharing.isEmpty())
        weighted.clear(); // the invoice charged none of them
    // What the weighted expenses before the last took of each code's share.
    QList<double> given(slots.size(), 0.0);

    QList<NoteRow> rows;
    for (qsizetype e = 0; e < expenses.size(); ++e) {
        const Expense &expense = expenses[e];
        const double amount = amountOf(expense);
        if (amount == 0.0)
            continue;
        if (expense.joinsSummary()) {
            // The code must match exactly, including case; with no matching summary line the row
            // has a code but no rate.
            const auto slot = std::find_if(slots.cbegin(), slots.cend(),
                                           [&expense](const VatSlot &s) { return s.code == expense.vatCode; });
            rows << priced(expense.description, 1.0, amount, expense.vatCode,
                           slot != slots.cend() ? slot->percent : std::nullopt);
        }
        if (!weighted.contains(e))
            continue;
        // Rounding drift is absorbed twice. The last weighted expense takes whatever each code's
        // share still lacks. Each earlier expense puts its remainder on the last sharing code.
        // Example: expenses of 30 and 70 with shares of 40 and 60: the first gets 12 and then 18,
        // the second gets 28 and then 42, so the codes receive 40 and 60.
        const bool lastExpense = e == weighted.last();
        double taken = 0.0;
        for (qsizetype g : std::as_const(sharing)) {
            const VatSlot &slot = slots[g];
            // The figures a person reads, without the binary remainder of a subtraction.
            double part = 0.0;
            // The last expense's branch is checked first, so it also applies on the last sharing
            // code.
            if (lastExpense)
                part = Amounts::round(slot.weightedShare - given[g], 6);
            else if (g == sharing.last())
                part = Amounts::round(amount - taken, 6);
            else
                part = round2(slot.weightedShare * amount / weightedSum);
            given[g] += part;
            taken += part;
            // A zero part adds no row, but it is still counted in given and taken.
            if (part != 0.0)
                rows << priced(expense.description, 1.0, part, slot.code, slot.percent);
        }
    }
    return rows;
}

QStringList CreditNoteRows::settleVat(const QList<VatSlot> &slots) const
{
    // The VAT the invoice charged each code that bears it, in the summary's
    // order; a code in any letter case, as its column compares them.
    QStringList codes;
    QHash<QString, QString> shown;
    QHash<QString, double> charged;
    for (const VatSlot &slot : slots) {
        // Only lines that bear VAT are settled; codes are case-folded, so "a" and "A" are summed
        // as one code and shown as the summary first spelled it.
        if (!slot.bearsVat())
            continue;
        const QString code = slot.code.toCaseFolded();
        if (!charged.contains(code)) {
            codes << code;
            shown.insert(code, slot.code);
        }
        charged[code] += slot.vat;
    }
    struct StoredRow
    {
        int riga = 0;
        SpreadRow amounts;
    };
    QHash<QString, QList<StoredRow>> byCode;
    for (const QSqlRecord &row :
         Sql::records(m_database,
                      QStringLiteral("SELECT Riga, CdIva, ValoreEuro, ImpostaEuro FROM %1 WHERE %2 ORDER BY Riga")
                          .arg(Sql::table(db::Data, m_note.rowsTable), kKey),
                      {m_key.dataReg, m_key.numInt})) {
        // Rows whose code the summary does not charge are ignored; a null stored amount counts as
        // zero.
        const QString code = row.value(1).toString().toCaseFolded();
        if (charged.contains(code))
            byCode[code].append(StoredRow{row.value(0).toInt(),
                                          {storedNumber(row.value(2)).value_or(0.0),
                                           storedNumber(row.value(3)).value_or(0.0)}});
    }

    QStringList unsettled;
    std::optional<PreparedStatement> update;
    for (const QString &code : std::as_const(codes)) {
        const QList<StoredRow> rows = byCode.value(code);
        QList<SpreadRow> amounts;
        double vat = 0.0;
        for (const StoredRow &row : rows) {
            amounts << row.amounts;
            vat += row.amounts.vat;
        }
        // The difference is rounded to thousandths before spreading, so binary noise does not
        // become a move.
        const double difference = round3(charged.value(code) - vat);
        const std::optional<QList<int>> moves = spreadThousandths(amounts, difference);
        // When the spread cannot be made, the code's rows keep their VAT, and the returned line
        // gives both amounts grouped with two decimals.
        if (!moves) {
            unsettled << QStringLiteral("Codice IVA %1 : IVA della Fattura %2, delle Righe %3")
                             .arg(shown.value(code), Amounts::groupedText(charged.value(code), 2),
                                  Amounts::groupedText(vat, 2));
            continue;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if ((*moves)[i] == 0)
                continue;
            const double taxable = rows[i].amounts.taxable;
            // A move is a count of thousandths. Example: VAT 12.345 with a move of -2 becomes
            // 12.343, and with taxable 100 the total becomes round2(112.343) = 112.34.
            const double moved = round3(rows[i].amounts.vat + (*moves)[i] / 1000.0);
            const double total = round2(taxable + moved);
            // The statement is prepared once, at the first row that moves, and reused for all
            // codes; nothing is prepared when no row changes.
            if (!update)
                update.emplace(m_database,
                               QStringLiteral("UPDATE %1 SET ImpostaEuro = ?, ImpostaLit = ?, TotRigaEuro = ?, "
                                              "TotRigaLit = ? WHERE %2 AND Riga = ?")
                                   .arg(Sql::table(db::Data, m_note.rowsTable), kKey));
            // The lire columns are recomputed from the new euro figures rather than adjusted
            // separately.
            update->run({moved, lire(moved), total, lire(total), m_key.dataReg, m_key.numInt, rows[i].riga});
        }
    }
    return unsettled;
}

QStringList CreditNoteRows::priceReturnedRows(const SourceKind &returnNote, const DocumentKey &source)
{
    const QVariantList noteKey{m_key.dataReg, m_key.numInt};
    const QVariant customer = Sql::value(
        m_database,
        QStringLiteral("SELECT idCliente FROM %1 WHERE %2").arg(Sql::table(db::Data, returnNote.headerTable), kKey),
        {source.dataReg, source.numInt});
    bool exempt = false;
    // Without a customer on the return note, the header is left as copied and the customer counts
    // as not exempt.
    if (customer.isValid() && !customer.isNull()) {
        const QList<QSqlRecord> party =
            Sql::records(m_database, QStringLiteral("SELECT * FROM data.Clienti WHERE id = ? LIMIT 1"), {customer});
        if (!party.isEmpty()) {
            exempt = party.first().value(QStringLiteral("Esente")).toInt() != 0;
            const QVariantMap fields =
                CounterpartyFields::header(m_database, party.first(), QStringLiteral("DSCli"), true);
            QStringList assignments;
            QVariantList values;
            // Assignments and values are built in the same pass, so each placeholder gets its
            // field's value in the map's key order.
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                assignments << Sql::identifier(it.key()) + QStringLiteral(" = ?");
                values << it.value();
            }
            Sql::exec(m_database,
                      QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(Sql::table(db::Data, m_note.headerTable), assignments.join(QStringLiteral(", ")), kKey),
                      values + noteKey);
        }
    }

    // Only entries 1 and 2 are used below: the euro price and the VAT code.
    const QStringList &prices = ItemPrices::salesColumns(); // unit, euro price, VAT code
    QStringList unpriced;
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT Riga, TipoRiga, idArticolo, Descrizione, Quantita, PUnitEuro "
                                                  "FROM %1 WHERE %2 ORDER BY Riga")
                                       .arg(Sql::table(db::Data, m_note.rowsTable), kKey),
                                   noteKey);
    for (const QSqlRecord &stored : rows) {
        const QString type = stored.value(QStringLiteral("TipoRiga")).toString().trimmed();
        // Only a one-character type yields a letter, upper-cased; any other type yields a null
        // character for the item lookup.
        const QChar letter = type.size() == 1 ? type.at(0).toUpper() : QChar();
        const QString description = stored.value(QStringLiteral("Descrizione")).toString();
        const double quantity = stored.value(QStringLiteral("Quantita")).toDouble();
        std::optional<QSqlRecord> item;
        if (!stored.isNull(QStringLiteral("idArticolo")))
            item = ItemPrices::item(m_database, letter, stored.value(QStringLiteral("idArticolo")).toLongLong());
        std::optional<NoteRow> row;
        if (item && !item->isNull(prices[1])) {
            // An exempt customer's row takes no VAT code, as in the editor.
            const QString code = exempt ? QString() : item->value(prices[2]).toString();
            NoteRow fromItem = priced(description, quantity, item->value(prices[1]).toDouble(), code,
                                      code.isEmpty() ? std::nullopt : vatPercentOf(m_database, code));
            // A code with no percent in the VAT table discards the item's price, and the row falls
            // back below.
            if (code.isEmpty() || fromItem.rate)
                row = fromItem;
        }
        const int riga = stored.value(QStringLiteral("Riga")).toInt();
        // The fallback keeps the return note's euro price with no VAT code. The row is reported
        // unless it is an "N" row whose total is zero.
        if (!row) {
            row = priced(description, quantity, stored.value(QStringLiteral("PUnitEuro")).toDouble(), QString(),
                         std::nullopt);
            if (letter != QLatin1Char('N') || row->amounts.total != 0.0)
                unpriced << QStringLiteral("Riga %1 : %2").arg(riga).arg(description);
        }
        // Every row is rewritten, priced from the item or by the fallback.
        update(*row, riga);
    }
    return unpriced;
}

} // namespace amb::wizard
