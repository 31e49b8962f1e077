/*
 * Holds the fixed description of the statistics window's four pages, plus the checks and defaults
 * a page needs before its statistic runs. StatisticsPage::at hands out one entry of a static
 * table. validatePage reads that entry's party and balance flags together with the typed input,
 * and returns the first failing check with the box to focus. defaultPeriod fills the period boxes
 * from the fiscal year's row, or else from the calendar year.
 */
#include "StatisticsPages.h"

#include "Database.h"
#include "Dates.h"

#include <QSqlRecord>

namespace amb::stats {

const StatisticsPage &StatisticsPage::at(int index)
{
    // Entries are in tab order and each index field equals its position; the balance entry's empty
    // party fields are what make hasParty false.
    static const StatisticsPage pages[kCount] = {
        {0, QStringLiteral("Venduto"), Statistic::Sales, QStringLiteral("venduto"), QStringLiteral("Grafico del Venduto"),
         QStringLiteral("Clienti"), QStringLiteral("Cliente"), QStringLiteral("Cod. Cliente"),
         QStringLiteral(" Errore: Codice Cliente Errato")},
        {1, QStringLiteral("Aquisti Effettuati"), Statistic::Purchases, QStringLiteral("acquistato"),
         QStringLiteral("Grafico degli Acquisti Effettuati"), QStringLiteral("Fornitori"), QStringLiteral("Fornitore"),
         QStringLiteral("Cod. Fornit."), QStringLiteral(" Errore: Cliente Errato")},
        {2, QStringLiteral("Servizi Effettuati"), Statistic::Services, QStringLiteral("servizi"),
         QStringLiteral("Grafico dei Servizi Effettuati"), QStringLiteral("Clienti"), QStringLiteral("Cliente"),
         QStringLiteral("Cod. Cliente"), QStringLiteral(" Errore: Agente Errato")},
        {3, QStringLiteral("Bilancio"), Statistic::Balance, QStringLiteral("bilancio"),
         QStringLiteral("Grafico del Bilancio"), QString(), QString(), QString(), QString()},
    };
    // Out-of-range indexes are clamped: at(-1) gives the sales page and at(9) the balance page,
    // never a read outside the array.
    return pages[qBound(0, index, kCount - 1)];
}

std::optional<PageFailure> validatePage(const StatisticsPage &page, const PageInput &input)
{
    const QString missing = QStringLiteral(" Errore: Data non Inserita");
    const QString wrong = QStringLiteral(" Errore: Data Errata");
    // Checks stop at the first failure, in this order: empty boxes, malformed dates, start after
    // end, party, ticked kinds.
    if (Dates::isEmptyMask(input.start))
        return PageFailure{missing, CheckedBox::PeriodStart};
    if (Dates::isEmptyMask(input.end))
        return PageFailure{missing, CheckedBox::PeriodEnd};
    bool startOk = false;
    bool endOk = false;
    const QDate start = Dates::fromMasked(input.start, &startOk);
    const QDate end = Dates::fromMasked(input.end, &endOk);
    if (!startOk)
        return PageFailure{wrong, CheckedBox::PeriodStart};
    if (!endOk)
        return PageFailure{wrong, CheckedBox::PeriodEnd};
    // A start equal to the end passes, giving a one-day period.
    if (start > end)
        return PageFailure{QStringLiteral(" Errore: Data Inizio Periodo maggiore Data Fine Periodo"),
                           CheckedBox::PeriodStart};
    // An empty party code is accepted and means all parties; only a code whose looked-up name came
    // back empty fails.
    if (page.hasParty() && !input.partyCode.isEmpty() && input.partyName.isEmpty())
        return PageFailure{page.partyMessage, CheckedBox::PartyCode};
    // No box stands for the kind ticks, so this failure moves the focus nowhere.
    if (page.isBalance() && !input.anyKindTicked)
        return PageFailure{QStringLiteral(" Errore: Nessun Tipo Documento Selezionato"), CheckedBox::None};
    return std::nullopt;
}

PeriodText defaultPeriod(const QSqlDatabase &database, const QString &fiscalYearCode, const QDate &today)
{
    const auto rows =
        Sql::records(database, QStringLiteral("SELECT DTIn, DTFi FROM data.Esercizio WHERE Codice = ?"), {fiscalYearCode});
    // Only the first matching row is read.
    if (!rows.isEmpty())
        return {Dates::toMasked(Dates::fromDb(rows.first().value(0))), Dates::toMasked(Dates::fromDb(rows.first().value(1)))};
    // Fallback when the code is not in Esercizio: a today in year N yields 01/01/N and 31/12/N.
    const QString year = QString::number(today.year());
    return {QStringLiteral("01/01/") + year, QStringLiteral("31/12/") + year};
}

} // namespace amb::stats
