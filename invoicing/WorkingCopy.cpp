#include "WorkingCopy.h"

#include "Database.h"
#include "SqlLists.h"

#include <QSqlField>

namespace amb::invoicing {

namespace {
const QString kRowKey = QStringLiteral("WcRowId");

QVariantList valuesOf(const QSqlRecord &record, const QStringList &columns)
{
    QVariantList values;
    for (const QString &column : columns)
        values << record.value(column);
    return values;
}
} // namespace

WorkingCopy::WorkingCopy(QSqlDatabase database, const KindProfile &profile)
    : m_database(std::move(database))
    , m_profile(profile)
{
}

QStringList WorkingCopy::headerColumns() const
{
    return SqlLists::columns(m_database, db::Local, m_profile.headerTable);
}

QStringList WorkingCopy::rowColumns() const
{
    return SqlLists::columns(m_database, db::Local, m_profile.rowsTable);
}

QSqlRecord WorkingCopy::emptyRecord(const QString &table) const
{
    QSqlQuery query = Sql::exec(m_database, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Sql::table(db::Local, table)));
    QSqlRecord record = query.record();
    query.finish();
    record.clearValues();
    return record;
}

QSqlRecord WorkingCopy::emptyHeader() const
{
    return emptyRecord(m_profile.headerTable);
}

void WorkingCopy::refresh()
{
    m_headerMode = EditMode::Edit;
    cancelHeader();
    refreshRows();
}

void WorkingCopy::refreshRows()
{
    m_rows = Sql::records(m_database, QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY Riga, rowid")
                                          .arg(kRowKey, Sql::table(db::Local, m_profile.rowsTable)));
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
}

void WorkingCopy::clear()
{
    Transaction transaction(m_database);
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(Sql::table(db::Local, m_profile.headerTable)));
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(Sql::table(db::Local, m_profile.rowsTable)));
    transaction.commit();
    refresh();
}

void WorkingCopy::addHeader()
{
    m_header = emptyHeader();
    m_headerMode = EditMode::Add;
}

void WorkingCopy::editHeader()
{
    if (m_headerMode == EditMode::None)
        m_headerMode = m_hasHeader ? EditMode::Edit : EditMode::Add;
}

void WorkingCopy::cancelHeader()
{
    if (m_headerMode == EditMode::None)
        return;
    const auto headers =
        Sql::records(m_database, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(Sql::table(db::Local, m_profile.headerTable)));
    m_hasHeader = !headers.isEmpty();
    m_header = m_hasHeader ? headers.first() : emptyHeader();
    m_headerMode = EditMode::None;
}

void WorkingCopy::setHeaderValue(const QString &column, const QVariant &value)
{
    if (m_header.indexOf(column) >= 0)
        m_header.setValue(column, value);
}

void WorkingCopy::setCurrentRow(int row)
{
    if (m_rowMode != EditMode::None)
        return;
    m_currentRow = (row >= 0 && row < m_rows.size()) ? row : (m_rows.isEmpty() ? -1 : m_currentRow);
}

QSqlRecord WorkingCopy::row() const
{
    if (m_rowMode != EditMode::None)
        return m_rowBuffer;
    return m_currentRow >= 0 && m_currentRow < m_rows.size() ? m_rows.at(m_currentRow) : QSqlRecord();
}

void WorkingCopy::addRow(int riga)
{
    if (m_rowMode != EditMode::None)
        return;
    m_rowBuffer = emptyRecord(m_profile.rowsTable);
    m_rowBuffer.setValue(QStringLiteral("Riga"), riga);
    m_rowMode = EditMode::Add;
}

void WorkingCopy::editRow()
{
    if (m_rowMode != EditMode::None || m_currentRow < 0)
        return;
    m_rowBuffer = m_rows.at(m_currentRow);
    m_rowMode = EditMode::Edit;
}

void WorkingCopy::cancelRow()
{
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
}

void WorkingCopy::setRowValue(const QString &column, const QVariant &value)
{
    if (m_rowMode != EditMode::None && m_rowBuffer.indexOf(column) >= 0)
        m_rowBuffer.setValue(column, value);
}

void WorkingCopy::storeRow()
{
    if (m_rowMode == EditMode::None)
        return;
    const QStringList names = rowColumns();
    const QString table = Sql::table(db::Local, m_profile.rowsTable);
    qint64 key = 0;
    if (m_rowMode == EditMode::Add) {
        QSqlQuery query = Sql::exec(
            m_database,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, SqlLists::quoted(names), SqlLists::placeholders(names.size())),
            valuesOf(m_rowBuffer, names));
        key = query.lastInsertId().toLongLong();
        query.finish();
    } else {
        QStringList sets;
        for (const QString &name : names)
            sets << Sql::identifier(name) + QStringLiteral(" = ?");
        key = m_rowBuffer.value(kRowKey).toLongLong();
        Sql::exec(m_database, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                  valuesOf(m_rowBuffer, names) << key);
    }
    refreshRows();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(kRowKey).toLongLong() == key)
            m_currentRow = i;
    }
}

void WorkingCopy::deleteCurrentRow()
{
    if (m_currentRow < 0 || m_rowMode != EditMode::None)
        return;
    const qint64 key = m_rows.at(m_currentRow).value(kRowKey).toLongLong();
    Sql::exec(m_database,
              QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Sql::table(db::Local, m_profile.rowsTable)), {key});
    const int previous = m_currentRow;
    refreshRows();
    if (!m_rows.isEmpty())
        m_currentRow = qMin(previous, rowCount() - 1);
}

} // namespace amb::invoicing
