#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace amb::settings {

// One column the import fills: from the previous edition's column of the
// name `source`, or, when that is empty, with the fixed `constant`. A text
// column holds at most `width` characters (0: no limit): as Jet did, the
// import leaves out a row with a longer text, like any row the target refuses.
struct ImportColumn
{
    QString target;
    QString source;
    QVariant constant;
    int width = 0;
};

// One of the registries and code tables the import window offers: the box
// that ticks it, the previous edition's table it is copied from, column by
// column, the words of its message and what its zeroing keeps.
struct ImportTable
{
    QString box;      // "OpClienti"
    QString caption;  // "Clienti", the box's text
    QString target;   // the table of data.mdb
    QString source;   // the previous edition's table
    QList<ImportColumn> columns;
    QString kindText; // " Clienti su "
    QString keptCode; // the code the zeroing keeps ("DEP" of the depots), or ""
    // The zeroing keeps the VAT codes that stored documents use.
    bool keepsUsedVatCodes = false;
};

// The previous edition of the suite (AmbrivoIV.mdb): which of its tables
// fill which of ours, and the texts the import shows.
class PreviousEdition
{
public:
    // The nine tables, in the order they are imported and zeroed (and in
    // which the window shows their boxes, three columns of three).
    static const QList<ImportTable> &tables();
    static const ImportTable *table(const QString &box);

    // "Sono Stati Importati 3 Clienti su  5": the rows added, the kind, the
    // rows of the source after a blank.
    static QString importedMessage(const ImportTable &table, int added, qint64 sourceRows);

    // The message of a failed import: the fixed words, then which table and why.
    static QString failureMessage(const QString &caption, const QString &reason);

    static const QString kFileName;     // "AmbrivoIV.mdb"
    static const QString kFileFilter;   // the file dialog's filter
    static const QString kChooseFile;   // the prompt before the file dialog
    static const QString kNothingToImport;
    static const QString kNothingToClear;
    static const QString kClearQuestion;
    static const QString kClearDone;
    static const QString kUsedVatCodesKept; // said after kClearDone when codes were kept
    static const QString kFailure;
};

} // namespace amb::settings
