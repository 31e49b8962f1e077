#pragma once

#include "DocumentTotals.h"

#include <QSqlRecord>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace amb::invoicing {

// The sums of a document's rows as DocumentRows reads them from its rows
// table, kept in memory and added to row by row: every row's taxable, VAT
// and total, those of the rows without a VAT code, and each VAT code's
// group (codes alike but for letter case together, in code order) with the
// rate its rows were booked at. A row added to a long document adds its own
// amounts; the rows before are not read again. The document's sums add the
// groups' sums in the order the table's reading adds them (the rows without
// a code, NULL then empty, before the codes), so that they are the same
// numbers to the last bit.
class RunningRowSums
{
public:
    // A VAT code as Iva holds it: its description and percentage; none for
    // a code Iva lacks.
    struct VatCode
    {
        QString description;
        std::optional<double> percent;
    };
    using VatCodeLookup = std::function<std::optional<VatCode>(const QString &code)>;

    explicit RunningRowSums(VatCodeLookup lookup);

    // Adds a row as the rows table holds it (CdIva, ValoreEuro, ImpostaEuro,
    // TotRigaEuro), in the order the table keeps its rows. Throws DbError.
    void add(const QSqlRecord &row);

    // The sums, with each group's description and rate as Iva gives them
    // now; none when a code's rate is no longer the one its rows were
    // checked against (the rows are then to be added again). Throws DbError.
    std::optional<RowSums> sums() const;

private:
    struct Amounts
    {
        double taxable = 0.0;
        double vat = 0.0;
        double total = 0.0;
        void add(double rowTaxable, double rowVat, double rowTotal);
    };
    struct Group : Amounts
    {
        QString code; // as the last row added wrote it
        // The rate the rows were checked against, and whether a row's VAT is
        // not that rate's.
        std::optional<double> checkedPercent;
        bool offRate = false;
    };

    VatCodeLookup m_lookup;
    Amounts m_withoutCode; // CdIva NULL
    Amounts m_emptyCode;   // CdIva ''
    std::map<QString, Group> m_groups; // by the code case-folded
};

} // namespace amb::invoicing
