/*
 * Reads and writes the three place levels (states, provinces under a state, postal codes under a
 * state and province) and backs one editable grid per level. Places builds its SQL from
 * LevelTable, which names each level's table, code column and parent columns, and binds the
 * parents' values in that same order. PlacesGridModel holds the stored rows plus a trailing new
 * row, and a user edit makes exactly one row pending. The window then writes that row with
 * Places::save and reports the result to the model through acceptChanges or abandonChanges.
 */
#include "Places.h"

#include "Database.h"

namespace amb::settings {

namespace {

// One level's storage: table name, code column, and the parent columns in the order their values
// are bound.
struct LevelTable
{
    const char *table;
    const char *codeColumn;
    QStringList parentColumns;
};

// PostalCode leaves the switch and takes the final return.
LevelTable tableOf(PlaceLevel level)
{
    switch (level) {
    case PlaceLevel::State:
        return {"Stati", "id", {}};
    case PlaceLevel::Province:
        return {"Provincie", "id", {QStringLiteral("idStato")}};
    case PlaceLevel::PostalCode:
        break;
    }
    return {"CAP", "CAP", {QStringLiteral("idStato"), QStringLiteral("idProvincia")}};
}

// The parents' values a level's rows are tied to; false when one is missing.
bool parentValues(PlaceLevel level, const PlaceParents &parents, QVariantList *values)
{
    // The list is rebuilt from scratch; values follow the parentColumns order, state then
    // province.
    values->clear();
    if (level == PlaceLevel::State)
        return true;
    // An empty state or province makes the whole level unavailable, so callers read, write or
    // delete nothing.
    if (parents.state.isEmpty())
        return false;
    *values << parents.state;
    if (level == PlaceLevel::Province)
        return true;
    if (parents.province.isEmpty())
        return false;
    *values << parents.province;
    return true;
}

// Each column ends with " AND " so the code column can follow. Postal codes yield "idStato = ? AND
// idProvincia = ? AND ", and states yield "".
QString parentCondition(const LevelTable &table)
{
    QString condition;
    for (const QString &column : table.parentColumns)
        condition += column + QStringLiteral(" = ? AND ");
    return condition;
}

} // namespace

Places::Places(QSqlDatabase database)
    : m_database(std::move(database))
{
}

QString Places::duplicateMessage(PlaceLevel level)
{
    switch (level) {
    case PlaceLevel::State:
        return QStringLiteral("Codice Stato Duplicato");
    case PlaceLevel::Province:
        return QStringLiteral("Codice Provincia Duplicato");
    case PlaceLevel::PostalCode:
        break;
    }
    return QStringLiteral("Codice Cap Duplicato");
}

int Places::codeLength(PlaceLevel level)
{
    switch (level) {
    case PlaceLevel::State:
        return 3;
    case PlaceLevel::Province:
        return 5;
    case PlaceLevel::PostalCode:
        break;
    }
    return 6;
}

QList<PlaceRow> Places::rows(PlaceLevel level, const PlaceParents &parents) const
{
    QVariantList values;
    if (!parentValues(level, parents, &values))
        return {};
    const LevelTable table = tableOf(level);
    QString sql = QStringLiteral("SELECT %1, Descrizione FROM data.%2").arg(QLatin1String(table.codeColumn),
                                                                           QLatin1String(table.table));
    if (!table.parentColumns.isEmpty()) {
        QString condition = parentCondition(table);
        // Removes the trailing " AND " (five characters) when the condition stands alone.
        condition.chop(5);
        sql += QStringLiteral(" WHERE ") + condition;
    }
    sql += QStringLiteral(" ORDER BY %1").arg(QLatin1String(table.codeColumn));
    QList<PlaceRow> rows;
    // Column 0 is the code and column 1 is Descrizione, as selected above.
    for (const QSqlRecord &record : Sql::records(m_database, sql, values))
        rows.append({record.value(0).toString(), record.value(1).toString()});
    return rows;
}

Places::Outcome Places::save(PlaceLevel level, const PlaceParents &parents, const std::optional<PlaceRow> &old,
                             PlaceRow row)
{
    Outcome outcome;
    QVariantList parentKey;
    // Without its parents the row is neither checked nor written.
    if (!parentValues(level, parents, &parentKey)) {
        outcome.kind = Outcome::Kind::Cancelled;
        return outcome;
    }
    row.code = row.code.trimmed();
    row.name = row.name.trimmed();
    // Postal codes keep their case; every name is upper-cased.
    if (level != PlaceLevel::PostalCode)
        row.code = row.code.toUpper();
    row.name = row.name.toUpper();
    // The outcome carries the normalized row even when the save is refused.
    outcome.row = row;
    if (row.code.isEmpty() || row.name.isEmpty()) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.message = QStringLiteral("Inserire Entrambi i Campi");
        return outcome;
    }

    const LevelTable table = tableOf(level);
    const QString name = QStringLiteral("data.") + QLatin1String(table.table);
    const QString code = QLatin1String(table.codeColumn);
    const QString parentsAnd = parentCondition(table);
    try {
        Transaction transaction(m_database);
        // Looks for the new code under the same parents. For example, province "MI" under state
        // "IT" checks idStato = ? AND id = ? with ("IT", "MI").
        QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE %2%3 = ?").arg(name, parentsAnd, code);
        QVariantList values = parentKey;
        values << row.code;
        if (old) {
            // When editing, the row's own old code is excluded, so re-saving the same code with a
            // new name is not a duplicate.
            taken += QStringLiteral(" AND NOT (%1 = ?)").arg(code);
            values << old->code;
        }
        if (Sql::exists(m_database, taken, values)) {
            outcome.kind = Outcome::Kind::Refused;
            outcome.duplicate = true;
            outcome.message = duplicateMessage(level);
            return outcome;
        }
        if (old) {
            // Placeholders bind the code and name first, then the parents, then the old code,
            // matching the order of SET and WHERE.
            Sql::exec(m_database,
                      QStringLiteral("UPDATE %1 SET %2 = ?, Descrizione = ? WHERE %3%2 = ?").arg(name, code, parentsAnd),
                      QVariantList{row.code, row.name} + parentKey + QVariantList{old->code});
        } else {
            // The column order (parents, code, Descrizione) matches the values. For provinces this
            // gives INSERT INTO data.Provincie (idStato, id, Descrizione) VALUES (?, ?, ?).
            QStringList columns = table.parentColumns;
            columns << code << QStringLiteral("Descrizione");
            Sql::exec(m_database,
                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(name, columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      parentKey + QVariantList{row.code, row.name});
        }
        // Commit is reached only when no statement threw and no duplicate was found.
        transaction.commit();
    } catch (const DbError &error) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.message = error.shown();
    }
    return outcome;
}

void Places::remove(PlaceLevel level, const PlaceParents &parents, const QString &code)
{
    QVariantList values;
    // With parents missing, nothing is deleted and no error is raised.
    if (!parentValues(level, parents, &values))
        return;
    const LevelTable table = tableOf(level);
    values << code;
    // Unlike save, errors are not caught here and leave as DbError.
    Transaction transaction(m_database);
    Sql::exec(m_database,
              QStringLiteral("DELETE FROM data.%1 WHERE %2%3 = ?")
                  .arg(QLatin1String(table.table), parentCondition(table), QLatin1String(table.codeColumn)),
              values);
    transaction.commit();
}

// --- the grid's model ---------------------------------------------------------

PlacesGridModel::PlacesGridModel(PlaceLevel level, QObject *parent)
    : QAbstractTableModel(parent)
    , m_level(level)
{
}

void PlacesGridModel::setRows(const QList<PlaceRow> &rows)
{
    // The reset drops any pending edit and the new row's text along with the old rows.
    beginResetModel();
    m_rows = rows;
    m_newRow = {};
    m_pending = -1;
    m_original.reset();
    endResetModel();
}

// Example: with 3 stored rows the count is 4 (rows 0 to 2 stored, row 3 new). Once row 3 is
// pending the count is 5.
int PlacesGridModel::rowCount(const QModelIndex &parent) const
{
    // The stored rows, the new row, and once the new row is being typed a
    // blank one after it, where the user moves on to.
    return parent.isValid() ? 0 : int(m_rows.size()) + (isNewRow(m_pending) ? 2 : 1);
}

int PlacesGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

PlaceRow PlacesGridModel::shownRow(int row) const
{
    // The new row shows what has been typed; indices past it, such as the blank row, show an empty
    // row.
    if (isNewRow(row))
        return m_newRow;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : PlaceRow();
}

std::optional<PlaceRow> PlacesGridModel::storedRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    // While an existing row is pending, m_rows holds the edited values, so the snapshot taken when
    // editing began is returned instead.
    if (row == m_pending && m_original)
        return m_original;
    return m_rows.at(row);
}

QVariant PlacesGridModel::data(const QModelIndex &index, int role) const
{
    // For editing, an empty column gives an empty string rather than no value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const PlaceRow row = shownRow(index.row());
    const QString &text = index.column() == 0 ? row.code : row.name;
    // An empty column holds no value (as a Null field).
    return text.isEmpty() && role == Qt::DisplayRole ? QVariant() : QVariant(text);
}

bool PlacesGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    // One row at a time holds changes.
    if (m_pending >= 0 && m_pending != row)
        return false;
    PlaceRow changed = shownRow(row);
    QString &text = index.column() == 0 ? changed.code : changed.name;
    // An unchanged value is accepted without making the row pending.
    if (text == value.toString())
        return true;
    if (row > int(m_rows.size()))
        return false; // the blank row after a new one being typed
    // On the first edit of the new row, the blank row at row + 1 is announced as inserted.
    // m_pending is set between begin and end because rowCount counts the blank row only once
    // m_pending points at the new row.
    if (m_pending < 0) {
        if (isNewRow(row))
            beginInsertRows({}, row + 1, row + 1);
        m_pending = row;
        // The snapshot holds the stored values from before the first change, for storedRow and
        // abandonChanges; the new row has no snapshot.
        m_original = isNewRow(row) ? std::nullopt : std::optional<PlaceRow>(m_rows.at(row));
        if (isNewRow(row))
            endInsertRows();
    }
    text = value.toString();
    if (isNewRow(row))
        m_newRow = changed;
    else
        m_rows[row] = changed;
    Q_EMIT dataChanged(index, index);
    // Refreshes the row's header so it shows the pencil.
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    return true;
}

QVariant PlacesGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        // The row selector: "*" marks where a new row is typed, a pencil the row being changed.
        if (section == m_pending)
            return QStringLiteral("✎");
        // Example with 3 stored rows and the new row pending: row 3 shows ✎ and row 4 shows "*".
        return isNewRow(section) || section > int(m_rows.size()) ? QStringLiteral("*") : QString();
    }
    static const char *const kHeaders[3][2] = {
        {"Stato", "Nome Stato"}, {"Prov.", "Nome Provincia"}, {"C.A.P.", "Nome Località"}};
    // The table is indexed by the enum's order State, Province, PostalCode; section 0 is the code
    // column and any other section is the name.
    return QString::fromUtf8(kHeaders[int(m_level)][section == 0 ? 0 : 1]);
}

Qt::ItemFlags PlacesGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void PlacesGridModel::abandonChanges()
{
    if (m_pending < 0)
        return;
    const int row = m_pending;
    if (isNewRow(row)) {
        // What was typed goes first, then the blank row that followed it:
        // a view sees each change on its own.
        m_newRow = {};
        Q_EMIT dataChanged(index(row, 0), index(row, 1));
        beginRemoveRows({}, row + 1, row + 1);
        // m_pending is cleared between begin and end so rowCount drops by one, from n + 2 to n +
        // 1.
        m_pending = -1;
        endRemoveRows();
    } else if (m_original) {
        // An existing row goes back to the snapshot taken when its editing began.
        m_rows[row] = *m_original;
    }
    m_pending = -1;
    m_original.reset();
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
    // The whole vertical header is refreshed because the ✎ and * markers move.
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void PlacesGridModel::acceptChanges(const PlaceRow &stored)
{
    if (m_pending < 0)
        return;
    const int row = m_pending;
    m_pending = -1;
    m_original.reset();
    if (isNewRow(row)) {
        // The typed row becomes a stored one; the blank row after it is the new row now.
        m_rows.append(stored);
        m_newRow = {};
    } else {
        // The values returned by save, already normalized, replace what was typed.
        m_rows[row] = stored;
    }
    Q_EMIT dataChanged(index(row, 0), index(row, 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void PlacesGridModel::removeStoredRow(int row)
{
    // Only stored rows can be removed; the new and blank rows are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    // Deleting drops what was being typed.
    abandonChanges();
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace amb::settings
