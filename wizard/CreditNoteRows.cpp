#include "CreditNoteRows.h"

#include "Amounts.h"
#include "CounterpartyFields.h"
#include "Database.h"
#include "DocumentTotals.h"
#include "IBase.h"
#include "ItemPrices.h"
#include "WizardKinds.h"

#include <algorithm>
#include <cmath>

namespace amb::wizard {

namespace {

const QString kKey = QStringLiteral("DataReg = ? AND NumInt = ?");

// The columns a priced row writes, in the order of pricedValues.
const QStringList kPricedColumns = {QStringLiteral("PUnitLit"),   QStringLiteral("PUnitEuro"),
                                    QStringLiteral("CdIva"),      QStringLiteral("ValoreLit"),
                                    QStringLiteral("ValoreEuro"), QStringLiteral("ImpostaLit"),
                                    QStringLiteral("ImpostaEuro"), QStringLiteral("TotRigaLit"),
                                    QStringLiteral("TotRigaEuro")};

constexpr int kExpenses = 4;

// The most a row's VAT takes of the rounding difference: a cent.
constexpr double kCent = 0.01;

double round2(double value)
{
    return Amounts::round(value, 2);
}

double round3(double value)
{
    return Amounts::round(value, 3);
}

} // namespace

CreditNoteRows::CreditNoteRows(QSqlDatabase database, IBase &base, const TargetKind &note, const DocumentKey &key)
    : m_database(std::move(database))
    , m_base(base)
    , m_note(note)
    , m_key(key)
{
}

double CreditNoteRows::lire(double euro) const
{
    return Amounts::euroToLire(euro, m_base.values().euroRate, m_base.values().baseDecimals);
}

QVariantList CreditNoteRows::pricedValues(const NoteRow &row) const
{
    const RowAmounts &a = row.amounts;
    return {lire(row.price), row.price, row.vatCode, lire(a.taxable), a.taxable, lire(a.vat), a.vat,
            lire(a.total),   a.total};
}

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
                                               const QString &vatCode) const
{
    NoteRow row;
    row.description = description;
    row.quantity = quantity;
    row.price = price;
    if (!vatCode.isEmpty()) {
        row.vatCode = vatCode;
        row.rate = vatPercentOf(m_database, vatCode);
    }
    row.amounts = computeRowAmounts({quantity, price, 0.0, 0.0, row.rate});
    return row;
}

void CreditNoteRows::appendInvoiceExpenses(const SourceKind &invoice, const DocumentKey &source, int rows)
{
    const QVariantList sourceKey{source.dataReg, source.numInt};
    const QSqlRecord header =
        Sql::records(m_database,
                     QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Sql::table(db::Data, invoice.headerTable), kKey),
                     sourceKey)
            .value(0);
    if (header.isEmpty())
        return;

    // The expense rows, in the order of the expenses; the invoice's rows by
    // VAT code only when an expense is spread over them.
    std::optional<RowSums> invoiceRows;
    QList<NoteRow> added;
    for (int n = 1; n <= kExpenses; ++n) {
        const QString i = QString::number(n);
        const QVariant stored = header.value(QStringLiteral("EURSpesa") + i);
        Expense expense;
        expense.description = header.value(QStringLiteral("DSSpesa") + i).toString();
        expense.euroText = stored.isNull() ? QString() : Amounts::plainText(stored.toDouble());
        expense.vatCode = header.value(QStringLiteral("IVASpesa") + i).toString();
        expense.weighted = header.value(QStringLiteral("CalcPond") + i).toInt() != 0;
        const double amount = expense.euro().value_or(0.0);
        if (amount == 0.0)
            continue;
        if (expense.joinsSummary())
            added << priced(expense.description, 1.0, amount, expense.vatCode);
        if (!expense.spreadOverGroups())
            continue;
        if (!invoiceRows)
            invoiceRows = DocumentRows(m_database, Sql::table(db::Data, invoice.rowsTable), kKey, sourceKey).sums();
        const QList<VatGroup> &groups = invoiceRows->groups;
        if (groups.isEmpty() || invoiceRows->valuesSum <= 0.0)
            continue; // spread over nothing, the invoice charged none of it
        double given = 0.0;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const bool last = g + 1 == groups.size();
            // The last share as the figure a person reads (what the others
            // leave, without the binary remainder of the subtraction).
            const double share = last ? Amounts::round(amount - given, 6)
                                      : round2(groups[g].taxable * amount / invoiceRows->valuesSum);
            given += share;
            if (share != 0.0)
                added << priced(expense.description, 1.0, share, groups[g].code);
        }
    }
    if (added.isEmpty())
        return;

    const QVariant bookedVat = header.value(QStringLiteral("Imposta%1lEURO").arg(invoice.stem));
    if (!bookedVat.isNull()) {
        double vat = Sql::value(m_database,
                                QStringLiteral("SELECT coalesce(sum(ImpostaEuro), 0) FROM %1 WHERE %2")
                                    .arg(Sql::table(db::Data, m_note.rowsTable), kKey),
                                {m_key.dataReg, m_key.numInt})
                         .toDouble();
        for (const NoteRow &row : std::as_const(added))
            vat += row.amounts.vat;
        settleVat(added, round3(bookedVat.toDouble() - vat));
    }
    for (qsizetype i = 0; i < added.size(); ++i)
        insert(added[i], rows + int(i) + 1);
}

void CreditNoteRows::settleVat(QList<NoteRow> &rows, double difference)
{
    // The rows that bear VAT, the largest amount first.
    QList<qsizetype> bearing;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].rate.value_or(0.0) != 0.0)
            bearing << i;
    }
    std::stable_sort(bearing.begin(), bearing.end(), [&rows](qsizetype a, qsizetype b) {
        return std::fabs(rows[a].amounts.taxable) > std::fabs(rows[b].amounts.taxable);
    });
    QList<std::pair<qsizetype, double>> settled;
    double left = difference;
    for (qsizetype i : std::as_const(bearing)) {
        if (left == 0.0)
            break;
        const double vat = rows[i].amounts.vat;
        const double step = std::clamp(left, -kCent, kCent);
        const double moved = round3(vat + step);
        if ((vat > 0.0 && moved < 0.0) || (vat < 0.0 && moved > 0.0))
            continue;
        settled.append({i, moved});
        left = round3(left - step);
    }
    // More than a cent a row is no rounding difference: the rows keep their own VAT.
    if (left != 0.0)
        return;
    for (const auto &[i, vat] : std::as_const(settled)) {
        rows[i].amounts.vat = vat;
        rows[i].amounts.total = round2(rows[i].amounts.taxable + vat);
    }
}

QStringList CreditNoteRows::priceReturnedRows(const SourceKind &returnNote, const DocumentKey &source)
{
    const QVariantList noteKey{m_key.dataReg, m_key.numInt};
    const QVariant customer = Sql::value(
        m_database,
        QStringLiteral("SELECT idCliente FROM %1 WHERE %2").arg(Sql::table(db::Data, returnNote.headerTable), kKey),
        {source.dataReg, source.numInt});
    bool exempt = false;
    if (customer.isValid() && !customer.isNull()) {
        const QList<QSqlRecord> party =
            Sql::records(m_database, QStringLiteral("SELECT * FROM data.Clienti WHERE id = ? LIMIT 1"), {customer});
        if (!party.isEmpty()) {
            exempt = party.first().value(QStringLiteral("Esente")).toInt() != 0;
            const QVariantMap fields =
                CounterpartyFields::header(m_database, party.first(), QStringLiteral("DSCli"), true);
            QStringList assignments;
            QVariantList values;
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

    const QStringList &prices = ItemPrices::salesColumns(); // unit, euro price, VAT code
    QStringList unpriced;
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT Riga, TipoRiga, idArticolo, Descrizione, Quantita, PUnitEuro "
                                                  "FROM %1 WHERE %2 ORDER BY Riga")
                                       .arg(Sql::table(db::Data, m_note.rowsTable), kKey),
                                   noteKey);
    for (const QSqlRecord &stored : rows) {
        const QString type = stored.value(QStringLiteral("TipoRiga")).toString().trimmed();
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
            NoteRow fromItem = priced(description, quantity, item->value(prices[1]).toDouble(), code);
            if (code.isEmpty() || fromItem.rate)
                row = fromItem;
        }
        const int riga = stored.value(QStringLiteral("Riga")).toInt();
        if (!row) {
            row = priced(description, quantity, stored.value(QStringLiteral("PUnitEuro")).toDouble(), QString());
            if (letter != QLatin1Char('N') || row->amounts.total != 0.0)
                unpriced << QStringLiteral("Riga %1 : %2").arg(riga).arg(description);
        }
        update(*row, riga);
    }
    return unpriced;
}

} // namespace amb::wizard
