/*
 * Ties line edits to the columns of a database record. show() fills each bound box from its
 * column, and collect() parses each box by the column's stored type and writes the value back,
 * stopping at the first box whose text will not parse. isReal and isInteger choose how a box is
 * parsed, and text() gives the form a stored value takes in a box. Bindings are kept in the order
 * bind() received them, so collect() writes, and reports failures, in that order.
 */
#include "FieldBinder.h"

#include "Amounts.h"

#include <QLineEdit>
#include <QSqlField>
#include <cmath>

namespace amb::invoicing {

namespace {
// Bool counts as an integer type, so a bool column takes a whole number such as "1" or "0" and is
// stored as qint64 like the others.
bool isInteger(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isReal(const QMetaType &type)
{
    return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}
} // namespace

void FieldBinder::bind(QLineEdit *box, const QString &column)
{
    // A null box or an empty column name is dropped without notice, so every later loop can use
    // binding.box without a check.
    if (box && !column.isEmpty())
        m_bindings.append({box, column});
}

QString FieldBinder::text(const QVariant &value)
{
    // A null or invalid value shows as an empty box.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Amounts::plainText(value.toDouble());
    default:
        return value.toString();
    }
}

void FieldBinder::show(const QSqlRecord &record) const
{
    for (const Binding &binding : m_bindings) {
        // indexOf gives -1 for a column the record lacks, and that box keeps whatever text it had.
        const int index = record.indexOf(binding.column);
        if (index >= 0)
            binding.box->setText(text(record.value(index)));
    }
}

QLineEdit *FieldBinder::collect(QSqlRecord &record) const
{
    for (const Binding &binding : m_bindings) {
        const int index = record.indexOf(binding.column);
        if (index < 0)
            continue;
        const QMetaType type = record.field(index).metaType();
        const QString text = binding.box->text();
        // Blank or whitespace-only text stores a null of the column's own type, not an empty
        // string or a zero.
        if (text.trimmed().isEmpty()) {
            record.setValue(index, QVariant(type));
            continue;
        }
        if (isReal(type)) {
            const auto amount = Amounts::parse(text);
            // Columns bound earlier have already been written; columns bound later are left
            // untouched.
            if (!amount)
                return binding.box;
            record.setValue(index, *amount);
        } else if (isInteger(type)) {
            const auto number = Amounts::parse(text);
            // "3" passes, while "3.5" parses but differs from its truncation, so its box is
            // returned.
            if (!number || std::trunc(*number) != *number)
                return binding.box;
            record.setValue(index, qint64(*number));
        } else {
            // Any other type takes the text untrimmed.
            record.setValue(index, text);
        }
    }
    return nullptr;
}

QString FieldBinder::columnOf(const QLineEdit *box) const
{
    for (const Binding &binding : m_bindings) {
        if (binding.box == box)
            return binding.column;
    }
    return {};
}

} // namespace amb::invoicing
