#pragma once

#include "AmbrivoWidgets.h"
#include "RecordEditor.h"

#include <QSqlDatabase>

namespace amb {

// Record forms made from the tables themselves: the columns, their kinds,
// keys and unique codes are read from the database, the captions from the
// suite's dictionary of column names.
class AMB_WIDGETS_EXPORT FormSpecBuilder
{
public:
    static FormSpec fromTable(const QSqlDatabase &database, const QString &alias, const QString &table,
                              const QString &caption);
    static QList<FieldSpec> fields(const QSqlDatabase &database, const QString &alias, const QString &table);
    static QString captionFor(const QString &column);
    static FieldSpec::Kind kindFor(const QString &column, const QString &declaredType);
};

} // namespace amb
