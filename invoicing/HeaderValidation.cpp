#include "HeaderValidation.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::invoicing {

namespace {

HeaderCheck &fail(HeaderCheck &check, const QString &message, const QString &box)
{
    check.outcome = HeaderCheck::Outcome::Failed;
    check.error = {message, box};
    return check;
}

// A masked date box holds a date when its text converts to one; the empty
// mask never does.
std::optional<QDate> dateOf(const QString &text)
{
    const QDate date = Dates::fromDisplay(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

HeaderValidation::HeaderValidation(const ArchiveReader &archive, const KindProfile &profile)
    : m_archive(archive)
    , m_profile(profile)
{
}

HeaderCheck HeaderValidation::validate(const HeaderFields &fields, const HeaderContext &context, int mode) const
{
    HeaderCheck check;
    const KindFeatures &features = m_profile.features;

    const auto registered = dateOf(fields.dataReg);
    if (!registered)
        return fail(check, QStringLiteral("Errore : Data Registrazione Errata"), QStringLiteral("TDataReg"));

    // A new document must fall in the current fiscal year; a stored one keeps its own.
    if (context.state == HeaderContext::New) {
        const QString outside =
            FiscalYear::newDocumentDateError(m_archive.fiscalYear(context.fiscalYearCode), *registered);
        if (!outside.isEmpty())
            return fail(check, outside, QStringLiteral("TDataReg"));
        check.fiscalYear = context.fiscalYearCode;
    }

    if (fields.number.isEmpty())
        return fail(check, QStringLiteral("Errore : Numero Registrazione non Inserito"), QStringLiteral("TNumReg"));
    if (!fields.causal.isEmpty() && fields.causalDescription.isEmpty())
        return fail(check, QStringLiteral("Errore : Codice Causale Errato"), QStringLiteral("tCausale"));
    if (fields.party.isEmpty() || fields.partyDescription.isEmpty())
        return fail(check, m_profile.searchError, m_profile.headerParty.code);
    if (features.priceList && !fields.priceList.isEmpty() && fields.priceListDescription.isEmpty())
        return fail(check, QStringLiteral("Errore : Codice Listino Errato"), QStringLiteral("tListino"));

    if (features.deliveryDate && !Dates::isEmptyMask(fields.deliveryDate)) {
        const auto delivery = dateOf(fields.deliveryDate);
        if (!delivery)
            return fail(check, QStringLiteral("Errore : Data Consegna Errata"), QStringLiteral("tDtCons"));
        if (*delivery < *registered)
            return fail(check, QStringLiteral("Errore : Data Consegna Anteriore Data Fattura"), QStringLiteral("tDtCons"));
    }

    // The agent and the payment are checked here by the kinds that have no
    // transport page (the sales invoice checks them with its transport).
    if (!features.transportPage) {
        if (features.agent && !fields.agent.isEmpty() && fields.agentDescription.isEmpty())
            return fail(check, QStringLiteral("Errore : Agente Errato"), QStringLiteral("tAgente"));
    }

    if (features.discounts) {
        QString discount = fields.discount;
        if (discount.isEmpty()) {
            check.discountZeroed = true;
            discount = QStringLiteral("0");
        }
        const auto percent = Amounts::parse(discount);
        if (!percent)
            return fail(check, m_profile.documentDiscountError, QStringLiteral("tSconto"));
        // Without a range check a discount outside 0..100 passes (a negative one applies as none).
        if (features.discountRangeChecked && (*percent < 0 || *percent > 100))
            return fail(check, m_profile.documentDiscountError + QStringLiteral(" (0..100)"), QStringLiteral("tSconto"));
    }

    if (!features.transportPage) {
        if (const auto error = paymentError(fields.paymentType, fields.paymentTypeDescription, fields.paymentMode,
                                            fields.paymentModeDescription))
            return fail(check, error->message, error->box);
    }

    if (features.warehouseMovement && context.warehousePresent && context.movementWanted) {
        const bool dateGiven = !Dates::isEmptyMask(fields.movementDate);
        if (dateGiven) {
            const auto moved = dateOf(fields.movementDate);
            if (!moved)
                return fail(check, QStringLiteral("Errore : Data Movimento Magazzino Errata"), QStringLiteral("tDtMag"));
            const auto year = m_archive.fiscalYear(context.fiscalYearCode);
            if (!year)
                return fail(check, QStringLiteral("Errore : Esercizio Azienda non Impostato"), QStringLiteral("TDataReg"));
            if (!year->contains(*moved))
                return fail(check, QStringLiteral("Errore : Data Movimento Magazzino Errata per Esercizio"),
                            QStringLiteral("tDtMag"));
        }
        check.causalRead = true;
        const bool causalGiven = !fields.movementCausal.isEmpty();
        if (causalGiven) {
            const QString wrong = QStringLiteral("Errore : Causale Magazzino Errato");
            if (fields.movementCausalDescription.isEmpty())
                return fail(check, wrong, QStringLiteral("tCauMag"));
            const auto causal = m_archive.warehouseCausal(fields.movementCausal);
            if (!causal)
                return fail(check, wrong, QStringLiteral("tCauMag"));
            if (causal->sign == QString(m_profile.refusedCausalSign))
                return fail(check, QStringLiteral("Errore : Causale con Segno Operazione Errata per Fattura"),
                            QStringLiteral("tCauMag"));
            check.causalSign = causal->sign;
            check.causalType = causal->type;
        }
        if (dateGiven != causalGiven)
            return fail(check, QStringLiteral("Errore : Rif. Mov. Magazzino non Inseriti Completamente"),
                        QStringLiteral("tDtMag"));
    }

    if (mode == 1)
        return check;

    if (context.rowCount == 0) {
        check.outcome = HeaderCheck::Outcome::NoRows;
        check.error = {QStringLiteral("Errore : Nessuna Riga Dettaglio Inserita"), QString()};
        return check;
    }
    std::optional<qint32> except;
    if (context.state == HeaderContext::Edit)
        except = fields.numInt.toInt();
    if (duplicateNumber(fields.number, context.fiscalYearCode, except)) {
        check.outcome = HeaderCheck::Outcome::DuplicateNumber;
        check.error = {QStringLiteral("Attenzione : Numero Documento Duplicato per Esercizio"), QStringLiteral("TNumReg")};
    }
    return check;
}

bool HeaderValidation::duplicateNumber(const QString &number, const QString &fiscalYearCode,
                                       std::optional<qint32> except) const
{
    const auto year = m_archive.fiscalYear(fiscalYearCode);
    if (!year)
        return false;
    return m_archive.countNumbers(m_profile.headerTable, year->start, year->end, number, except) > 0;
}

std::optional<FieldError> HeaderValidation::validateTransport(const TransportFields &f)
{
    if (!f.carrier1.isEmpty() && f.carrier1Description.isEmpty())
        return FieldError{QStringLiteral("Errore : Primo Vettore Errato"), QStringLiteral("tVett1")};
    if (!f.carrier2.isEmpty() && f.carrier2Description.isEmpty())
        return FieldError{QStringLiteral("Errore : Secondo Vettore Errato"), QStringLiteral("tVett2")};
    if (!f.agent.isEmpty() && f.agentDescription.isEmpty())
        return FieldError{QStringLiteral("Errore : Agente Errato"), QStringLiteral("tAgente")};
    return paymentError(f.paymentType, f.paymentTypeDescription, f.paymentMode, f.paymentModeDescription);
}

std::optional<FieldError> HeaderValidation::paymentError(const QString &type, const QString &typeDescription,
                                                         const QString &mode, const QString &modeDescription)
{
    if (type.isEmpty() && mode.isEmpty())
        return std::nullopt;
    if (type.isEmpty() || typeDescription.isEmpty())
        return FieldError{QStringLiteral("Errore : Codice Pagamento Errato"), QStringLiteral("tCodPag")};
    if (mode.isEmpty() || modeDescription.isEmpty())
        return FieldError{QStringLiteral("Errore : Codice Pagamento Errato"), QStringLiteral("tCodModPag")};
    return std::nullopt;
}

} // namespace amb::invoicing
