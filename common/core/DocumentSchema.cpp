#include "DocumentSchema.h"

#include "Database.h"
#include "SqlScript.h"

#include <QRegularExpression>

namespace amb {

QStringList DocumentSchema::statements(const QString &templateText, const DocumentKind &kind)
{
    QString text = templateText;
    text.replace(QLatin1String(kKindMark), kind.keyText());
    return splitSqlScript(text);
}

void DocumentSchema::create(const QSqlDatabase &database, const QString &schema, const QString &templateText,
                            const DocumentKind &kind)
{
    // The template names its tables and indexes without a database; they
    // go into `schema` (a fixed name of the program, never a user's text).
    static const QRegularExpression created(QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?(?:TABLE|INDEX)\\s+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString qualifier = Sql::identifier(schema) + QLatin1Char('.');
    Transaction transaction(database);
    for (QString statement : statements(templateText, kind)) {
        statement.replace(created, QStringLiteral("\\1") + qualifier);
        Sql::exec(database, statement);
    }
    transaction.commit();
}

} // namespace amb
