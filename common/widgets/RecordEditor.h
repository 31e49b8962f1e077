#pragma once

#include "AmbrivoWidgets.h"
#include "Error.h"
#include "IBase.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace amb {

// One column as a record form shows and checks it.
struct FieldSpec
{
    enum class Kind { Text, Integer, Number, Date, Flag, Password };
    // Which of the base object's key filters the box's keys pass through:
    // by the kind (digits for whole numbers and dates, decimals for
    // numbers, text otherwise), none, or the one named.
    enum class Filter { ByKind, None, Digit, Number, Text };

    QString column;
    QString caption;
    Kind kind = Kind::Text;
    bool required = false;
    bool key = false;       // part of the table's key
    bool autoKey = false;   // numbered by the database (id): never typed
    bool unique = false;    // no two records with the same value
    bool readOnly = false;  // shown, never typed (filled by the program)
    bool inGrid = true;     // shown in the list
    int maxLength = 0;      // 0: no limit
    Filter filter = Filter::ByKind;
    bool selectOnFocus = false; // the box selects its text when it gets the focus
    // A number shown with digit grouping and as many decimals as this
    // column of the same record says ("1.936,27"); "" shows plain number text.
    QString decimalsColumn;
};

// The rows that belong to a record (price-list rows, document rows): the
// child table shares the parent's key columns and numbers its rows.
struct RowsSpec
{
    QString table;
    QStringList linkColumns;  // the row's columns that tie it to its record
    QStringList parentColumns; // the record's columns they hold (the same names when empty)
    QString lineColumn;       // "Riga", renumbered 1..n at save; "" when none
    QList<FieldSpec> fields;  // the row's own columns
};

// What a record form edits: one table of one database (alias "usr" or
// "data"), its columns, order, a fixed condition and the lock texts.
struct FormSpec
{
    QString alias = QStringLiteral("data");
    QString table;
    QString caption;
    QList<FieldSpec> fields;
    QString orderBy;
    QList<QPair<QString, QVariant>> condition; // column = value, all must hold
    QString lockModule = QStringLiteral("MODULO BASE");
    QString lockDescription;
    bool allowNew = true;
    bool allowDelete = true;
    std::optional<RowsSpec> rows;

    const FieldSpec *field(const QString &column) const;
    QStringList keyColumns() const;
};

inline QStringList parentLinkColumns(const RowsSpec &rows)
{
    return rows.parentColumns.isEmpty() ? rows.linkColumns : rows.parentColumns;
}

// Why a record form does not store or delete what it was asked to: a check
// of what was typed, a rule of the table (a VAT code that stored documents
// use keeps its rate and stays in its table), a failure of the archive. It
// leaves everything as stored. `column` names the box at fault, "" for none
// and "<row>:<column>" for a row's. How the form shows it is the refusal's
// own: on the status line, or whole in a message box.
class AMB_WIDGETS_EXPORT Refusal : public Error
{
public:
    enum class Display { StatusLine, MessageBox };

    explicit Refusal(const QString &message, const QString &column = QString(), Display display = Display::StatusLine,
                     std::source_location where = std::source_location::current());
    QString column() const { return m_column; }
    Display display() const { return m_display; }

private:
    QString m_column;
    Display m_display;
};

// The record-form logic without its window: the records of a table, a
// browse / edit / new state, the lock and the editing counter, checks of
// what was typed, and saving in one transaction.
class AMB_WIDGETS_EXPORT RecordEditor
{
public:
    enum class State { Browse, Edit, New };

    // Typed values: column -> text as shown in its box. For a password
    // column, the two texts typed are passed as "<column>" and "<column>#2".
    using Typed = QMap<QString, QString>;
    using Rows = QList<Typed>;

    // Hooks of the forms that need more than the columns: defaults of a new
    // record, and the last word before a save (numbering, totals). The save
    // hook runs inside the save's transaction and may change the values.
    using NewHook = std::function<void(Typed &values)>;
    using SaveHook = std::function<void(State state, QVariantMap &values, QList<QVariantMap> &rows)>;
    // A window's own checks, run first at a save: the refusal of what may
    // not be stored, none when it may. They may rewrite what was typed (a
    // default, a number in its format).
    using CheckHook = std::function<std::optional<Refusal>(State state, Typed &typed)>;
    // Runs once a save is stored, with the values written, before the lock
    // is released.
    using SavedHook = std::function<void(const QVariantMap &values)>;
    // A window's last word on deleting a record: it refuses by raising
    // Refusal. Asked before the user is (removalRefusal), and again inside
    // the delete's transaction, where nothing can change its answer before
    // the record is gone.
    using RemoveHook = std::function<void(const QSqlRecord &record)>;

    RecordEditor(IBase *base, FormSpec spec);
    ~RecordEditor();

    const FormSpec &spec() const { return m_spec; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }

    void setNewHook(NewHook hook) { m_newHook = std::move(hook); }
    void setSaveHook(SaveHook hook) { m_saveHook = std::move(hook); }
    void setCheckHook(CheckHook hook) { m_checkHook = std::move(hook); }
    void setSavedHook(SavedHook hook) { m_savedHook = std::move(hook); }
    void setRemoveHook(RemoveHook hook) { m_removeHook = std::move(hook); }

    // The records, read fully. Throws DbError.
    void reload();
    int count() const { return int(m_records.size()); }
    int currentIndex() const { return m_current; }
    bool setCurrentIndex(int index);
    QSqlRecord record(int index) const;
    QSqlRecord currentRecord() const;
    // The current record's values as shown (dates dd/MM/yyyy, numbers plain,
    // passwords never).
    Typed currentTexts() const;
    Rows currentRows() const;
    static QString textOf(const FieldSpec &field, const QVariant &value);
    // The field's text from its record (a number with a decimals column is grouped).
    static QString textOf(const FieldSpec &field, const QSqlRecord &record);
    // Finds a record by its key values; true when found and made current.
    bool findKey(const QVariantMap &key);

    // Takes the lock and enters edit; false (with the holder told) when refused
    // or when the record is no longer stored. Throws DbError when it cannot be read.
    bool beginEdit();
    // Enters new with the defaults of the new-record hook.
    Typed beginNew();
    // Leaves edit or new without saving, releasing the lock.
    void cancel();

    // Checks and stores the typed values (and rows); true when stored.
    // Otherwise the state is unchanged, nothing is stored, and `refusal`
    // says why, unless there was nothing to say (not editing). `typed` comes
    // back as the checks left it. A column missing from `typed` keeps its
    // stored value.
    bool save(Typed &typed, const Rows &rows, std::optional<Refusal> *refusal);

    // Why the current record may not be deleted (the remove hook's refusal,
    // or the archive's failure to tell); none when it may.
    std::optional<Refusal> removalRefusal() const;
    // Deletes the current record (and its rows) under a delete lock test;
    // the caller has already asked the user. False with no refusal when the
    // lock was refused (its holder told) or there is nothing to delete.
    bool remove(std::optional<Refusal> *refusal);

    // Tests: a step run by a save and by a deletion once their checks have
    // passed, right before their transaction begins (another workstation's
    // change at that moment).
    static void setBeforeTransactionHook(std::function<void()> hook);

    LockRequest lockRequest(LockMode mode) const;

private:
    QVariant storedValue(const FieldSpec &field, const QString &text, QString *message) const;
    // The values to store of what was typed; raises Refusal naming the box
    // at fault, or the row's (`row` from 0) when converting a row.
    QVariantMap convert(const QList<FieldSpec> &fields, const Typed &typed, bool isNew, int row = -1) const;
    void store(Typed &typed, const Rows &rows);
    QVariantMap keyOf(const QSqlRecord &record) const;
    void setState(State state);

    IBase *m_base;
    FormSpec m_spec;
    QList<QSqlRecord> m_records;
    int m_current = -1;
    State m_state = State::Browse;
    bool m_locked = false;
    NewHook m_newHook;
    SaveHook m_saveHook;
    CheckHook m_checkHook;
    SavedHook m_savedHook;
    RemoveHook m_removeHook;
};

} // namespace amb
