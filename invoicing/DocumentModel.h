#pragma once

#include "Error.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace amb::invoicing {

// A field name the document model does not have.
class UnknownFieldError : public Error
{
public:
    explicit UnknownFieldError(const QString &name, std::source_location where = std::source_location::current())
        : Error(QStringLiteral("Campo del documento sconosciuto: \"%1\"").arg(name), where)
    {
    }
};

class WorkingCopy;

// The values of the document an editor shows: every field of its pages, by
// the name of the box that shows it, as the text the box shows. A field
// bound to a column takes its text from the working copy's header (or from
// its current row) and gives it back, converted to the column's type, when
// the document is stored; a field that is not bound (a code shown beside
// its hidden id, a decoded description, a search criterion) lives here
// only. The window's boxes show these texts and write back what is typed;
// nothing reads a value back from a box.
class DocumentModel : public QObject
{
    Q_OBJECT

public:
    enum class Scope { Search, Header, Row };
    enum class Kind { Text, Date, Check };

    struct Field
    {
        QString name;
        QString column; // "" = not bound
        Scope scope = Scope::Header;
        Kind kind = Kind::Text;
        // A stored amount shown with digit grouping and this many decimals; -1: plain number text.
        int groupedDecimals = -1;
    };

    explicit DocumentModel(WorkingCopy &workingCopy, QObject *parent = nullptr);

    WorkingCopy &workingCopy() const { return m_workingCopy; }

    void define(const Field &field);
    bool has(const QString &name) const { return m_fields.contains(name); }
    const Field *field(const QString &name) const;
    // The field bound to `column` in `scope`; null when none is.
    const Field *fieldOf(Scope scope, const QString &column) const;
    QStringList names(Scope scope) const;

    // The field's text. A name the document does not have is a fault of the
    // program (a misspelt or foreign field): it throws UnknownFieldError,
    // never reads as empty.
    QString text(const QString &name, std::source_location where = std::source_location::current()) const;
    // The text of a field the kind may lack: "" where it has none. For the
    // parts that serve kinds with and without the field.
    QString textIfAny(const QString &name) const;
    // Sets the text of a field; says so (changed) when the text is not the
    // one it had. An unknown name throws UnknownFieldError; setTextIfAny()
    // leaves a field the kind lacks alone.
    void setText(const QString &name, const QString &text,
                 std::source_location where = std::source_location::current());
    void setTextIfAny(const QString &name, const QString &text);
    bool isChecked(const QString &name) const;
    void setChecked(const QString &name, bool checked);
    // The text read as a number (Italian form), as a whole number (0 when it
    // is not one), and a date field's date (null when empty or impossible).
    std::optional<double> number(const QString &name) const;
    qint64 integer(const QString &name) const;
    QDate date(const QString &name) const;

    // The bound header fields from the working copy's header record, and the
    // bound row fields from its current or pending row.
    void showHeader();
    void showRow();

    // Writes the bound fields of a scope into `record` by the type of each
    // column (a field whose column the record lacks is left alone; an empty
    // text is Null; a date is stored as its ISO text, a check as 1 or 0).
    // Returns the first field whose text is not a value of its column's
    // type ("" when every field was written).
    QString collect(Scope scope, QSqlRecord &record) const;

    // How a stored value is shown as text: numbers as plain number text.
    static QString textOf(const QVariant &value);

Q_SIGNALS:
    void changed(const QString &name);

private:
    void show(Scope scope, const QSqlRecord &record);

    WorkingCopy &m_workingCopy;
    QHash<QString, Field> m_fields;
    QList<QString> m_order; // definition order
    QHash<QString, QString> m_texts;
};

} // namespace amb::invoicing
