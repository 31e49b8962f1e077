/*
 * Keeps each document field as text under its name, alongside its definition (scope, column, kind,
 * grouped decimals) and the order in which fields were defined. show copies the WorkingCopy's
 * header or row record into these texts, and collect writes them back into a record, converting by
 * column type. A setText that changes a value emits changed(name), which the editor uses to
 * refresh its boxes. A field must be defined before text or setText is used: an unknown name
 * throws UnknownFieldError with the caller's location, while textIfAny and setTextIfAny let it
 * pass.
 */
#include "DocumentModel.h"

#include "Amounts.h"
#include "Dates.h"
#include "WorkingCopy.h"

#include <QSqlField>
#include <cmath>

namespace amb::invoicing {

namespace {
// Bool counts as an integer, so collect stores a whole number into a bool column.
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

const QString kChecked = QStringLiteral("1");
} // namespace

DocumentModel::DocumentModel(WorkingCopy &workingCopy, QObject *parent)
    : QObject(parent)
    , m_workingCopy(workingCopy)
{
}

// An empty name is ignored. Redefining a field replaces its definition but keeps its place in
// m_order and its current text. A new date field starts as the empty mask.
void DocumentModel::define(const Field &field)
{
    if (field.name.isEmpty())
        return;
    if (!m_fields.contains(field.name))
        m_order.append(field.name);
    m_fields.insert(field.name, field);
    if (!m_texts.contains(field.name))
        m_texts.insert(field.name, field.kind == Kind::Date ? QString::fromLatin1(Dates::kEmptyMask) : QString());
}

const DocumentModel::Field *DocumentModel::field(const QString &name) const
{
    auto it = m_fields.constFind(name);
    return it == m_fields.constEnd() ? nullptr : &it.value();
}

// Returns the first field, in definition order, whose scope matches and whose column matches
// ignoring case.
const DocumentModel::Field *DocumentModel::fieldOf(Scope scope, const QString &column) const
{
    for (const QString &name : m_order) {
        // The field stored in the hash, not a copy of it.
        const auto it = m_fields.constFind(name);
        if (it != m_fields.constEnd() && it->scope == scope && it->column.compare(column, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return nullptr;
}

QStringList DocumentModel::names(Scope scope) const
{
    QStringList list;
    for (const QString &name : m_order) {
        if (m_fields[name].scope == scope)
            list << name;
    }
    return list;
}

QString DocumentModel::text(const QString &name, std::source_location where) const
{
    const auto it = m_texts.constFind(name);
    if (it == m_texts.constEnd())
        throw UnknownFieldError(name, where);
    return it.value();
}

QString DocumentModel::textIfAny(const QString &name) const
{
    return m_texts.value(name);
}

void DocumentModel::setText(const QString &name, const QString &text, std::source_location where)
{
    auto it = m_texts.find(name);
    if (it == m_texts.end())
        throw UnknownFieldError(name, where);
    // An unchanged text emits nothing, so changed fires only on a real change.
    if (it.value() == text)
        return;
    it.value() = text;
    Q_EMIT changed(name);
}

void DocumentModel::setTextIfAny(const QString &name, const QString &text)
{
    if (has(name))
        setText(name, text);
}

bool DocumentModel::isChecked(const QString &name) const
{
    // Only the exact text "1" is checked; setChecked writes "1" or "0".
    return text(name) == kChecked;
}

void DocumentModel::setChecked(const QString &name, bool checked)
{
    setText(name, checked ? kChecked : QStringLiteral("0"));
}

std::optional<double> DocumentModel::number(const QString &name) const
{
    return Amounts::parse(text(name));
}

qint64 DocumentModel::integer(const QString &name) const
{
    // Text that is not a whole number gives 0.
    return text(name).trimmed().toLongLong();
}

QDate DocumentModel::date(const QString &name) const
{
    bool ok = false;
    const QDate date = Dates::fromMasked(text(name), &ok);
    // A text that does not parse through the mask gives an invalid QDate.
    return ok ? date : QDate();
}

QString DocumentModel::textOf(const QVariant &value)
{
    // Null or invalid values show as empty text, and doubles go through Amounts::plainText.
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

// Fields with no column, or whose column the record lacks, keep their text. Each text that changes
// emits changed.
void DocumentModel::show(Scope scope, const QSqlRecord &record)
{
    for (const QString &name : std::as_const(m_order)) {
        const Field &f = m_fields[name];
        if (f.scope != scope || f.column.isEmpty())
            continue;
        const int index = record.indexOf(f.column);
        if (index < 0)
            continue;
        const QVariant value = record.value(index);
        switch (f.kind) {
        case Kind::Date:
            setText(name, Dates::toMasked(Dates::fromDb(value)));
            break;
        case Kind::Check:
            setChecked(name, value.toBool());
            break;
        case Kind::Text:
            // A text field with groupedDecimals of 0 or more shows a non-null numeric value as
            // grouped text with that many decimals. Any other value goes through textOf.
            setText(name, f.groupedDecimals >= 0 && !value.isNull()
                                      && (isReal(value.metaType()) || isInteger(value.metaType()))
                              ? Amounts::groupedText(value.toDouble(), f.groupedDecimals)
                              : textOf(value));
            break;
        }
    }
}

void DocumentModel::showHeader()
{
    show(Scope::Header, m_workingCopy.header());
}

void DocumentModel::showRow()
{
    show(Scope::Row, m_workingCopy.row());
}

// Returns the name of the first field whose text does not fit its column, and an empty string when
// every field fits. The record may already be partly filled when it returns.
QString DocumentModel::collect(Scope scope, QSqlRecord &record) const
{
    for (const QString &name : m_order) {
        const Field &f = m_fields[name];
        if (f.scope != scope || f.column.isEmpty())
            continue;
        const int index = record.indexOf(f.column);
        if (index < 0)
            continue;
        const QString value = text(name);
        const QMetaType type = record.field(index).metaType();
        if (f.kind == Kind::Date) {
            // An empty or impossible date is stored as Null.
            bool ok = false;
            const QDate day = Dates::fromMasked(value, &ok);
            record.setValue(index, Dates::toDb(ok ? day : QDate()));
            continue;
        }
        if (f.kind == Kind::Check) {
            record.setValue(index, value == kChecked ? 1 : 0);
            continue;
        }
        if (value.trimmed().isEmpty()) {
            // A blank text becomes a null value of the column's type.
            record.setValue(index, QVariant(type));
            continue;
        }
        if (isReal(type)) {
            const auto amount = Amounts::parse(value);
            if (!amount)
                return name;
            record.setValue(index, *amount);
        } else if (isInteger(type)) {
            const auto whole = Amounts::parse(value);
            // A value that parses to 3.5 is refused for an integer column, while 3 is stored as 3.
            if (!whole || std::trunc(*whole) != *whole)
                return name;
            record.setValue(index, qint64(*whole));
        } else {
            record.setValue(index, value);
        }
    }
    return {};
}

} // namespace amb::invoicing
