/*
 * Reads, edits, saves and deletes the records of one table described by a FormSpec, optionally
 * with child rows in a second table joined by link columns. reload reads the records into memory
 * and keeps the current one by its key. beginEdit locks and rereads the current record and
 * beginNew starts a blank one; save converts the window's texts, checks uniqueness and writes
 * parent and child rows in one transaction, then releases the lock and reloads. setState keeps the
 * base's count of editing forms in step, and hooks add checks, defaults and extra work at fixed
 * points.
 */
#include "RecordEditor.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "PasswordHash.h"
#include "TestHook.h"

namespace amb {

namespace {
// Suffix of the typed entry holding a password's repeat: column "pwd" has its confirmation under
// "pwd#2".
const QString kSecondPassword = QStringLiteral("#2");

// Run by save and remove just before their transaction opens; set through
// setBeforeTransactionHook.
TestHook<> beforeTransactionHook;

// The alias is written as given; only the table name goes through Sql::identifier.
QString qualified(const FormSpec &spec, const QString &table)
{
    return spec.alias + QLatin1Char('.') + Sql::identifier(table);
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << Sql::identifier(column);
    return quoted.join(QStringLiteral(", "));
}

// Gives "a = ? AND b = ?" for {a, b}; callers bind values in the same column order.
QString conditionOn(const QStringList &columns)
{
    QStringList parts;
    for (const QString &column : columns)
        parts << Sql::identifier(column) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// Runs a save's or a deletion's work: what refused it, or the archive's
// failure (on the status line), comes back as what the form shows.
bool attempt(const std::function<void()> &work, std::optional<Refusal> *refusal)
{
    // Cleared first so a success never carries an earlier refusal. Only Refusal and DbError are
    // caught; any other exception reaches the caller.
    refusal->reset();
    try {
        work();
        return true;
    } catch (const Refusal &why) {
        refusal->emplace(why);
    } catch (const DbError &error) {
        refusal->emplace(error.shown());
    }
    return false;
}
} // namespace

Refusal::Refusal(const QString &message, const QString &column, Display display, std::source_location where)
    : Error(message, where)
    , m_column(column)
    , m_display(display)
{
}

void RecordEditor::setBeforeTransactionHook(std::function<void()> hook)
{
    beforeTransactionHook.set(std::move(hook));
}

const FieldSpec *FormSpec::field(const QString &column) const
{
    for (const FieldSpec &field : fields) {
        // First match wins, letter case ignored; null when no field has that column.
        if (field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QStringList FormSpec::keyColumns() const
{
    QStringList keys;
    for (const FieldSpec &field : fields) {
        // Key columns in the order the fields are declared, which also fixes the default ORDER BY
        // and the lock's key order.
        if (field.key)
            keys << field.column;
    }
    return keys;
}

RecordEditor::RecordEditor(IBase *base, FormSpec spec)
    : m_base(base)
    , m_spec(std::move(spec))
{
}

RecordEditor::~RecordEditor()
{
    // Leaves the editing state so that a held lock and the base's editing count are both given
    // back.
    if (isEditing())
        cancel();
}

void RecordEditor::setState(State state)
{
    const bool wasEditing = isEditing();
    m_state = state;
    const bool editing = isEditing();
    // Only a change of isEditing() moves the count, by one either way, so setting the same kind of
    // state twice counts once.
    if (editing != wasEditing && m_base)
        m_base->setEditingFormsCount(m_base->editingFormsCount() + (editing ? 1 : -1));
}

void RecordEditor::reload()
{
    if (m_spec.table.isEmpty()) {
        // A form not given its table yet shows nothing.
        m_records.clear();
        m_current = -1;
        return;
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(qualified(m_spec, m_spec.table));
    QVariantList values;
    if (!m_spec.condition.isEmpty()) {
        QStringList columns;
        for (const auto &pair : m_spec.condition) {
            columns << pair.first;
            values << pair.second;
        }
        // Condition values are bound in pair order, matching the columns passed to conditionOn.
        sql += QStringLiteral(" WHERE ") + conditionOn(columns);
    }
    // Without an explicit order, records sort by key, so positions stay stable between reloads.
    const QStringList order = m_spec.orderBy.isEmpty() ? m_spec.keyColumns() : QStringList{m_spec.orderBy};
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + columnList(order);
    // The key of the current record is taken before the list is replaced, so the same record can
    // be found after the reread. If it is gone, the first record stays current.
    const QVariantMap previous = m_current >= 0 ? keyOf(currentRecord()) : QVariantMap();
    m_records = Sql::records(m_base->database(), sql, values);
    m_current = m_records.isEmpty() ? -1 : 0;
    if (!previous.isEmpty())
        findKey(previous);
}

bool RecordEditor::setCurrentIndex(int index)
{
    // Refused while editing, so the record being edited cannot change under the window.
    if (isEditing() || index < 0 || index >= m_records.size())
        return false;
    m_current = index;
    return true;
}

QSqlRecord RecordEditor::record(int index) const
{
    return index >= 0 && index < m_records.size() ? m_records.at(index) : QSqlRecord();
}

QSqlRecord RecordEditor::currentRecord() const
{
    return record(m_current);
}

QVariantMap RecordEditor::keyOf(const QSqlRecord &record) const
{
    QVariantMap key;
    for (const QString &column : m_spec.keyColumns())
        key.insert(column, record.value(column));
    return key;
}

bool RecordEditor::findKey(const QVariantMap &key)
{
    for (int i = 0; i < m_records.size(); ++i) {
        bool same = true;
        for (auto it = key.cbegin(); it != key.cend() && same; ++it) {
            const QVariant value = m_records.at(i).value(it.key());
            // Compared as text with case ignored, so an integer key 5 matches a stored "5".
            same = value.toString().compare(it.value().toString(), Qt::CaseInsensitive) == 0;
        }
        if (same) {
            m_current = i;
            return true;
        }
    }
    return false;
}

QString RecordEditor::textOf(const FieldSpec &field, const QVariant &value)
{
    // Passwords never show their stored value; null or invalid values show as empty.
    if (value.isNull() || !value.isValid() || field.kind == FieldSpec::Kind::Password)
        return {};
    switch (field.kind) {
    case FieldSpec::Kind::Date:
        return Dates::toDisplay(Dates::fromDb(value));
    case FieldSpec::Kind::Number:
        return Amounts::plainText(value.toDouble());
    case FieldSpec::Kind::Integer:
        return QString::number(value.toLongLong());
    case FieldSpec::Kind::Flag:
        // Any nonzero flag shows as "1".
        return value.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case FieldSpec::Kind::Text:
    case FieldSpec::Kind::Password:
        break;
    }
    return value.toString();
}

QString RecordEditor::textOf(const FieldSpec &field, const QSqlRecord &record)
{
    const QVariant value = record.value(field.column);
    // A number is shown grouped with the decimals that another column of the same record gives. A
    // missing, unreadable or negative decimals value falls back to the plain text.
    if (field.kind == FieldSpec::Kind::Number && !field.decimalsColumn.isEmpty() && !value.isNull()
        && record.contains(field.decimalsColumn)) {
        bool ok = false;
        const int decimals = record.value(field.decimalsColumn).toInt(&ok);
        if (ok && decimals >= 0)
            return Amounts::groupedText(value.toDouble(), decimals);
    }
    return textOf(field, value);
}

RecordEditor::Typed RecordEditor::currentTexts() const
{
    Typed texts;
    const QSqlRecord current = currentRecord();
    for (const FieldSpec &field : m_spec.fields)
        texts.insert(field.column, current.isEmpty() ? QString() : textOf(field, current));
    return texts;
}

RecordEditor::Rows RecordEditor::currentRows() const
{
    Rows rows;
    // No child rows without a rows spec or a current record.
    if (!m_spec.rows || m_current < 0)
        return rows;
    const RowsSpec &spec = *m_spec.rows;
    const QSqlRecord parent = currentRecord();
    QVariantList values;
    // Child rows are those whose link columns equal the parent's link values, one by one in order.
    for (const QString &column : parentLinkColumns(spec))
        values << parent.value(column);
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                      .arg(qualified(m_spec, spec.table), conditionOn(spec.linkColumns));
    if (!spec.lineColumn.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + Sql::identifier(spec.lineColumn);
    const auto records = Sql::records(m_base->database(), sql, values);
    for (const QSqlRecord &record : records) {
        Typed row;
        for (const FieldSpec &field : spec.fields)
            row.insert(field.column, textOf(field, record.value(field.column)));
        rows.append(row);
    }
    return rows;
}

LockRequest RecordEditor::lockRequest(LockMode mode) const
{
    LockRequest request;
    request.mode = mode;
    request.module = m_spec.lockModule;
    // The lock's description falls back to the form's caption.
    request.description = m_spec.lockDescription.isEmpty() ? m_spec.caption : m_spec.lockDescription;
    request.table = m_spec.table;
    const QSqlRecord current = currentRecord();
    const QStringList keys = m_spec.keyColumns();
    // At most three key columns go into the lock; each is typed Date, Number (integer or number
    // fields) or Text.
    for (int i = 0; i < keys.size() && i < 3; ++i) {
        const FieldSpec *field = m_spec.field(keys[i]);
        const KeyType type = field->kind == FieldSpec::Kind::Date ? KeyType::Date
                             : (field->kind == FieldSpec::Kind::Integer || field->kind == FieldSpec::Kind::Number)
                                 ? KeyType::Number
                                 : KeyType::Text;
        request.keys[i] = {current.value(keys[i]).toString(), keys[i], type};
    }
    // Records of the user database also carry that database's path.
    if (m_spec.alias == db::User)
        request.databasePath = m_base->values().userDbPath;
    return request;
}

bool RecordEditor::beginEdit()
{
    if (isEditing() || m_current < 0)
        return false;
    const QVariantMap key = keyOf(currentRecord());
    // Built before the reread: if the record is gone, reload moves the current row elsewhere, and
    // a request built later would name another record.
    const LockRequest release = lockRequest(LockMode::Release);
    // A refused lock returns false with nothing changed.
    if (!m_base->lockRecord(lockRequest(LockMode::Edit)))
        return false;
    // Under the lock, the record as stored now: another workstation may
    // have changed or deleted it since it was read.
    bool found = false;
    try {
        reload();
        found = findKey(key);
    } catch (const DbError &) {
        // Not a record gone: the archive could not be read. The caller says so.
        m_base->lockRecord(release);
        throw;
    }
    if (!found) {
        m_base->lockRecord(release);
        return false;
    }
    // Tells cancel and store that this editor holds the lock and must release it.
    m_locked = true;
    setState(State::Edit);
    return true;
}

RecordEditor::Typed RecordEditor::beginNew()
{
    Typed values;
    for (const FieldSpec &field : m_spec.fields)
        values.insert(field.column, field.kind == FieldSpec::Kind::Flag ? QStringLiteral("0") : QString());
    if (m_newHook)
        m_newHook(values);
    // Called while already editing, the state is left as it is, so an Edit stays an Edit.
    if (!isEditing())
        setState(State::New);
    return values;
}

void RecordEditor::cancel()
{
    if (m_locked) {
        m_base->lockRecord(lockRequest(LockMode::Release));
        m_locked = false;
    }
    setState(State::Browse);
}

QVariant RecordEditor::storedValue(const FieldSpec &field, const QString &text, QString *message) const
{
    const QString trimmed = text.trimmed();
    switch (field.kind) {
    case FieldSpec::Kind::Text:
        // Length is checked on the text as typed, spaces included; blank text stores null.
        if (field.maxLength > 0 && text.size() > field.maxLength) {
            *message = QStringLiteral("Testo Troppo Lungo : %1 (massimo %2 caratteri)")
                           .arg(field.caption)
                           .arg(field.maxLength);
            return {};
        }
        return trimmed.isEmpty() ? QVariant() : QVariant(text);
    case FieldSpec::Kind::Integer: {
        if (trimmed.isEmpty())
            return {};
        bool ok = false;
        // Parsed after trimming: "12 " passes, "1.5" fails with a message.
        const qlonglong number = trimmed.toLongLong(&ok);
        if (!ok)
            *message = QStringLiteral("Valore Numerico Errato : %1").arg(field.caption);
        return ok ? QVariant(number) : QVariant();
    }
    case FieldSpec::Kind::Number: {
        if (trimmed.isEmpty())
            return {};
        const auto number = Amounts::parse(trimmed);
        if (!number)
            *message = QStringLiteral("Valore Numerico Errato : %1").arg(field.caption);
        return number ? QVariant(*number) : QVariant();
    }
    // Date text is not trimmed or tested for blank here; Dates::fromMasked alone decides.
    case FieldSpec::Kind::Date: {
        bool ok = false;
        const QDate date = Dates::fromMasked(text, &ok);
        if (!ok)
            *message = QStringLiteral("Data Errata : %1").arg(field.caption);
        return ok ? Dates::toDb(date) : QVariant();
    }
    case FieldSpec::Kind::Flag:
        // Only "1" or "true" in any case count as set; anything else, blank included, stores 0.
        return (trimmed == QLatin1String("1") || trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ? 1 : 0;
    case FieldSpec::Kind::Password:
        // Passwords are hashed in convert, never through here; this gives null.
        break;
    }
    return {};
}

QVariantMap RecordEditor::convert(const QList<FieldSpec> &fields, const Typed &typed, bool isNew, int row) const
{
    // Child-row refusals number the row from 1 and point at "row:column": row 0, column c gives
    // "Riga 1 - …" and "0:c".
    const auto refused = [row](const QString &message, const QString &column) {
        if (row < 0)
            return Refusal(message, column);
        return Refusal(QStringLiteral("Riga %1 - %2").arg(row + 1).arg(message), QStringLiteral("%1:%2").arg(row).arg(column));
    };
    QVariantMap values;
    for (const FieldSpec &field : fields) {
        // Auto keys and read-only fields are never written.
        if (field.autoKey || field.readOnly)
            continue;
        if (!isNew && field.key)
            continue; // a stored record keeps its key
        if (!isNew && !typed.contains(field.column) && !typed.contains(field.column + kSecondPassword))
            continue; // not shown by the window: it stays as stored
        if (field.kind == FieldSpec::Kind::Password) {
            const QString first = typed.value(field.column);
            const QString second = typed.value(field.column + kSecondPassword);
            // The two typings must match even when both are empty; an empty pair on a new record
            // stores null.
            if (first != second)
                throw refused(QStringLiteral("Le Password Digitate non Coincidono"), field.column);
            // Left empty on a stored record: the password stays as it is.
            if (first.isEmpty() && !isNew)
                continue;
            // Only the hash is stored.
            values.insert(field.column, first.isEmpty() ? QVariant() : QVariant(PasswordHash::make(first)));
            continue;
        }
        QString error;
        const QVariant value = storedValue(field, typed.value(field.column), &error);
        if (!error.isEmpty())
            throw refused(error, field.column);
        // Required is checked after conversion, so text of spaces alone counts as missing.
        if (field.required && value.isNull())
            throw refused(QStringLiteral("Campo Obbligatorio : %1").arg(field.caption), field.column);
        values.insert(field.column, value);
    }
    return values;
}

bool RecordEditor::save(Typed &typed, const Rows &rows, std::optional<Refusal> *refusal)
{
    refusal->reset();
    if (!isEditing())
        return false;
    // Failures inside store come back as a refusal and false, and the editor stays in its editing
    // state.
    return attempt([&] { store(typed, rows); }, refusal);
}

void RecordEditor::store(Typed &typed, const Rows &rows)
{
    const bool isNew = m_state == State::New;
    // The check hook runs first and may refuse before any conversion or database work.
    if (m_checkHook) {
        if (const std::optional<Refusal> refusal = m_checkHook(m_state, typed))
            throw *refusal;
    }
    QVariantMap values = convert(m_spec.fields, typed, isNew);
    QList<QVariantMap> rowValues;
    if (m_spec.rows) {
        for (int i = 0; i < rows.size(); ++i)
            rowValues.append(convert(m_spec.rows->fields, rows.at(i), true, i));
    }

    QSqlDatabase database = m_base->database();
    // The old key is read before any change. It excludes the record itself from the uniqueness
    // checks and addresses the UPDATE.
    const QVariantMap oldKey = isNew ? QVariantMap() : keyOf(currentRecord());
    beforeTransactionHook.run();
    // Everything from here to commit runs in one transaction; a throw before commit never reaches
    // it.
    Transaction transaction(database);
    // The save hook may still change values and rowValues before they are checked and written.
    if (m_saveHook)
        m_saveHook(m_state, values, rowValues);

    // A unique value, or a new key, that another record already has.
    auto taken = [&](const QStringList &columns) {
        QVariantList params;
        for (const QString &name : columns)
            params << values.value(name);
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(qualified(m_spec, m_spec.table), conditionOn(columns));
        if (!isNew) {
            // When editing, the record's own row is excluded by its old key, so keeping a unique
            // value is not a clash.
            sql += QStringLiteral(" AND NOT (%1)").arg(conditionOn(oldKey.keys()));
            params += oldKey.values();
        }
        return Sql::exists(database, sql, params);
    };
    for (const FieldSpec &field : m_spec.fields) {
        // Null values are never checked for uniqueness.
        if (!field.unique || values.value(field.column).isNull())
            continue;
        if (taken({field.column})) {
            throw Refusal(QStringLiteral("%1 Già Esistente").arg(field.caption), field.column);
        }
    }
    if (isNew) {
        QStringList keyColumns;
        QStringList captions;
        for (const FieldSpec &field : m_spec.fields) {
            // A new record's typed key columns must be free together; auto keys are left out
            // because the database assigns them.
            if (field.key && !field.autoKey) {
                keyColumns << field.column;
                captions << field.caption;
            }
        }
        if (!keyColumns.isEmpty() && taken(keyColumns)) {
            throw Refusal(QStringLiteral("%1 Già Esistente").arg(captions.join(QStringLiteral(" / "))),
                          keyColumns.first());
        }
    }

    QVariantMap key = oldKey;
    if (isNew) {
        // Columns and placeholders come from the same map, so names and bound values line up.
        Sql::exec(database,
                  QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(qualified(m_spec, m_spec.table), columnList(values.keys()),
                           QStringList(values.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                  values.values());
        for (const FieldSpec &field : m_spec.fields) {
            if (!field.key)
                continue;
            // An auto key is read back with last_insert_rowid() on the same connection right after
            // the insert.
            key.insert(field.column, field.autoKey ? Sql::value(database, QStringLiteral("SELECT last_insert_rowid()"))
                                                   : values.value(field.column));
        }
    } else if (!values.isEmpty()) {
        QStringList assignments;
        for (const QString &name : values.keys())
            assignments << Sql::identifier(name) + QStringLiteral(" = ?");
        const int changed = Sql::change(database,
                                        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                            .arg(qualified(m_spec, m_spec.table),
                                                 assignments.join(QStringLiteral(", ")), conditionOn(oldKey.keys())),
                                        values.values() + oldKey.values());
        // No row updated means the record was deleted after it was read. This is reported as a
        // database error, so the form shows it.
        if (changed == 0)
            throw DbError(QStringLiteral("Il record non esiste più: è stato eliminato da un altro utente"));
    }

    if (m_spec.rows) {
        const RowsSpec &rowsSpec = *m_spec.rows;
        QVariantList link;
        for (const QString &parentColumn : parentLinkColumns(rowsSpec))
            link << (values.contains(parentColumn) ? values.value(parentColumn) : key.value(parentColumn));
        // Child rows are replaced whole: all old rows for the link are deleted, then the typed
        // rows are inserted.
        Sql::exec(database,
                  QStringLiteral("DELETE FROM %1 WHERE %2").arg(qualified(m_spec, rowsSpec.table),
                                                                conditionOn(rowsSpec.linkColumns)),
                  link);
        int line = 0;
        for (QVariantMap row : rowValues) {
            for (int i = 0; i < rowsSpec.linkColumns.size(); ++i)
                row.insert(rowsSpec.linkColumns[i], link[i]);
            if (!rowsSpec.lineColumn.isEmpty())
                row.insert(rowsSpec.lineColumn, ++line);
            Sql::exec(database,
                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(qualified(m_spec, rowsSpec.table), columnList(row.keys()),
                               QStringList(row.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      row.values());
        }
    }
    transaction.commit();

    if (m_savedHook)
        m_savedHook(values);
    // The lock is released only after commit, so the record stays locked until the new data is
    // stored.
    if (m_locked) {
        m_base->lockRecord(lockRequest(LockMode::Release));
        m_locked = false;
    }
    setState(State::Browse);
    reload();
    QVariantMap found;
    // Key values just saved take precedence over those kept in key; an auto key, never in values,
    // comes from key.
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        found.insert(it.key(), values.contains(it.key()) ? values.value(it.key()) : it.value());
    findKey(found);
}

std::optional<Refusal> RecordEditor::removalRefusal() const
{
    std::optional<Refusal> refusal;
    // Asks the remove hook alone, outside any transaction, whether a deletion would be refused.
    if (m_removeHook && m_current >= 0)
        attempt([&] { m_removeHook(currentRecord()); }, &refusal);
    return refusal;
}

bool RecordEditor::remove(std::optional<Refusal> *refusal)
{
    refusal->reset();
    if (isEditing() || m_current < 0)
        return false;
    // The delete lock comes first; a refused lock returns false with no refusal set.
    if (!m_base->lockRecord(lockRequest(LockMode::Delete)))
        return false;
    const QVariantMap key = keyOf(currentRecord());
    beforeTransactionHook.run();
    return attempt(
        [&] {
            QSqlDatabase database = m_base->database();
            Transaction transaction(database);
            // The hook runs inside the transaction and may refuse by throwing.
            if (m_removeHook)
                m_removeHook(currentRecord());
            if (m_spec.rows) {
                QVariantList link;
                for (const QString &parentColumn : parentLinkColumns(*m_spec.rows))
                    link << currentRecord().value(parentColumn);
                Sql::exec(database,
                          QStringLiteral("DELETE FROM %1 WHERE %2")
                              .arg(qualified(m_spec, m_spec.rows->table), conditionOn(m_spec.rows->linkColumns)),
                          link);
            }
            Sql::exec(database,
                      QStringLiteral("DELETE FROM %1 WHERE %2").arg(qualified(m_spec, m_spec.table), conditionOn(key.keys())),
                      key.values());
            transaction.commit();
            const int previous = m_current;
            m_current = -1;
            reload();
            if (!m_records.isEmpty())
                m_current = qMin(previous, int(m_records.size()) - 1);
        },
        refusal);
}

} // namespace amb
