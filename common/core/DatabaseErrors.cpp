/*
 * Turns a failure the SQLite engine reported through Qt into an Italian message for the user.
 * EngineError::of reads the native result code and the engine's text from a QSqlError, and pairs
 * them with the file failure EngineFiles holds for that code. DatabaseErrors::message then picks
 * one message in a fixed order: busy first, then a temporary-file failure, then a full disk in the
 * archive folder, and finally the engine's primary result code. Constraint failures are read back
 * from the engine's text to name the table and columns; a duplicate document number goes to
 * registerBehind, which points the user at the register's counter.
 */
#include "DatabaseErrors.h"

#include "DocumentRegisters.h"
#include "EngineFiles.h"
#include "FileHandles.h"

#include <QRegularExpression>
#include <QSqlError>

#include <sqlite3.h>

namespace amb {

namespace {

// Closing advice added to some messages: kRetryLater after the busy message, kMaintenance after a
// damaged archive, and kUpdate after a missing table or column.
const QString kRetryLater = QStringLiteral("Attendere qualche istante e ripetere l'operazione.");
const QString kMaintenance = QStringLiteral("Far uscire tutte le postazioni ed eseguire \"Ripristino e Compressione "
                                            "Archivi\" dalla Manutenzione Archivi, oppure ripristinare l'ultima copia "
                                            "di sicurezza.");
const QString kUpdate = QStringLiteral("L'archivio non corrisponde a questa edizione del programma: eseguire "
                                       "\"Aggiornamento degli Archivi ad una Nuova Versione\" dalla Manutenzione Archivi.");

// "UNIQUE constraint failed: T.a, T.b" -> {"T.a", "T.b"}
QStringList constraintNames(const QString &text)
{
    // `colon` is where the phrase starts, not where its colon is, so mid skips the whole phrase.
    // Example: "UNIQUE constraint failed: T.a, T.b" leaves "T.a, T.b", which splits on commas into
    // "T.a" and " T.b".
    const int colon = text.indexOf(QLatin1String("constraint failed: "));
    if (colon < 0)
        return {};
    QStringList names;
    const auto parts = text.mid(colon + int(qstrlen("constraint failed: "))).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString name = part.trimmed();
        // Keeps only a part with exactly one dot and no space. "data.T.a" (two dots) or a part
        // with more words after it is dropped, so text in another form gives fewer names or none.
        if (name.count(QLatin1Char('.')) == 1 && !name.contains(QLatin1Char(' ')))
            names << name;
    }
    return names;
}

// The name after "no such table: " / "no such column: ", without the alias
// of the database it was looked for in.
QString missingName(const QString &text, const QString &what)
{
    // Compiled once and shared by every call. The name runs up to the first whitespace, and only
    // the first "no such" in the text is looked at.
    static const QRegularExpression pattern(QStringLiteral("no such (table|column): ([^\\s]+)"));
    const auto match = pattern.match(text);
    // Asking for "table" on "no such column: x" gives "", so each caller only sees its own kind.
    if (!match.hasMatch() || match.captured(1) != what)
        return {};
    const QString name = match.captured(2);
    // A table loses its alias ("data.Clienti" gives "Clienti"); a column keeps every dot part it
    // was reported with.
    return what == QLatin1String("table") ? name.section(QLatin1Char('.'), -1) : name;
}

QString fieldList(const QStringList &columns)
{
    // One column gives "il campo a"; several give "i campi a, b".
    if (columns.size() == 1)
        return QStringLiteral("il campo %1").arg(columns.first());
    return QStringLiteral("i campi %1").arg(columns.join(QStringLiteral(", ")));
}

QString constraintMessage(const EngineError &error)
{
    // Both are empty when the engine's text is not of the "constraint failed: T.a" form.
    const QString table = error.constraintTable();
    const QStringList columns = error.constraintColumns();
    switch (error.code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        // The table must be one DocumentRegisters knows, and NumInt must be among the columns (any
        // letter case). A plain retry would hit the same number again, so the message points at
        // the register instead.
        if (DocumentRegisters::ofTable(table) && columns.contains(QStringLiteral("NumInt"), Qt::CaseInsensitive))
            return DatabaseErrors::registerBehind(table);
        // No table could be read from the text, so the message cannot name one.
        if (table.isEmpty())
            return QStringLiteral("Dato già presente in archivio: l'operazione non è stata eseguita.\n"
                                  "Correggere il dato ripetuto e riprovare.");
        return QStringLiteral("Dato già presente in archivio (tabella %1, %2): l'operazione non è stata eseguita.\n"
                              "Correggere il dato ripetuto e riprovare.")
            .arg(table, fieldList(columns));
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("Dato obbligatorio mancante (tabella %1, %2): l'operazione non è stata eseguita.\n"
                              "Completare il dato e riprovare.")
            .arg(table, fieldList(columns));
    // The text is the engine's report for a refusal raised by a trigger. When it is blank, control
    // breaks out to the general message at the end.
    case SQLITE_CONSTRAINT_TRIGGER:
        // A rule of the archive itself refused the change, in its own words.
        if (!error.text.trimmed().isEmpty())
            return error.text.trimmed();
        break;
    default:
        break;
    }
    return QStringLiteral("Dato non accettato dall'archivio: l'operazione non è stata eseguita.\n"
                          "Controllare i dati inseriti e riprovare.");
}

// The line that ends a message with the system's own words, "" when the
// system gave none.
QString systemLine(const EngineFileFailure &file)
{
    // A systemError of 0 means the system gave no reason.
    if (file.systemError == 0)
        return {};
    return QStringLiteral("\nMessaggio del sistema: %1.").arg(files::systemError(file.systemError));
}

// Whether the system refused a write for want of room (a full disk, a
// quota), as the engine's "disk is full" says even when the system gave no
// reason (a write cut short).
bool outOfRoom(const EngineError &error, const EngineFileFailure &file)
{
    // Example: systemError 0 with a primary code of SQLITE_FULL counts as out of room. A nonzero
    // systemError that noRoom rejects does not count, even with SQLITE_FULL.
    return files::noRoom(file.systemError) || (file.systemError == 0 && error.primaryCode() == SQLITE_FULL);
}

// One of the engine's temporary files could not be made or written: the
// archive has nothing to do with it, the temporary folder has.
QString temporaryFolderMessage(const EngineError &error, const EngineFileFailure &file)
{
    const QString folder = files::shown(file.folder);
    const QString failed = QStringLiteral("l'archivio non vi può ordinare o raccogliere i dati e l'operazione non è "
                                          "stata eseguita.\n");
    // There are three cases: the folder cannot be used at all, the folder is full on the archive's
    // own disk, or the folder is full elsewhere.
    if (!outOfRoom(error, file)) {
        return QStringLiteral("Impossibile usare la cartella dei file temporanei \"%1\": ").arg(folder) + failed
               + QStringLiteral("Controllare la cartella, oppure impostare la variabile TMPDIR a un'altra cartella e "
                                "riavviare il programma.")
               + systemLine(file);
    }
    // Freeing space on that disk helps the archive as well, and moving TMPDIR only helps if the
    // new folder is on another disk.
    if (file.onArchiveDisk) {
        return QStringLiteral("La cartella dei file temporanei \"%1\", sullo stesso disco dell'archivio, è piena: ")
                   .arg(folder)
               + failed
               + QStringLiteral("Liberare spazio su quel disco, oppure impostare la variabile TMPDIR a una cartella su "
                                "un altro disco con spazio libero e riavviare il programma.")
               + systemLine(file);
    }
    return QStringLiteral("La cartella dei file temporanei \"%1\" è piena: ").arg(folder) + failed
           + QStringLiteral("Liberare spazio in quella cartella, oppure impostare la variabile TMPDIR a una cartella "
                            "con spazio libero e riavviare il programma.")
           + systemLine(file);
}

// A file of an archive the system did not let the engine open: named, with
// the system's reason. A journal is the archive's own: it may hold changes
// the archive needs, so it is never to be taken away.
QString unopenedFileMessage(const EngineFileFailure &file)
{
    const QString path = files::shown(file.unopened);
    const QString reason = files::systemError(file.systemError);
    static const QLatin1String kJournal("-journal");
    // The archive's path is the journal's path without "-journal": "x.mdb-journal" gives "x.mdb".
    if (file.unopened.endsWith(kJournal)) {
        return QStringLiteral("Impossibile aprire il giornale %1 dell'archivio %2 (errore del sistema: %3): "
                              "l'archivio vi annota le modifiche mentre le fa, e senza di esso non ne può fare "
                              "né leggere quelle rimaste a metà.\nDare all'utente il permesso di leggere e scrivere "
                              "il file, senza toglierlo, poi riprovare.")
            .arg(path, files::shown(file.unopened.chopped(kJournal.size())), reason);
    }
    return QStringLiteral("Impossibile aprire il file %1 (errore del sistema: %2).\nDare all'utente il permesso di "
                          "leggere e scrivere il file e la sua cartella, poi riprovare.")
        .arg(path, reason);
}

QString genericMessage(const EngineError &error)
{
    // A missing table is checked before a missing column. Either one means the archive is older or
    // newer than this program, hence kUpdate.
    const QString table = missingName(error.text, QStringLiteral("table"));
    if (!table.isEmpty())
        return QStringLiteral("Tabella %1 non trovata nell'archivio.\n").arg(table) + kUpdate;
    const QString column = missingName(error.text, QStringLiteral("column"));
    if (!column.isEmpty())
        return QStringLiteral("Campo %1 non trovato nell'archivio.\n").arg(column) + kUpdate;
    return QStringLiteral("Errore dell'archivio: l'operazione non è stata eseguita.");
}

} // namespace

bool EngineError::isBusy() const
{
    // Both codes mean another connection holds the lock. Checking the primary code covers every
    // extended busy or locked code.
    return primaryCode() == SQLITE_BUSY || primaryCode() == SQLITE_LOCKED;
}

bool EngineError::isDuplicateKey() const
{
    // Compares the extended code, so a plain SQLITE_CONSTRAINT or a NOT NULL failure is not a
    // duplicate.
    return code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
}

QString EngineError::constraintTable() const
{
    const QStringList names = constraintNames(text);
    // The table part of the first name: "T.a" gives "T".
    return names.isEmpty() ? QString() : names.first().section(QLatin1Char('.'), 0, 0);
}

QStringList EngineError::constraintColumns() const
{
    QStringList columns;
    // Everything after the first dot of each name: "T.a, T.b" gives {"a", "b"}.
    for (const QString &name : constraintNames(text))
        columns << name.section(QLatin1Char('.'), 1);
    return columns;
}

EngineError EngineError::of(const QSqlError &error)
{
    EngineError engine;
    bool ok = false;
    // A code that is not a number, or is 0 or negative, is kept as 0.
    const int code = error.nativeErrorCode().toInt(&ok);
    engine.code = ok && code > 0 ? code : 0;
    // Prefers the engine's own text, and falls back to Qt's text when the engine gave none.
    engine.text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Attaches the file failure EngineFiles holds for this code. Later checks test `file` before
    // using it.
    engine.file = EngineFiles::takeFailure(engine.code);
    return engine;
}

QString DatabaseErrors::busy()
{
    return QStringLiteral("Archivio occupato da un'altra postazione: l'operazione non è stata eseguita.\n") + kRetryLater;
}

QString DatabaseErrors::registerBehind(const QString &documentsTable, qint64 number)
{
    const auto found = DocumentRegisters::ofTable(documentsTable);
    // A table unknown to DocumentRegisters is shown by its own name.
    const QString name = found ? found->description : documentsTable;
    // Example: number 125 gives "Il numero 125 del registro ..." and asks to raise the counter to
    // at least 125. With 0 or less, no number is named, and the user is only asked to correct the
    // counter.
    const QString clash = number > 0
                              ? QStringLiteral("Il numero %1 del registro \"%2\" è già usato da un documento registrato")
                                    .arg(number)
                                    .arg(name)
                              : QStringLiteral("Il numero dato dal registro \"%1\" è già usato da un documento registrato")
                                    .arg(name);
    const QString correction =
        number > 0 ? QStringLiteral("portare l'Ultimo Numero Utilizzato del registro \"%1\" almeno a %2").arg(name).arg(number)
                   : QStringLiteral("correggere l'Ultimo Numero Utilizzato del registro \"%1\"").arg(name);
    return clash + QStringLiteral(": il numeratore è rimasto indietro rispetto ai documenti in archivio, e ogni nuovo "
                                  "tentativo darebbe lo stesso errore.\nIn \"Numeratori\" ")
           + correction + QStringLiteral(", poi salvare di nuovo.");
}

QString DatabaseErrors::message(const EngineError &error)
{
    // Busy comes first so the user is told to retry. A temporary-file failure is handled before
    // the out-of-room check, so a full temporary folder is not blamed on the archive folder.
    if (error.isBusy())
        return busy();
    if (error.file && error.file->temporary)
        return temporaryFolderMessage(error, *error.file);
    // Only reached for archive files, so the message names the folder of the archives.
    if (error.file && outOfRoom(error, *error.file)) {
        return QStringLiteral("Spazio su disco esaurito nella cartella degli archivi \"%1\": l'archivio non può "
                              "crescere e l'operazione non è stata eseguita.\nLiberare spazio sul disco e riprovare.")
                   .arg(files::shown(error.file->folder))
               + systemLine(*error.file);
    }
    switch (error.primaryCode()) {
    case SQLITE_CONSTRAINT:
        return constraintMessage(error);
    case SQLITE_NOTADB:
        return QStringLiteral("Il file non è un archivio del programma, oppure è cifrato o danneggiato.\n"
                              "Controllare il file indicato o ripristinare l'ultima copia di sicurezza.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Archivio danneggiato: l'operazione non è stata eseguita.\n") + kMaintenance;
    case SQLITE_FULL:
        return QStringLiteral("Spazio su disco esaurito: l'archivio non può crescere e l'operazione non è stata "
                              "eseguita.\nLiberare spazio sul disco e riprovare.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Archivio in sola lettura: l'operazione non è stata eseguita.\n"
                              "Controllare i permessi del file e della cartella degli archivi.");
    case SQLITE_CANTOPEN:
        // Names the file and the system's reason when EngineFiles recorded which file failed to
        // open.
        if (error.file && !error.file->unopened.isEmpty())
            return unopenedFileMessage(*error.file);
        return QStringLiteral("Impossibile aprire l'archivio: controllare che il file esista e che la cartella "
                              "degli archivi sia raggiungibile e scrivibile.");
    case SQLITE_IOERR:
        return QStringLiteral("Errore di lettura o scrittura dell'archivio: l'operazione non è stata eseguita.\n"
                              "Controllare il disco o la connessione alla cartella condivisa e riprovare.")
               + (error.file ? systemLine(*error.file) : QString());
    case SQLITE_NOMEM:
        return QStringLiteral("Memoria insufficiente: l'operazione non è stata eseguita.\n"
                              "Chiudere qualche finestra o programma e riprovare.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Operazione sull'archivio interrotta: nulla è stato modificato.");
    default:
        // Also covers a code of 0. Here the message depends only on the engine's text.
        return genericMessage(error);
    }
}

} // namespace amb
