/*
 * Moves values between a database record and the controls of a window, matching each column to a
 * control by object name with letter case ignored. load shows each field through displayText and
 * setControl. save reads every non-key column's control through controlText, turns its text into a
 * value by the column's declared type in storedValue, and updates the one row the key names inside
 * a transaction. Dates are dd/MM/yyyy on screen and ISO text in storage. clear and select act on
 * the controls alone.
 */
#include "FormFields.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace amb::base {

namespace {

QWidget *controlNamed(QWidget *window, const QString &name)
{
    // findChildren searches the whole tree below the window, so a control nested in panels or
    // pages is found; when two controls share a name, the first one found wins.
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

bool isIsoDate(const QString &text)
{
    // Static, so the pattern is built once; anchored at both ends, so ISO-looking text with
    // anything before or after it stays plain text.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
    return iso.match(text).hasMatch();
}

void setControl(QWidget *control, const QVariant &value)
{
    const QString text = FormFields::displayText(value);
    // Each branch is a distinct class, so only one applies; any other widget type is left
    // untouched.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // MatchFixedString compares the whole item text with case ignored, so stored text matches
        // an item that differs only in case.
        const int index = combo->findText(text, Qt::MatchFixedString);
        // An editable combo shows text that is not in its list; a fixed one gets index -1, showing
        // no selection rather than a wrong item.
        if (combo->isEditable() && index < 0)
            combo->setEditText(text);
        else
            combo->setCurrentIndex(index);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->isCheckable())
        button->setChecked(value.toInt() != 0);
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(value.toInt());
    else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(control))
        doubleSpin->setValue(value.toDouble());
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
}

// The control's value as text, and whether it is an input control at all.
bool controlText(QWidget *control, QVariant *value)
{
    // Labels are read only, so they give false here and save skips their columns; a checkable
    // button gives 1 or 0, which setControl reads back with toInt() != 0.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        *value = edit->text();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        *value = plain->toPlainText();
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        *value = rich->toPlainText();
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        *value = combo->currentText();
    else if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->isCheckable())
        *value = button->isChecked() ? 1 : 0;
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        *value = spin->value();
    else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(control))
        *value = doubleSpin->value();
    else
        return false;
    return true;
}

// The value to store for a control's text in a column of `type`.
QVariant storedValue(const QVariant &shown, const QString &type, const QString &column)
{
    // Non-text values from spin boxes and buttons are already typed and go in as they are.
    if (shown.typeId() != QMetaType::QString)
        return shown;
    const QString text = shown.toString();
    // A blank or all-space entry stores NULL in any column.
    if (text.trimmed().isEmpty())
        return QVariant();
    const QString upper = type.toUpper();
    // The declared type is searched, not compared, so INTEGER, BIGINT and REAL all count as
    // numeric.
    if (upper.contains(QLatin1String("INT")) || upper.contains(QLatin1String("REAL"))) {
        const auto number = Amounts::parse(text);
        if (!number)
            throw DbError(QStringLiteral("Valore non numerico per %1: %2").arg(column, text));
        if (upper.contains(QLatin1String("INT"))) {
            // The text "3,5" in an INTEGER column parses to 3.5, which differs from qint64(3.5) =
            // 3, so it is refused instead of being cut down to 3.
            if (*number != qint64(*number))
                throw DbError(QStringLiteral("Valore non intero per %1: %2").arg(column, text));
            return qint64(*number);
        }
        return *number;
    }
    // Any other column keeps the text itself, unless it reads as a display date, which is stored
    // in ISO form.
    const QDate date = Dates::fromDisplay(text);
    return date.isValid() ? QVariant(Dates::toIso(date)) : QVariant(text);
}

} // namespace

QString FormFields::displayText(const QVariant &value)
{
    // Null and invalid values both show as empty text.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double)
        return Amounts::plainText(value.toDouble());
    const QString text = value.toString();
    if (isIsoDate(text))
        return Dates::toDisplay(Dates::fromIso(text));
    return text;
}

void FormFields::load(QWidget *window, const QSqlRecord &record)
{
    if (!window)
        return;
    // Fields without a matching control are skipped, so a window may show only some of the
    // record's columns.
    for (int i = 0; i < record.count(); ++i) {
        if (QWidget *control = controlNamed(window, record.fieldName(i)))
            setControl(control, record.value(i));
    }
}

void FormFields::save(const QSqlDatabase &database, QWidget *window, const QString &table, const QVariantMap &key)
{
    if (!window || key.isEmpty())
        throw DbError(QStringLiteral("Record da salvare non indicato"));
    // A name without a dot means a table of db::Data. The alias goes into the SQL as it stands, so
    // only the three known aliases get that far; any other throws first.
    const int dot = table.indexOf(QLatin1Char('.'));
    const QString alias = dot < 0 ? db::Data : table.left(dot);
    const QString name = dot < 0 ? table : table.mid(dot + 1);
    if (alias != db::Data && alias != db::User && alias != db::Local)
        throw DbError(QStringLiteral("Archivio non valido: %1").arg(alias));
    const QString qualified = alias + QLatin1Char('.') + Sql::identifier(name);

    QStringList assignments;
    QVariantList values;
    // table_info gives each column's name and declared type; storedValue converts by that type.
    const auto columns = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, Sql::identifier(name)));
    for (const QSqlRecord &column : columns) {
        const QString columnName = column.value(QStringLiteral("name")).toString();
        bool isKey = false;
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            isKey = isKey || it.key().compare(columnName, Qt::CaseInsensitive) == 0;
        // Key columns are never written, so the WHERE clause still finds the row that was loaded.
        QWidget *control = isKey ? nullptr : controlNamed(window, columnName);
        QVariant shown;
        if (!control || !controlText(control, &shown))
            continue;
        assignments << Sql::identifier(columnName) + QStringLiteral(" = ?");
        values << storedValue(shown, column.value(QStringLiteral("type")).toString(), columnName);
    }
    // With no control to save, it returns without touching the database and without checking that
    // the row exists.
    if (assignments.isEmpty())
        return;
    QStringList conditions;
    // Key values are appended after the SET values, matching the order of the placeholders in the
    // statement.
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        conditions << Sql::identifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    Transaction transaction(database);
    const int changed = Sql::change(database,
                                    QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                        .arg(qualified, assignments.join(QStringLiteral(", ")),
                                             conditions.join(QStringLiteral(" AND "))),
                                    values);
    // Zero changed rows throws before commit, so commit never runs for a row that is gone.
    if (changed == 0)
        throw DbError(QStringLiteral("Il record da salvare non esiste più"));
    transaction.commit();
}

void FormFields::clear(QWidget *panel)
{
    if (!panel)
        return;
    const auto children = panel->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            edit->clear();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(child))
            plain->clear();
        else if (auto *rich = qobject_cast<QTextEdit *>(child))
            rich->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(child)) {
            // Index -1 leaves no item selected; an editable combo also keeps typed text, so that
            // is cleared as well.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
        } else if (auto *button = qobject_cast<QAbstractButton *>(child); button && button->isCheckable()
                                                                          && !button->autoExclusive())
            button->setChecked(false);
    }
}

void FormFields::select(QWidget *control)
{
    if (!control)
        return;
    // Bring forward the pages that hold the control.
    for (QWidget *child = control; child && child->parentWidget(); child = child->parentWidget()) {
        // Walking up from the control, each stacked widget on the way shows the page that holds
        // it. When that stack belongs to a tab widget, the tab is switched too. Tabs nested in
        // other tabs are all brought forward, because the loop goes on to the top.
        if (auto *stack = qobject_cast<QStackedWidget *>(child->parentWidget())) {
            stack->setCurrentWidget(child);
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
        }
    }
    // Focus is set only after the pages are shown.
    control->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->selectAll();
}

} // namespace amb::base
