#pragma once

#include "AmbrivoCommon.h"

#include <QDate>
#include <QString>
#include <optional>

namespace amb {

// The edition of an archive: the date in the first column of the first row
// of its table Versione.
class AMB_COMMON_EXPORT ArchiveEdition
{
public:
    // The edition's date as the table holds it (ISO or dd/MM/yyyy); an
    // invalid date for anything else.
    static QDate parse(const QString &text);

    // The edition of the database at `path`, read without writing anything
    // to it; none when it cannot be read: no such file or table, a damaged
    // file, a rollback journal still to play back, a date that does not read.
    static std::optional<QDate> read(const QString &path);
};

} // namespace amb
