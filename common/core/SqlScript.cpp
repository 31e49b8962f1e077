/*
 * Splits SQL text into statements: blank lines and "--" lines are skipped, other lines are kept as
 * written, and a line ending in ";" closes a statement.
 */
#include "SqlScript.h"

namespace amb {

QStringList splitSqlScript(const QString &text)
{
    QStringList statements;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += raw;
        current += QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text after the last ";" still counts as a statement.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

} // namespace amb
