#pragma once

#include "ArchiveReader.h"
#include "InvoiceMath.h"
#include "KindProfile.h"

#include <QString>
#include <optional>

namespace amb::invoicing {

// The header's boxes as texts (a date box as its masked text), each read by
// the part of the kind that owns it. A box the kind lacks stays empty.
struct HeaderFields
{
    QString dataReg;      // TDataReg
    QString number;       // TNumReg
    QString numInt;       // tNumInt
    QString causal;       // tCausale
    QString causalDescription;
    QString party;        // the counterparty's code box
    QString partyDescription;
    QString priceList;    // tListino
    QString priceListDescription;
    QString deliveryDate; // tDtCons
    QString discount;     // tSconto
    QString movementDate; // tDtMag
    QString movementCausal;
    QString movementCausalDescription;
    // On the header, or on the transport page of a kind that has one:
    QString agent;        // tAgente
    QString agentDescription;
    QString paymentType;  // tCodPag
    QString paymentTypeDescription;
    QString paymentMode;  // tCodModPag
    QString paymentModeDescription;
};

struct HeaderContext
{
    // The editor's state, numbered as the controller numbers its own.
    enum State { Browse = 0, Edit = 1, New = 2 };
    int state = Browse;
    QString fiscalYearCode;
    bool warehousePresent = false;
    bool movementWanted = false;
    int rowCount = 0;
};

struct HeaderCheck
{
    enum class Outcome { Passed, Failed, NoRows, DuplicateNumber };
    Outcome outcome = Outcome::Passed;
    // Failed: the message and the box that gets the focus. NoRows and
    // DuplicateNumber: what the rows page or the header page shows when the
    // save stops there.
    FieldError error;

    // What the check writes back, also when a later step fails:
    QString fiscalYear;          // into tEsercizio ("" leaves it)
    bool discountZeroed = false; // an empty tSconto becomes "0"
    bool causalRead = false;     // the warehouse causal's sign and type were read again
    QString causalSign;
    QString causalType;

    bool passed() const { return outcome == Outcome::Passed; }
};

// The header's own checks: its date (and a new document's fiscal year),
// number and causal, and, before a save, that it has rows and a number no
// other document of the kind has in the year. Each part of the kind checks
// its own header fields (see KindBehaviour::checkHeader for the order).
class HeaderValidation
{
public:
    HeaderValidation(const ArchiveReader &archive, const KindProfile &profile);

    // Date, fiscal year, number, causal: false at the first failure. Throws DbError.
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const;
    // After every part's check, before a save: rows, then a duplicate
    // number. Throws DbError.
    void checkDocument(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const;

    // Whether another stored document of the kind has this printed number in
    // the fiscal year (`except`: the edited document's own internal number).
    // False when the fiscal year is unknown. Throws DbError.
    bool duplicateNumber(const QString &number, const QString &fiscalYearCode, std::optional<qint32> except) const;

    // Notes a failure, its message and the box that gets the focus; false.
    static bool fail(HeaderCheck &check, const QString &message, const QString &box);
    // A code given must decode (its description found): false, failing
    // with `message` on `box`, when it does not.
    static bool decodes(HeaderCheck &check, const QString &code, const QString &description, const QString &message,
                        const QString &box);
    // The date of a masked date box; none for the empty mask or a date that
    // does not exist.
    static std::optional<QDate> dateOf(const QString &text);

private:
    const ArchiveReader &m_archive;
    const KindProfile &m_profile;
};

} // namespace amb::invoicing
