#pragma once

#include "ArchiveReader.h"
#include "InvoiceMath.h"
#include "KindProfile.h"

#include <QString>
#include <optional>

namespace amb::invoicing {

// The header page's boxes as texts (a date box as its masked text). A box
// the kind lacks stays empty.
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
    // On the header of the kinds without a transport page:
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

// The transport page's boxes as texts.
struct TransportFields
{
    QString carrier1;
    QString carrier1Description;
    QString carrier2;
    QString carrier2Description;
    QString agent;
    QString agentDescription;
    QString paymentType;
    QString paymentTypeDescription;
    QString paymentMode;
    QString paymentModeDescription;
};

// The checks of a document's header and transport pages before a save (and
// of the header alone before a new row). Each stops at its first failure.
// The header's checks run in one order for every kind, each only where the
// kind has the fields it checks: date and fiscal year, number, causal,
// counterparty, price list, delivery date, agent and payment (when the kind
// has no transport page to check them), discount, warehouse movement; then,
// before a save, rows and a duplicate number.
class HeaderValidation
{
public:
    HeaderValidation(const ArchiveReader &archive, const KindProfile &profile);

    // Mode 1 checks the header fields only; any other mode also wants rows
    // and asks about a duplicate number. Throws DbError.
    HeaderCheck validate(const HeaderFields &fields, const HeaderContext &context, int mode) const;

    // Whether another stored document of the kind has this printed number in
    // the fiscal year (`except`: the edited document's own internal number).
    // False when the fiscal year is unknown. Throws DbError.
    bool duplicateNumber(const QString &number, const QString &fiscalYearCode, std::optional<qint32> except) const;

    // Carriers and agent must decode when given; payment type and mode are
    // given both (decoded) or neither.
    static std::optional<FieldError> validateTransport(const TransportFields &fields);
    // Payment type and mode: both or neither, each decoded.
    static std::optional<FieldError> paymentError(const QString &type, const QString &typeDescription,
                                                  const QString &mode, const QString &modeDescription);

private:
    const ArchiveReader &m_archive;
    const KindProfile &m_profile;
};

} // namespace amb::invoicing
