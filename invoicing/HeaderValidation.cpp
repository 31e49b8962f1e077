/*
 * Runs the header's own checks. checkHeader tests the date, a new document's fiscal year, the
 * number and the causal in that order, stopping at the first failure, which fail records as the
 * outcome, the message and the box to focus. checkDocument runs later, before a save, and sets the
 * outcome for missing rows or a reused number without returning anything. Both read the archive
 * and the profile through references, so those must outlive the validator.
 */
#include "HeaderValidation.h"

#include "Dates.h"
#include "InvoiceFields.h"

namespace amb::invoicing {

bool HeaderValidation::fail(HeaderCheck &check, const QString &message, const QString &box)
{
    check.outcome = HeaderCheck::Outcome::Failed;
    check.error = {message, box};
    // Returning false lets each check end with `return fail(...)`.
    return false;
}

bool HeaderValidation::decodes(HeaderCheck &check, const QString &code, const QString &description,
                               const QString &message, const QString &box)
{
    // An empty code passes. Only a code whose description lookup came back empty fails, e.g.
    // causal "V01" with no description.
    if (!code.isEmpty() && description.isEmpty())
        return fail(check, message, box);
    return true;
}

std::optional<QDate> HeaderValidation::dateOf(const QString &text)
{
    // The empty mask never converts to a date.
    const QDate date = Dates::fromDisplay(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

HeaderValidation::HeaderValidation(const ArchiveReader &archive, const KindProfile &profile)
    : m_archive(archive)
    , m_profile(profile)
{
}

bool HeaderValidation::checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const
{
    const auto registered = dateOf(fields.dataReg);
    if (!registered)
        return fail(check, QStringLiteral("Errore : Data Registrazione Errata"), invoicefield::Date);

    // A new document must fall in the current fiscal year; a stored one keeps its own.
    if (context.state == HeaderContext::New) {
        const QString outside =
            FiscalYear::newDocumentDateError(m_archive.fiscalYear(context.fiscalYearCode), *registered);
        if (!outside.isEmpty())
            return fail(check, outside, invoicefield::Date);
        // The fiscal year is written only for a new document, and it stays written even if the
        // number or causal check then fails.
        check.fiscalYear = context.fiscalYearCode;
    }

    if (fields.number.isEmpty())
        return fail(check, QStringLiteral("Errore : Numero Registrazione non Inserito"), invoicefield::Number);
    return decodes(check, fields.causal, fields.causalDescription, QStringLiteral("Errore : Codice Causale Errato"),
                   invoicefield::Causal);
}

void HeaderValidation::checkDocument(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const
{
    // No rows ends the check before the duplicate lookup, so no query runs.
    if (context.rowCount == 0) {
        check.outcome = HeaderCheck::Outcome::NoRows;
        check.error = {QStringLiteral("Errore : Nessuna Riga Dettaglio Inserita"), QString()};
        return;
    }
    std::optional<qint32> except;
    if (context.state == HeaderContext::Edit)
        except = fields.numInt.toInt();
    if (duplicateNumber(fields.number, context.fiscalYearCode, except)) {
        check.outcome = HeaderCheck::Outcome::DuplicateNumber;
        check.error = {QStringLiteral("Attenzione : Numero Documento Duplicato per Esercizio"), invoicefield::Number};
    }
}

bool HeaderValidation::duplicateNumber(const QString &number, const QString &fiscalYearCode,
                                       std::optional<qint32> except) const
{
    const auto year = m_archive.fiscalYear(fiscalYearCode);
    if (!year)
        return false;
    // Any match within the year's start and end dates in the kind's header table counts as a
    // duplicate.
    return m_archive.countNumbers(m_profile.headerTable, year->start, year->end, number, except) > 0;
}

} // namespace amb::invoicing
