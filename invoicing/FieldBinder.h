#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

class QLineEdit;

namespace amb::invoicing {

// Boxes bound to the columns of a record, as a data control binds its
// fields: show() puts the record's values into the boxes, collect() writes
// the boxes back into the record by the type of each column. Columns the
// record lacks are left alone, so one set of boxes serves kinds whose
// tables differ. Column names match without regard to letter case.
class FieldBinder
{
public:
    void bind(QLineEdit *box, const QString &column);
    void clear() { m_bindings.clear(); }

    void show(const QSqlRecord &record) const;
    // Writes the boxes into `record`. Returns the first box whose text is not
    // a value of its column's type (the record then holds what came before
    // it), null when every box was written.
    QLineEdit *collect(QSqlRecord &record) const;

    QString columnOf(const QLineEdit *box) const;

    // How a stored value is shown in a box: numbers as plain number text.
    static QString text(const QVariant &value);

private:
    struct Binding
    {
        QLineEdit *box;
        QString column;
    };
    QList<Binding> m_bindings;
};

} // namespace amb::invoicing
