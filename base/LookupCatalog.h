#pragma once

#include "IBase.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace amb::base {

// What a look-up window lists: a fixed query of the program, the columns it
// shows (the first `hiddenColumns` are not shown), which columns give the
// three results, and which filter keys it takes with which column.
struct LookupSource
{
    QString caption;
    QString sql;
    QStringList captions;    // of the shown columns
    int hiddenColumns = 0;
    int results[3] = {0, -1, -1};
    QList<QPair<QString, QString>> filters; // filter key -> column expression
    QString orderBy;
};

// The look-ups of the base module, and their rows.
class LookupCatalog
{
public:
    static std::optional<LookupSource> numbered(int number);
    // "clienti", "fornitori", "articoli", "agenti", "listini", "materiali",
    // "servizi", "vettori", "distinta": the chosen record's id is the result.
    static std::optional<LookupSource> registry(const QString &kind);

    // The rows as texts (numbers in the workstation's format). Throws DbError,
    // also for a filter key the look-up does not take.
    static QList<QStringList> rows(const QSqlDatabase &database, const LookupSource &source, const LookupFilter &filter);

    // Whether a row matches what was typed in the search box (any shown column
    // contains it, letter case ignored).
    static bool matches(const LookupSource &source, const QStringList &row, const QString &search);
};

} // namespace amb::base
