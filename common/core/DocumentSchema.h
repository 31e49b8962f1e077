#pragma once

#include "AmbrivoCore.h"
#include "DocumentKinds.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace amb {

// The tables of a document kind come from a template of one pair of tables
// (header and rows, data/schema/documents/<schema>.sql), in which {{KIND}}
// stands for the kind's key: the same template gives the archive's tables
// and the working copy's twins, and a kind shaped as another takes its
// template with its own key.
class AMB_CORE_EXPORT DocumentSchema
{
public:
    static constexpr const char *kKindMark = "{{KIND}}";

    // The template's statements for `kind`.
    static QStringList statements(const QString &templateText, const DocumentKind &kind);
    // Creates the kind's tables and indexes in the database named `schema`
    // of the connection (db::Data, db::Local), in one transaction. Throws
    // DbError.
    static void create(const QSqlDatabase &database, const QString &schema, const QString &templateText,
                       const DocumentKind &kind);
};

} // namespace amb
