#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariantMap>

class QWidget;

namespace amb::base {

// Moves values between a record and the controls of a window that bear the
// record's column names (letter case ignored).
class FormFields
{
public:
    static void load(QWidget *window, const QSqlRecord &record);
    // Writes the controls back into the row of `table` ("alias.Table", or a
    // data.mdb table) that `key` names. Throws DbError when a value does not
    // fit its column or no row is there.
    static void save(const QSqlDatabase &database, QWidget *window, const QString &table, const QVariantMap &key);
    // Empties the input controls of a panel.
    static void clear(QWidget *panel);
    // Focus on the control with its text selected, bringing its page forward.
    static void select(QWidget *control);

    // How a stored value is shown: dates as dd/MM/yyyy, numbers as plain text.
    static QString displayText(const QVariant &value);
};

} // namespace amb::base
