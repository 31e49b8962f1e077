#pragma once

#include "AmbrivoCore.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace amb {

// A fiscal year of the company (the archive's table Esercizio): its code and
// its first and last day.
struct AMB_CORE_EXPORT FiscalYear
{
    QString code;
    QDate start;
    QDate end;

    bool contains(const QDate &date) const { return date >= start && date <= end; }

    // The year whose code is `code`; none when no row has it. Throws DbError.
    static std::optional<FiscalYear> find(const QSqlDatabase &database, const QString &code);

    // Why a new document dated `date` cannot be registered in `year` (the
    // current fiscal year, none when it is not set): the message every way
    // of making a document gives, "" when it can.
    static QString newDocumentDateError(const std::optional<FiscalYear> &year, const QDate &date);
};

} // namespace amb
