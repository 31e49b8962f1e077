#pragma once

// Shared by the statistics tests: a workstation on a copy of the demo
// folder whose document tables hold a small set of documents of our own, and
// short forms to read the work table.
#include "Amounts.h"
#include "BaseFixture.h"
#include "ChartTable.h"
#include "Database.h"
#include "FormInput.h"
#include "ScriptedDialogs.h"
#include "TestOutput.h"
#include "StatisticPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>

namespace statstest {

using amb::DocumentKind;
using amb::DocumentKinds;
using amb::stats::DocumentSource;

// A workstation on the demo folder, with its connection.
struct Workstation : DemoBaseWorkstation
{
    QSqlDatabase database() { return base->database(); }
};

// Empties the five document tables the statistics read.
inline void clearDocuments(const QSqlDatabase &database)
{
    for (const DocumentKind *kind : DocumentKinds::inStatistics())
        amb::Sql::exec(database, QStringLiteral("DELETE FROM data.%1").arg(DocumentSource::of(*kind).table));
}

// A stored document with its euro totals (VAT, taxable, total; a missing
// value is stored as Null) and lire totals 1000 times as large.
inline void addDocument(const QSqlDatabase &database, const DocumentKind &kind, const QString &dataReg, qint64 partyId,
                        const QVariant &tax, const QVariant &taxable, const QVariant &total)
{
    const DocumentSource &source = DocumentSource::of(kind);
    const int numInt =
        amb::Sql::value(database, QStringLiteral("SELECT coalesce(max(NumInt), 0) + 1 FROM data.%1").arg(source.table))
            .toInt();
    const auto lire = [](const QVariant &euro) { return euro.isNull() ? QVariant() : QVariant(euro.toDouble() * 1000); };
    const QStringList &c = source.amountColumns;
    amb::Sql::exec(database,
                   QStringLiteral("INSERT INTO data.%1 (DataReg, NumInt, Numero, %2, %3, %4, %5, %6, %7, %8) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(source.table, source.partyColumn, c[0], c[1], c[2], c[3], c[4], c[5]),
                   {dataReg, numInt, QString::number(numInt), partyId, lire(tax), tax, lire(taxable), taxable,
                    lire(total), total});
}

// Customers C001..C003 (ids 1..3) and suppliers F001..F003 (ids 1..3) are
// the demo registries'; parties 99 and 77 do not exist.
inline void addFixtureDocuments(const QSqlDatabase &db)
{
    clearDocuments(db);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-01-15", 1, 22, 100, 122);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-01-31", 2, 11, 50, 61);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-02-01", 1, 2.2, 10, 12.2);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-03-01", 1, 4.4, 20, 24.4);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-03-10", 3, QVariant(), 10, 10);
    addDocument(db, DocumentKinds::of("FATVE"), "2002-03-31", 99, 1, 5, 6);
    addDocument(db, DocumentKinds::of("FATVE"), "2003-01-10", 1, 1, 1, 2);
    addDocument(db, DocumentKinds::of("FATNC"), "2002-01-20", 1, 2, 10, 12);
    addDocument(db, DocumentKinds::of("FATNC"), "2002-04-05", 2, 1, 5, 6);
    addDocument(db, DocumentKinds::of("FATSE"), "2002-02-14", 1, 3, 15, 18);
    addDocument(db, DocumentKinds::of("FATAC"), "2002-01-05", 1, 5, 25, 30);
    addDocument(db, DocumentKinds::of("FATAC"), "2002-02-05", 2, 1, 5, 6);
    addDocument(db, DocumentKinds::of("FATAC"), "2002-02-06", 77, 2, 2, 4);
    addDocument(db, DocumentKinds::of("FATND"), "2002-02-20", 1, 1, 1, 2);
    addDocument(db, DocumentKinds::of("FATND"), "2002-05-01", 3, 1, 2, 3);
}

// The work table as "key anno mese: VAT taxable total" in euro, lire checked
// to be 1000 times the euro amounts (else the line says so).
inline QStringList chartLines(const QSqlDatabase &database)
{
    QStringList lines;
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    for (const amb::stats::ChartRow &row : amb::stats::ChartTable::read(database)) {
        QString line = QStringLiteral("%1 %2 %3: %4 %5 %6")
                           .arg(row.idAnag)
                           .arg(row.anno)
                           .arg(row.mese)
                           .arg(number(row.impostaEuro), number(row.imponibileEuro), number(row.totaleEuro));
        if (qAbs(row.imposta - row.impostaEuro * 1000) > 0.001 || qAbs(row.imponibile - row.imponibileEuro * 1000) > 0.001 ||
            qAbs(row.totale - row.totaleEuro * 1000) > 0.001)
            line += QStringLiteral(" (lire %1 %2 %3)").arg(row.imposta).arg(row.imponibile).arg(row.totale);
        lines << line;
    }
    return lines;
}

// Whether a shown amount is the sum of `cents` hundredths as a person
// writes it: at most two decimals, no binary remainder ("833648,29", not
// "833648,289999998"), thousands grouped or not.
inline bool showsCents(const QString &shown, qint64 cents)
{
    static const QRegularExpression form(QStringLiteral("^-?[0-9.]+(,[0-9]{1,2})?$"));
    const std::optional<double> value = amb::Amounts::parse(shown);
    return form.match(shown).hasMatch() && value && qRound64(*value * 100) == cents;
}

// 3,000 sales invoices of customer C001 and agent AG01 in 2002 whose euro
// amounts, added in binary, leave a remainder in the fifteenth digit.
// Returns the exact sums in cents: VAT, taxable amount, total.
inline QList<qint64> addInvoicesWithBinaryRemainders(const QSqlDatabase &database)
{
    clearDocuments(database);
    amb::Sql::exec(database,
                   QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO data.FATVETes (DataReg, NumInt, idCliente, idAgente, ImpostaFATVELire, "
                                  "ImpostaFATVElEURO, ImponFATVELire, ImponFATVElEURO, TotFATVELire, TotFATVElEURO) "
                                  "SELECT printf('2002-%02d-%02d', i % 12 + 1, i % 28 + 1), i, 1, 1, 538073, "
                                  "277.89 + (i % 7) * 0.03, 19123703, 9876.54 + (i % 7) * 0.01, 15059937, "
                                  "7777.77 + (i % 7) * 0.02 FROM n"));
    const QSqlRecord sums = amb::Sql::records(database, QStringLiteral("SELECT sum(round(ImpostaFATVElEURO * 100)), "
                                                                       "sum(round(ImponFATVElEURO * 100)), "
                                                                       "sum(round(TotFATVElEURO * 100)) FROM data.FATVETes"))
                                .first();
    return {sums.value(0).toLongLong(), sums.value(1).toLongLong(), sums.value(2).toLongLong()};
}

// A row a previous run left in the work table.
inline amb::stats::ChartRow previousRow()
{
    return {QStringLiteral("OLD"), 1999, 0, 1000, 1, 1000, 1, 1000, 1};
}

// A text box of a window by name, its text, and a text typed into it.
using formtest::box;
using formtest::text;
using formtest::type;

} // namespace statstest
