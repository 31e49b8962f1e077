// The import from the previous edition: the window's boxes, prompt and file
// choice, every table's column mapping on a small previous edition in the
// SQLite format and in the Jet format it kept (rows the target refuses, or
// whose texts are too long, dropped; the message of each table), a source
// folder only read, a table missing or failing, files that cannot be
// imported, the
// zeroing, the row-by-row copy from a real Jet file, and Jet files that make
// libmdb loop, refused by the reader program's limits, the one that ended it
// told in the log.
#include "Importazione.h"
#include "JetReader.h"
#include "PreviousEditionFile.h"
#include "FormHandle.h"
#include "AsAnOrdinaryUser.h"
#include "TestFiles.h"
#include "LogCapture.h"
#include "RegistryImport.h"
#include "SettingsFixture.h"
#include "SettingsWindows.h"
#include "WindowChecks.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <dirent.h>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

namespace {

// Title of the application's own message boxes: the empty-selection notices, the errors and the
// zeroing question. The file prompt carries kProgramTitle instead.
const QString kAppTitle = QStringLiteral("Ambrivo V");
// Passed to the window and to the menu as the program's title; the file prompt shows it.
const QString kProgramTitle = QStringLiteral("Ambrivo V (programma)");

// A table of the previous edition as the tests write it.
struct SourceTable
{
    // Quoted in CREATE TABLE and INSERT, so lower and mixed case names such as "clienti" are kept
    // as written.
    QString name;
    // Pasted unchanged into CREATE TABLE.
    QString columns; // "Name TYPE, ..."
    // Bound by position, so each row holds one value per column, in column order.
    QList<QVariantList> rows;
};

// A default QVariant, which is bound as SQL NULL.
const QVariant null;

// The previous edition's tables: one row of each registry's codes already
// in the demo data (by another letter case, too), a row repeated, a code
// table row without a code, and no zones.
QList<SourceTable> previousEdition()
{
    // Against the demo data, the import keeps 2 agents of 3 (ag01 matches AG01), 2 articles of 3,
    // and 2 customers of 4 (c100 repeats C100, C001 already exists). It also keeps 1 depot of 2,
    // the single supplier, 1 VAT code of 3 (22 exists, one has no code), 1 sector of 2, 2 units of
    // 3 and no zones.
    return {
        {"Agenti",
         "CodiceAgente TEXT, RagioneSociale TEXT, Indirizzo1 TEXT, Indirizzo2 TEXT, Telefono TEXT, Fax TEXT, "
         "PartitaIVA TEXT, CodiceFiscale TEXT, email TEXT, http TEXT, Provvigione REAL, Note TEXT, Zona TEXT",
         {{"AG20", "Neri Paolo", "Via Manzoni 3 - MILANO", "Casella Postale 12", "02 4455667", "02 4455668",
           "01234567890", "NRIPLA60A01F205X", "p.neri@example.it", "www.neri.example.it", 4.5, "Zona Lodi", "MI"},
          {"ag01", "Rossi Giovanni (vecchio)", null, null, null, null, null, null, null, null, 5, null, null},
          {"AG21", "Galli Sara", null, null, null, null, null, null, null, null, null, null, null}}},
        {"Articoli",
         "CodiceArticolo TEXT, Descrizione TEXT, Prezzo1 REAL, Euro1 REAL, PrezzoDiAcquisto REAL, "
         "PrezzoDiAcquistoEuro REAL, ScortaMinima REAL, ScortaMassima REAL, Note TEXT, Prezzo2 REAL",
         {{"TUBO20", "Tubo corrugato 20 mm", 1936, 1.0, 968, 0.5, 10, 200, "Rotoli da 50 m", 2500},
          {"cav2.5", "Cavo doppione", 1, 1, 1, 1, 1, 1, null, null},
          {"SCAT503", "Scatola 503", 3873, 2.0, null, null, null, null, null, null}}},
        {"clienti",
         "CodiceCliente TEXT, RagioneSociale TEXT, Indirizzo1 TEXT, Indirizzo2 TEXT, Telefono TEXT, Fax TEXT, "
         "PartitaIVA TEXT, CodiceFiscale TEXT, Contatto TEXT, email TEXT, http TEXT, ScontoPercentuale REAL, "
         "Fido REAL, Provvigione REAL, Esenzione TEXT, EsenteDaIVA INTEGER, Note TEXT, Citta TEXT",
         {{"C100", "Ottica Lombarda S.r.l.", "Via Dante 5", "Magazzino Via Volta 2", "02 5551234", "02 5551235",
           "01234567891", "01234567891", "Sig. Riva", "info@ottica.example.it", "www.ottica.example.it", 5, 10000,
           2.5, "Art. 8 c.1", 1, "Cliente storico", "MILANO"},
          {"C101", "Rossi Anna", "Via Roma 1", null, "039 111222", null, null, "RSSNNA80A41F704Y", null, null, null, 0,
           0, 0, null, 0, null, "MONZA"},
          {"c100", "Doppione di Ottica Lombarda", null, null, null, null, null, null, null, null, null, null, null,
           null, null, 0, null, null},
          {"C001", "Brambilla (vecchio)", null, null, null, null, null, null, null, null, null, null, null, null, null,
           0, null, null}}},
        {"Depositi", "CodiceDeposito TEXT, Indirizzo1 TEXT, Telefono TEXT, Fax TEXT, Contatto TEXT",
         {{"DEP", "Via Vecchia 1", null, null, null},
          {"MAG2", "Via Milano 1 - LISSONE", "039 222", "039 223", "Sig. Bianchi"}}},
        {"fornitori",
         "CodiceFornitore TEXT, RagioneSociale TEXT, Indirizzo1 TEXT, Indirizzo2 TEXT, Telefono TEXT, Fax TEXT, "
         "Contatto TEXT, PartitaIVA TEXT, CodiceFiscale TEXT, email TEXT, http TEXT, Note TEXT",
         {{"F100", "Cavi Padani S.p.A.", "Via Emilia 100", null, "0523 111", "0523 112", "Uff. Acquisti",
           "09988776655", "09988776655", "ordini@cavipadani.example.it", null, "Consegna in 5 giorni"}}},
        {"IVA", "CodiceIVA TEXT, Descrizione TEXT, Aliquota REAL",
         {{"22", "Doppione 22%", 22}, {"19", "Aliquota 19%", 19}, {null, "Senza codice", 0}}},
        {"SettoriMerceologici", "ID TEXT, SettoreMerceologico TEXT", {{"ele", "Doppione"}, {"IDR", "Idraulica"}}},
        {"UnitaDiMisura", "Breve TEXT, Descrizione TEXT",
         {{"PZ", "Doppione"}, {"RT", "Rotoli"}, {"KM", "Chilometri"}}},
        {"zone", "ID TEXT, Zona TEXT", {}},
    };
}

// One message per ticked table, in box order: the rows added, the caption and the rows read, with
// two spaces after "su" as the window writes them.
const QStringList kImportedMessages = {
    QStringLiteral("Sono Stati Importati 2 Agenti su  3"),
    QStringLiteral("Sono Stati Importati 2 Articoli su  3"),
    QStringLiteral("Sono Stati Importati 2 Clienti su  4"),
    QStringLiteral("Sono Stati Importati 1 Depositi su  2"),
    QStringLiteral("Sono Stati Importati 1 Fornitori su  1"),
    QStringLiteral("Sono Stati Importati 1 Aliquote I.V.A. su  3"),
    QStringLiteral("Sono Stati Importati 1 Settori Merceologici su  2"),
    QStringLiteral("Sono Stati Importati 2 Unità di Misura su  3"),
    QStringLiteral("Sono Stati Importati 0 Zone su  0"),
};

// The window's check boxes in the import's order; theWindow expects them laid out in columns of
// three.
const QStringList kBoxes = {"OpAgenti", "OpArticoli", "OpClienti", "OpDepositi", "OpFornitori",
                            "OpIva",    "OpMerc",     "OpUnita",   "OpZone"};
// The target tables in the data schema whose rows targetContents() collects; their order only sets
// the order of that list.
const QStringList kTargets = {"Agenti", "Articoli", "Clienti", "Depositi", "Fornitori", "Iva", "SettMerc", "UM", "Zone"};

// The messages of an import that added no row, the sources counted as in `messages`.
QStringList noneAdded(QStringList messages)
{
    // Only the number after "Importati" changes, and the rows read are still counted. For example,
    // "Sono Stati Importati 2 Agenti su  3" becomes "Sono Stati Importati 0 Agenti su  3".
    for (QString &text : messages)
        text.replace(QRegularExpression(QStringLiteral("Importati \\d+")), QStringLiteral("Importati 0"));
    return messages;
}

// The message of an import stopped by what the file `path` holds: the file
// is blamed first, then named.
QString failure(const QString &detail, const QString &path)
{
    // The fixed warning and advice, a blank line, the detail, another blank line, then the path
    // after "File: ".
    return QStringLiteral("ATTENZIONE, Il File di Importazione è Errato o non correttamente funzionante.\n"
                          "Si Consiglia di Ritentare\n\n")
           + detail + QStringLiteral("\n\nFile: ") + path;
}

// The message of an import of `path` that could not read the file for a
// reason not in it: the reason first, the file named, nothing blamed on it.
QString notRead(const QString &detail, const QString &path)
{
    // The same tail as failure(), with no warning in front.
    return detail + QStringLiteral("\n\nFile: ") + path;
}

// The previous edition in the SQLite format, written in `journalMode`.
void writeEdition(const QString &path, const QList<SourceTable> &tables, const QString &journalMode = QStringLiteral("delete"))
{
    // The old file goes first, so the tables are created on an empty file and CREATE TABLE never
    // meets an existing table.
    QFile::remove(path);
    // A connection name of its own, so the station's connection is left alone.
    const QString connection = QStringLiteral("edition-writer");
    {
        // The inner scope ends the database handle and every query before removeDatabase below,
        // which needs the connection unused.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery mode(database);
        // The journal mode is set before any table exists, so the whole file is written in that
        // mode. theSourceFolderIsOnlyRead and aSourceWithChangesBesideItIsRefused depend on this.
        QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode)));
        mode.finish();
        for (const SourceTable &table : tables) {
            QSqlQuery create(database);
            QVERIFY2(create.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table.name, table.columns)),
                     qPrintable(create.lastError().text()));
            for (const QVariantList &row : table.rows) {
                QStringList marks;
                // One "?" per value: a row of 13 values gives an INSERT with 13 marks.
                for (int i = 0; i < row.size(); ++i)
                    marks << QStringLiteral("?");
                QSqlQuery insert(database);
                insert.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table.name, marks.join(',')));
                for (int i = 0; i < row.size(); ++i)
                    insert.bindValue(i, row.at(i));
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Drops every table named exactly `name`. The match is case-sensitive, so "fornitori" must be
// written as previousEdition() writes it.
QList<SourceTable> without(QList<SourceTable> tables, const QString &name)
{
    tables.removeIf([&name](const SourceTable &table) { return table.name == name; });
    return tables;
}

// The SHA-256 of the bytes followed by the modification time in milliseconds, so even a rewrite
// with the same bytes shows. An unreadable file gives an empty array, which equals only another
// empty one.
QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
           + QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}


// Standard error (file descriptor 2) sent to a file for a while, to tell how
// much was written there.
class StandardErrorCapture
{
public:
    // The capture starts at construction and lasts until release() or destruction.
    StandardErrorCapture()
    {
        // Without the file there is nowhere to send descriptor 2, so the program stops.
        if (!m_file.open())
            qFatal("cannot capture standard error");
        // Flushed first, so bytes already buffered go to the real standard error and not to the
        // file.
        std::fflush(stderr);
        // The original descriptor is kept to be put back. Descriptor 2 then points at the file,
        // for this process and for any child started meanwhile.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { release(); }

    // Gives standard error back; the bytes written to it meanwhile.
    qint64 release()
    {
        // m_saved is -1 once released, so a second call (the destructor after an explicit release)
        // only reports the size.
        if (m_saved >= 0) {
            // Flushed before switching back, so bytes buffered during the capture still land in
            // the file and are counted.
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        // The file starts empty, so its size is the number of bytes written while captured.
        return m_file.size();
    }

private:
    // Removed when the capture is destroyed.
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Watches, while it lives, the reader programs this test starts and keeps
// the largest resident memory any of them reached: its high-water mark, read
// every two milliseconds. The kernel's own record for ended children will
// not do: it also counts the copy of the test that each start forks, which in
// a sanitized build is far larger than any reader. A reader that grows past
// `endAboveMb` has passed its limit, which a reader never does: it is ended,
// so that a limit that fails cannot fill the machine's memory.
class ReaderMemoryWatch
{
public:
    // m_thread is declared after every member that watch() reads, so the thread starts with the
    // reader's path, the limit and both atomics already built.
    ReaderMemoryWatch(const QString &programFolder, qint64 endAboveMb)
        : m_reader(QFile::encodeName(QDir(programFolder).absoluteFilePath(QStringLiteral("AmbrivoJetReader")))),
          m_endAboveKb(endAboveMb * 1024),
          m_thread([this] { watch(); })
    {
    }
    // Stops and joins the thread if stop() was not called.
    ~ReaderMemoryWatch() { stop(); }

    // The largest memory (in MiB) a reader held until now.
    qint64 stop()
    {
        // joinable() guards against a second call. The flag is set before join(), so the loop ends
        // after its current sleep.
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        // Kilobytes become MiB by integer division: a high-water mark of 130000 kB gives 126.
        return m_largestKb / 1024;
    }

private:
    // Looks every two milliseconds until stopped, then once more, so a reader still alive when
    // stop() is called is also counted.
    void watch()
    {
        while (!m_stop) {
            lookAtChildren();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lookAtChildren();
    }

    void lookAtChildren()
    {
        // Without /proc nothing is measured, and the largest value stays 0.
        DIR *processes = ::opendir("/proc");
        if (!processes)
            return;
        while (const dirent *entry = ::readdir(processes)) {
            const std::string pid = entry->d_name;
            // Only entries whose names are all digits are processes.
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // Only once the child runs the reader: a forked copy of the
            // test still shows the test's program here.
            char program[4096];
            // readlink writes no terminating zero, so the returned length bounds the text. A
            // process that has gone, or whose link cannot be read, gives -1 and is skipped.
            const ssize_t length = ::readlink(("/proc/" + pid + "/exe").c_str(), program, sizeof program);
            // Any process running the reader program counts, whoever started it.
            if (length <= 0 || QByteArray(program, int(length)) != m_reader)
                continue;
            const long kb = highWaterKb("/proc/" + pid + "/status");
            if (kb > m_largestKb)
                m_largestKb = kb;
            // Above the limit the reader gets SIGKILL, which it can neither catch nor ignore.
            if (kb > m_endAboveKb)
                ::kill(std::stoi(pid), SIGKILL);
        }
        ::closedir(processes);
    }

    // Reads the VmHWM line of a process's status file, in kilobytes: its largest resident size so
    // far.
    static long highWaterKb(const std::string &status)
    {
        std::FILE *file = std::fopen(status.c_str(), "r");
        // The process may have ended since /proc was listed; it then counts as 0.
        if (!file)
            return 0;
        // Stays 0 when no VmHWM line is found.
        long kb = 0;
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(file);
        return kb;
    }

    // The absolute path as an encoded file name, compared byte for byte with each process's exe
    // link.
    const QByteArray m_reader;
    // endAboveMb times 1024, so 128 MB ends a reader above 131072 kB.
    const qint64 m_endAboveKb;
    // Set by stop() on the test's thread and read by the watching thread, hence atomic.
    // m_largestKb is likewise written by the watcher and read by stop().
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_largestKb{0};
    std::thread m_thread;
};

// jet3-types.mdb with one bit changed: a copy that makes libmdb's catalog
// reader loop for ever, filling memory and standard error.
QString loopingJetFile(const QString &folder, qint64 offset, int mask)
{
    QFile sample(QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb"));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = sample.readAll();
    // Flips the bits of `mask` in the byte at `offset`; every other byte stays as in the sample.
    bytes[offset] = char(bytes.at(offset) ^ mask);
    // The copy goes under Danneggiato in `folder`, with the previous edition's file name; the
    // folder is made first.
    const QString path = QDir(folder).filePath(QStringLiteral("Danneggiato/AmbrivoIV.mdb"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Returns an empty path if the copy cannot be opened or written in full; the callers QVERIFY
    // that it is not empty.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The bits of jet3-types.mdb that, changed one at a time, make libmdb loop.
const struct
{
    // Used in the data row names.
    const char *name;
    // The byte's position in the file and the bits to flip there, in the form loopingJetFile takes
    // them.
    qint64 offset;
    int mask;
} kLoopingBits[] = {
    {"page 20", 42425, 0x40},
    {"page 46", 95424, 0x01},
    {"page 48, row offsets", 99776, 0x02},
    {"page 48, row data", 100099, 0x80},
};
} // namespace

// Each test function starts on a freshly opened station with m_edition just written from
// previousEdition(). cleanup() closes the station and empties the temporary folder.
class TestImport : public QObject
{
    Q_OBJECT

private:
    // The station whose database holds the target tables in the data schema, and whose scripted
    // dialogs answer and record every box and file request.
    Workstation m_station;
    // Holds every file the tests write; it is emptied, not removed, after each test.
    QTemporaryDir m_dir;
    // The previous edition, written in SQLite format by init() for every test.
    QString m_edition;

    // The station's connection; the target tables are reached through it as data.<table>.
    QSqlDatabase database() const { return m_station.base->database(); }
    // The folder where PreviousEditionFile looks for the AmbrivoJetReader program.
    QString programFolder() const { return m_station.base->values().programFolder; }

    // The values of one row, "|" between them, NULL for Null.
    QString rowText(const QString &sql, const QVariantList &values = {}) const
    {
        // Only the first row is read; with group_concat, a whole set of codes becomes that one
        // row.
        const auto rows = Sql::records(database(), sql, values);
        if (rows.isEmpty())
            return QStringLiteral("<no row>");
        QStringList texts;
        for (int i = 0; i < rows.first().count(); ++i) {
            const QVariant value = rows.first().value(i);
            // NULL is written out so a null column can be told apart from an empty text.
            texts << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        }
        return texts.join(QLatin1Char('|'));
    }

    // Every row of the nine target tables, to tell whether anything changed.
    QStringList targetContents() const
    {
        // Each row becomes "Table:v1|v2|...", in kTargets order and the database's row order. Null
        // and empty values both come out empty here.
        QStringList contents;
        for (const QString &table : kTargets) {
            for (const QSqlRecord &row : Sql::records(database(), QStringLiteral("SELECT * FROM data.%1").arg(table))) {
                QStringList values;
                for (int i = 0; i < row.count(); ++i)
                    values << row.value(i).toString();
                contents << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        return contents;
    }

    // count(*) over data.<table>.
    int count(const QString &table) const { return m_station.count(QStringLiteral("SELECT count(*) FROM data.%1").arg(table)); }

    // The window takes the program title, which its file prompt shows.
    std::unique_ptr<Importazione> openWindow() const
    {
        auto window = std::make_unique<Importazione>(m_station.base.get(), kProgramTitle);
        window->show();
        return window;
    }

    static void tick(Importazione &window, const QStringList &boxes)
    {
        // A box name the window does not have fails the test and stops the ticking.
        for (const QString &name : boxes) {
            QCheckBox *box = window.box(name);
            QVERIFY2(box, qPrintable(name));
            // Ticks are only added, never cleared, so boxes ticked by an earlier call stay ticked.
            box->setChecked(true);
        }
    }

    // Ticks `boxes`, presses "Importa" and chooses `path`; the messages that followed the prompt.
    QStringList importFrom(Importazione &window, const QStringList &boxes, const QString &path)
    {
        tick(window, boxes);
        // Earlier boxes are forgotten, so the texts read below come from this import alone.
        m_station.dialogs->clear();
        // Queued for the import's file request. With nothing queued the choice comes back
        // cancelled, as theFileIsAskedFor shows.
        m_station.dialogs->answerFile(path);
        // Triggered directly; the import has run by the time trigger() returns, and its boxes are
        // already recorded.
        window.action(QStringLiteral("BImporta"))->trigger();
        QStringList texts = m_station.dialogs->texts();
        // Only the file prompt is removed. When nothing is ticked, the first text is the notice,
        // and it stays.
        if (!texts.isEmpty() && texts.first() == QLatin1String("Selezionare il Database di Ambrivo IV"))
            texts.removeFirst();
        return texts;
    }

    // The rows of the previous edition (of previousEdition() or of the Jet
    // file written by jet_edition.py) as every table's mapping stores them.
    void checkImportedRows() const
    {
        // Pairs of SQL and the expected row as rowText() writes it. AG01 and CAV2.5 keep the demo
        // data's values rather than the lower-case duplicates. TUBO20 gets DEP as its depot and no
        // unit or VAT codes. Esenzione goes into EsenteIVA and EsenteDaIVA into Esente, and the
        // customer's city leaves Localita1 empty.
        const struct
        {
            const char *sql;
            const char *row;
        } expected[] = {
            {"SELECT Codice, Denominazione, Indirizzo1, Indirizzo2, Telefono1, Fax, Piva, CodFiscale, EMAIL, HTTP, "
             "ProvvAg, Note FROM data.Agenti WHERE Codice = 'AG20'",
             "AG20|Neri Paolo|Via Manzoni 3 - MILANO|Casella Postale 12|02 4455667|02 4455668|01234567890|"
             "NRIPLA60A01F205X|p.neri@example.it|www.neri.example.it|4.5|Zona Lodi"},
            {"SELECT Denominazione, ProvvAg FROM data.Agenti WHERE Codice = 'AG01'", "Rossi Giovanni|5"},
            {"SELECT Codice, Descrizione, idDeposito, PrezzoVen, PrezzoVenEuro, PrezzoAcq, PrezzoAcqEuro, "
             "PuntoGiacenzaMinima, PuntoGiacenzaMax, Note, idUMVen, idUMAcq, idIvaVen, idIvaAcq "
             "FROM data.Articoli WHERE Codice = 'TUBO20'",
             "TUBO20|Tubo corrugato 20 mm|DEP|1936|1|968|0.5|10|200|Rotoli da 50 m|NULL|NULL|NULL|NULL"},
            {"SELECT idDeposito, PrezzoVenEuro, PrezzoAcq FROM data.Articoli WHERE Codice = 'SCAT503'", "DEP|2|NULL"},
            {"SELECT Descrizione FROM data.Articoli WHERE Codice = 'CAV2.5'", "Cavo unipolare FS17 2,5 mmq blu"},
            {"SELECT Codice, Denominazione, Indirizzo1, Indirizzo2, Telefono1, Fax, Piva, CodFiscale, ContattoCogn, "
             "EMAIL, HTTP, Sconto, Fido, ProvvAg, EsenteIVA, Esente, Note, Localita1, idStato1, idPv1, idCAP1, "
             "Localita2, idPagamento, idModPag, idAgente, idZona FROM data.Clienti WHERE Codice = 'C100'",
             "C100|Ottica Lombarda S.r.l.|Via Dante 5|Magazzino Via Volta 2|02 5551234|02 5551235|01234567891|"
             "01234567891|Sig. Riva|info@ottica.example.it|www.ottica.example.it|5|10000|2.5|Art. 8 c.1|1|"
             "Cliente storico|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"},
            {"SELECT Codice, Denominazione, Indirizzo2, Sconto, EsenteIVA, Esente FROM data.Clienti WHERE Codice = 'C101'",
             "C101|Rossi Anna|NULL|0|NULL|0"},
            {"SELECT Denominazione FROM data.Clienti WHERE Codice = 'C001'", "Elettroimpianti Brambilla S.n.c."},
            {"SELECT Codice, \"Desc\", Indirizzo, Telefono, FAX, Contatto FROM data.Depositi WHERE Codice = 'MAG2'",
             "MAG2|NULL|Via Milano 1 - LISSONE|039 222|039 223|Sig. Bianchi"},
            {"SELECT \"Desc\", Indirizzo FROM data.Depositi WHERE Codice = 'DEP'", "Deposito Principale|Via dell'Industria 7 - MONZA"},
            {"SELECT Codice, Denominazione, Indirizzo1, Indirizzo2, Telefono1, Fax, ContattoCogn, Piva, CodFiscale, "
             "EMAIL, HTTP, Note, Localita1, idPagamento FROM data.Fornitori WHERE Codice = 'F100'",
             "F100|Cavi Padani S.p.A.|Via Emilia 100|NULL|0523 111|0523 112|Uff. Acquisti|09988776655|09988776655|"
             "ordini@cavipadani.example.it|NULL|Consegna in 5 giorni|NULL|NULL"},
            {"SELECT Codice, \"Desc\", Perc FROM data.Iva WHERE Codice = '19'", "19|Aliquota 19%|19"},
            {"SELECT \"Desc\" FROM data.Iva WHERE Codice = '22'", "Aliquota Ordinaria 22%"},
            {"SELECT Codice, \"Desc\" FROM data.SettMerc WHERE Codice = 'IDR'", "IDR|Idraulica"},
            {"SELECT Codice, \"Desc\" FROM data.UM WHERE Codice = 'RT'", "RT|Rotoli"},
            {"SELECT group_concat(Codice) FROM (SELECT Codice FROM data.UM WHERE Codice IN ('KM', 'PZ') ORDER BY Codice)",
             "KM,PZ"},
        };
        // A failing QCOMPARE returns from this function only, so the callers check
        // QTest::currentTestFailed() afterwards.
        for (const auto &check : expected)
            QCOMPARE(rowText(QString::fromUtf8(check.sql)), QString::fromUtf8(check.row));
    }

private Q_SLOTS:
    void init()
    {
        // The file is written again for every test, so changes a test makes to it do not carry
        // over.
        m_station.open();
        m_edition = m_dir.filePath(QStringLiteral("AmbrivoIV.mdb"));
        writeEdition(m_edition, previousEdition());
    }

    void cleanup()
    {
        m_station.close();
        // Emptied and made again at the same path, which m_dir still owns and removes at the end.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // Checks the captions, the three-column layout and the button texts, and that an empty
    // selection only shows a notice.
    void theWindow()
    {
        const int open = m_station.base->openFormsCount();
        auto window = openWindow();
        QCOMPARE(m_station.base->openFormsCount(), open + 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Ambrivo V : Importazione da Ambrivo IV"));
        QCOMPARE(window->findChild<QGroupBox *>()->title(), QStringLiteral("TABELLE GESTIBILI"));
        // Three columns of three, in the order of the import.
        const QStringList captions = {"Agenti",   "Articoli",           "Clienti",         "Depositi", "Fornitori",
                                      "Aliquote IVA", "Sett. Merceologici", "Unità di Misura", "Zone"};
        for (int i = 0; i < kBoxes.size(); ++i) {
            QCheckBox *box = window->box(kBoxes.at(i));
            QCOMPARE(box->text(), captions.at(i));
            // Box i shares its x with the first box of its group of three and its y with the box
            // at i % 3. For example, OpIva (i = 5) sits under OpDepositi and level with OpClienti.
            QCOMPARE(box->x(), window->box(kBoxes.at(i - i % 3))->x());
            QCOMPARE(box->y(), window->box(kBoxes.at(i % 3))->y());
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(window->action(QStringLiteral("BImporta"))->text(), QStringLiteral("Importa"));
        QCOMPARE(window->action(QStringLiteral("BElimina"))->text(), QStringLiteral("Azzeramento Dati"));
        QCOMPARE(window->action(QStringLiteral("BEsci"))->text(), QStringLiteral("   Esci   "));
        // Both window checks come back empty.
        QVERIFY(hiddenTools(window.get()).isEmpty());
        QVERIFY(overlappingBoxes(window.get()).isEmpty());

        // Nothing ticked: each button says so and touches nothing.
        const QStringList before = targetContents();
        window->action(QStringLiteral("BImporta"))->trigger();
        window->action(QStringLiteral("BElimina"))->trigger();
        // Each button shows one information box; no file was asked for and no row changed.
        QCOMPARE(m_station.dialogs->boxes().size(), 2);
        QCOMPARE(m_station.dialogs->boxes().at(0).text, QStringLiteral("Selezionare le Tabelle da Importare"));
        QCOMPARE(m_station.dialogs->boxes().at(1).text, QStringLiteral("Selezionare le Tabelle da Azzerare i Dati"));
        for (const ScriptedDialogs::Box &box : m_station.dialogs->boxes()) {
            QCOMPARE(box.title, kAppTitle);
            QCOMPARE(box.icon, ui::Icon::Information);
        }
        QVERIFY(m_station.dialogs->fileRequests().isEmpty());
        QCOMPARE(targetContents(), before);

        // The window edits no record: no lock, not counted in edit.
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QVERIFY(window->close());
        window.reset();
        // The window leaves the open-forms count when it is destroyed.
        QCOMPARE(m_station.base->openFormsCount(), open);
    }

    void theMenuOpensItWithItsDatabaseOnly()
    {
        const int open = m_station.base->openFormsCount();
        {
            // The menu's window set. Destroying it at the end of the scope closes the window, and
            // the count falls back.
            SettingsWindows windows(m_station.base.get(), kProgramTitle);
            FormHandle *form = windows.form(QStringLiteral("importadati"));
            QVERIFY(form && form->Show());
            QCOMPARE(form->window()->objectName(), QStringLiteral("Importazione"));
            QCOMPARE(m_station.base->openFormsCount(), open + 1);
        }
        QCOMPARE(m_station.base->openFormsCount(), open);

        // data.mdb cannot be opened: the window says why and does not load.
        const QString dataPath = m_station.base->values().dataDbPath;
        // The database is closed and pointed at a file that does not exist, so the window's
        // database cannot be opened.
        m_station.base->closeDatabase();
        m_station.base->values().dataDbPath = m_dir.filePath(QStringLiteral("manca/data.mdb"));
        {
            SettingsWindows windows(m_station.base.get(), kProgramTitle);
            // Show() returns false, and the window is not counted.
            QVERIFY(!windows.form(QStringLiteral("importadati"))->Show());
        }
        QCOMPARE(m_station.dialogs->boxes().size(), 1);
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_station.base->openFormsCount(), open);
        // The real path is put back and the connection closed again, leaving the station for
        // cleanup() as the test found it.
        m_station.base->values().dataDbPath = dataPath;
        m_station.base->closeDatabase();
    }

    // Nothing is queued for the file request, so the choice comes back cancelled after the prompt.
    void theFileIsAskedFor()
    {
        auto window = openWindow();
        tick(*window, {QStringLiteral("OpZone")});
        const QStringList before = targetContents();
        window->action(QStringLiteral("BImporta"))->trigger();
        QCOMPARE(m_station.dialogs->boxes().size(), 1);
        const ScriptedDialogs::Box prompt = m_station.dialogs->boxes().first();
        QCOMPARE(prompt.text, QStringLiteral("Selezionare il Database di Ambrivo IV"));
        QCOMPARE(prompt.title, kProgramTitle);
        QCOMPARE(prompt.icon, ui::Icon::None);
        // A plain prompt: program title, no icon, only Ok, followed by the file request with its
        // name filter.
        QCOMPARE(prompt.buttons, ui::Buttons(ui::Button::Ok));
        QCOMPARE(m_station.dialogs->fileRequests().size(), 1);
        QCOMPARE(m_station.dialogs->fileRequests().first().filter, QStringLiteral("Database di Ambrivo IV (AmbrivoIV.mdb)"));
        // The choice cancelled: nothing else happens.
        QCOMPARE(targetContents(), before);
        // The tick survives the cancelled choice.
        QVERIFY(window->box(QStringLiteral("OpZone"))->isChecked());
    }

    void everyTableIsMapped()
    {
        auto window = openWindow();
        // Taken before the import, to show that reading changed neither the file's bytes nor its
        // time.
        const QByteArray source = fingerprint(m_edition);
        QCOMPARE(importFrom(*window, kBoxes, m_edition), kImportedMessages);
        // The first box is the prompt; every message after it has no title, no icon and only Ok.
        for (const ScriptedDialogs::Box &box : m_station.dialogs->boxes().mid(1)) {
            QCOMPARE(box.title, QString());
            QCOMPARE(box.icon, ui::Icon::None);
            QCOMPARE(box.buttons, ui::Buttons(ui::Button::Ok));
        }

        checkImportedRows();
        // checkImportedRows() cannot end this function, so it returns here after a failed row.
        if (QTest::currentTestFailed())
            return;
        // The source has no zones, so the demo data's three remain.
        QCOMPARE(count(QStringLiteral("Zone")), 3);

        // The same file again: every row is refused now, each source counted whole.
        const QStringList before = targetContents();
        // Every row is counted as read again, and none is added.
        QCOMPARE(importFrom(*window, kBoxes, m_edition), noneAdded(kImportedMessages));
        QCOMPARE(targetContents(), before);

        // The source is never changed, and no longer attached once the import is over.
        QCOMPARE(fingerprint(m_edition), source);
        // No database named "ambiv" is attached after the import.
        for (const QSqlRecord &row : Sql::records(database(), QStringLiteral("PRAGMA database_list")))
            QVERIFY(row.value(QStringLiteral("name")).toString() != QLatin1String("ambiv"));
        for (const QString &name : kBoxes)
            QVERIFY(window->box(name)->isChecked());
        // The ticks stay, and the progress bar is back at 0.
        QCOMPARE(window->progressBar()->value(), 0);
    }

    void aJetPreviousEditionIsImportedWhole()
    {
        // The previous edition's own Jet file (jet_edition.py): the same rows
        // as previousEdition(), typed as Jet typed them (money, yes/no, memo),
        // and a customer whose name is too long for the new name column.
        const QString folder = m_dir.filePath(QStringLiteral("Jet"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/AmbrivoIV.mdb");
        // Copied into a folder of its own, so any file the import left beside it would show up in
        // the listing.
        QVERIFY(QFile::copy(QStringLiteral(AMB_JET_EDITION), path));
        const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray source = fingerprint(path);
        QStringList messages = kImportedMessages;
        // The Jet file holds five customers. The fifth, C102, is left out because of its long
        // name, so 2 of 5 are added.
        messages[2] = QStringLiteral("Sono Stati Importati 2 Clienti su  5");

        auto window = openWindow();
        QCOMPARE(importFrom(*window, kBoxes, path), messages);
        checkImportedRows();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(count(QStringLiteral("Zone")), 3);
        QCOMPARE(rowText(QStringLiteral("SELECT count(*) FROM data.Clienti WHERE Codice = 'C102'")), QStringLiteral("0"));
        // The yes/no exemption went into Esente, the text into EsenteIVA.
        QCOMPARE(rowText(QStringLiteral("SELECT typeof(Esente), typeof(EsenteIVA) FROM data.Clienti WHERE Codice = 'C100'")),
                 QStringLiteral("integer|text"));

        const QStringList before = targetContents();
        QCOMPARE(importFrom(*window, kBoxes, path), noneAdded(messages));
        QCOMPARE(targetContents(), before);
        // Reading the Jet file left no file beside it and did not change the file itself.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
        QCOMPARE(fingerprint(path), source);
    }

    // With fornitori missing, the import stops at Fornitori. Agents and customers stay imported,
    // and the VAT codes after it are never read.
    void aMissingTableStopsTheImportThere()
    {
        writeEdition(m_edition, without(previousEdition(), QStringLiteral("fornitori")));
        auto window = openWindow();
        const int vatCodes = count(QStringLiteral("Iva"));
        const int suppliers = count(QStringLiteral("Fornitori"));
        const QStringList texts =
            importFrom(*window, {"OpAgenti", "OpClienti", "OpFornitori", "OpIva"}, m_edition);
        // Two results, then the failure; nothing appears for IVA.
        QCOMPARE(texts, (QStringList{kImportedMessages.at(0), kImportedMessages.at(2),
                                     failure(QStringLiteral("Tabella Fornitori: la tabella fornitori non è presente nel file."), m_edition)}));
        const ScriptedDialogs::Box error = m_station.dialogs->last();
        QCOMPARE(error.title, kAppTitle);
        QCOMPARE(error.icon, ui::Icon::Critical);
        // The tables before it stay imported, the rest are skipped; the ticks stay.
        QCOMPARE(m_station.value(QStringLiteral("SELECT count(*) FROM data.Clienti WHERE Codice IN ('C100', 'C101')")).toInt(), 2);
        // Neither the suppliers nor the VAT codes changed.
        QCOMPARE(count(QStringLiteral("Fornitori")), suppliers);
        QCOMPARE(count(QStringLiteral("Iva")), vatCodes);
        QVERIFY(window->box(QStringLiteral("OpIva"))->isChecked());
    }

    void aMissingColumnLeavesItsTableAsItWas()
    {
        QList<SourceTable> tables = previousEdition();
        for (SourceTable &table : tables) {
            if (table.name != QLatin1String("clienti"))
                continue;
            // Renames only the credit column of clienti, so exactly one mapped column is missing.
            table.columns.replace(QStringLiteral("Fido REAL"), QStringLiteral("Affidamento REAL"));
        }
        writeEdition(m_edition, tables);
        auto window = openWindow();
        const int customers = count(QStringLiteral("Clienti"));
        // Only the failure is shown: no customer is added, and the zones ticked after it are not
        // imported.
        QCOMPARE(importFrom(*window, {"OpClienti", "OpZone"}, m_edition),
                 QStringList{failure(QStringLiteral("Tabella Clienti: la colonna Fido non è presente nella tabella clienti."), m_edition)});
        // Not one customer was added.
        QCOMPARE(count(QStringLiteral("Clienti")), customers);
    }

    // A refused row undoes its whole table but not the tables imported before it, and the import
    // stops there.
    void aTableTheDatabaseRefusesIsLeftAsItWas()
    {
        // The database refuses the second new customer: the first does not stay either.
        Sql::exec(database(), QStringLiteral("CREATE TEMP TRIGGER refuse_c101 BEFORE INSERT ON data.Clienti "
                                             "WHEN NEW.Codice = 'C101' BEGIN SELECT RAISE(ABORT, 'cliente rifiutato'); END"));
        // A TEMP trigger lives on this connection only and fires on the attached data database's
        // table; it aborts the insert of C101.
        auto window = openWindow();
        const QString customers = rowText(QStringLiteral("SELECT group_concat(Codice) FROM data.Clienti"));
        // The Clienti message is the database's own text after "Tabella Clienti: ", with no
        // warning and no file named, and Zone never runs.
        QCOMPARE(importFrom(*window, {"OpAgenti", "OpClienti", "OpZone"}, m_edition),
                 (QStringList{kImportedMessages.at(0), QStringLiteral("Tabella Clienti: cliente rifiutato")}));
        // The customer codes are as before: C100, inserted before C101, was undone too.
        QCOMPARE(rowText(QStringLiteral("SELECT group_concat(Codice) FROM data.Clienti")), customers);
        QCOMPARE(rowText(QStringLiteral("SELECT Denominazione FROM data.Agenti WHERE Codice = 'AG20'")),
                 QStringLiteral("Neri Paolo"));
        // Dropped so that later statements on this connection are not refused.
        Sql::exec(database(), QStringLiteral("DROP TRIGGER temp.refuse_c101"));
    }

    // Each row gives the kind of file, its bytes and the reason shown. The kind is "" for no file,
    // "folder" for a directory, "closed" for a file with mode 0, and anything else for a plain
    // file. A reason starting with "!" is built with notRead(), the others with failure().
    void filesThatCannotBeImported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // A good edition is written only so its bytes can be taken for the damaged rows.
        const QString written = m_dir.filePath(QStringLiteral("written.mdb"));
        writeEdition(written, previousEdition());
        QFile good(written);
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray edition = good.readAll();
        QFile jet(QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb"));
        QVERIFY(jet.open(QIODevice::ReadOnly));
        const QByteArray jet3 = jet.readAll();
        QByteArray scrambled = edition;
        // Keeps the first 4096 bytes and overwrites the rest with 0x5a xor the byte's index, cut
        // to a char, so byte 4096 becomes 0x5a.
        for (int i = 4096; i < scrambled.size(); ++i)
            scrambled[i] = char(0x5a ^ i);
        const QString notADatabase = QStringLiteral("Il file non è un database.");
        const QString damaged = QStringLiteral("Il file è danneggiato o incompleto.");
        // Plain text is neither SQLite nor Jet, and an empty file is no database either.
        QTest::newRow("text") << "AmbrivoIV.mdb" << QByteArray("CodiceCliente;RagioneSociale\nC100;Ottica\n") << notADatabase;
        QTest::newRow("empty") << "AmbrivoIV.mdb" << QByteArray() << notADatabase;
        // Half of a valid file, or just its first 60 bytes, reads as damaged rather than as no
        // database.
        QTest::newRow("sqlite cut short") << "AmbrivoIV.mdb" << edition.left(edition.size() / 2) << damaged;
        QTest::newRow("sqlite header only") << "AmbrivoIV.mdb" << edition.left(60) << damaged;
        QTest::newRow("sqlite damaged") << "AmbrivoIV.mdb" << scrambled << damaged;
        // A Jet file cut at 100000 bytes is damaged. A whole Jet file from another program fails
        // at its first missing table.
        QTest::newRow("jet cut short") << "AmbrivoIV.mdb" << jet3.left(100000) << damaged;
        QTest::newRow("jet of another program") << "AmbrivoIV.mdb" << jet3
                                                << QStringLiteral("Tabella Agenti: la tabella Agenti non è presente nel file.");
        // Files the import cannot read, for reasons not in them: the reason
        // comes first, and nothing blames the file.
        QTest::newRow("missing") << "" << QByteArray() << QStringLiteral("!Impossibile aprire il file: file non trovato.");
        // A directory stands where the file should be.
        QTest::newRow("a folder") << "folder" << QByteArray()
                                  << QStringLiteral("!Impossibile aprire il file: non è un file.");
        // The good bytes with mode 0; the reason ends with the system's text for EACCES.
        QTest::newRow("no permission to read it")
            << "closed" << edition
            << QStringLiteral("!Impossibile aprire il file: %1.").arg(QString::fromLocal8Bit(std::strerror(EACCES)));
    }

    // Puts the row's file at Altro/AmbrivoIV.mdb and imports every table from it. It expects one
    // Critical message, no target row changed and the file as it was.
    void filesThatCannotBeImported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString path = m_dir.filePath(QStringLiteral("Altro/AmbrivoIV.mdb"));
        QDir().mkpath(QFileInfo(path).path());
        if (name == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (!name.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Taken before mode 0, while the file can still be read.
        const QByteArray source = fingerprint(path);
        if (name == QLatin1String("closed"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        auto window = openWindow();
        const QStringList before = targetContents();
        std::optional<testfiles::AsAnOrdinaryUser> ordinary;
        // The ordinary-user scope covers the import only.
        if (name == QLatin1String("closed"))
            ordinary.emplace();
        const QStringList shown = importFrom(*window, kBoxes, path);
        ordinary.reset();
        // Mode 0644 is put back so the fingerprint below can read the file.
        if (name == QLatin1String("closed"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        // A leading "!" marks a notRead() reason, and the mark itself is cut off.
        QCOMPARE(shown, QStringList{reason.startsWith(u'!') ? notRead(reason.mid(1), path) : failure(reason, path)});
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(targetContents(), before);
        QCOMPARE(fingerprint(path), source);
        // The import button stays enabled for another try.
        QVERIFY(window->action(QStringLiteral("BImporta"))->isEnabled());
    }

    // Rows alternate by bit. Even indexes end by time, with 1000 ms of quiet and 1024 MB of
    // memory; odd ones end by memory, with 128 MB and the quiet limit at INT_MAX.
    void aJetFileThatMakesTheReaderLoopIsRefused_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("quietMs");
        QTest::addColumn<int>("memoryMb");
        QTest::addColumn<QString>("ending");
        // Every other one ended by the time limit, the memory limit too far
        // off to be reached in a second; the others by the memory limit,
        // with no time limit: however slowly the machine lets the reader
        // fill its memory, only the memory limit can end it.
        const QString timeLimit = QStringLiteral("non ha dato dati per più di 1000 ms ed è stato fermato");
        const QString memoryLimit = QStringLiteral("ha esaurito il suo limite di memoria di 128 MB");
        int index = 0;
        for (const auto &bit : kLoopingBits) {
            // By index % 2, "page 20" gets the time limit, "page 46" the memory limit, and so on.
            if (index++ % 2 == 0)
                QTest::addRow("%s, time limit", bit.name) << bit.offset << bit.mask << 1000 << 1024 << timeLimit;
            else
                QTest::addRow("%s, memory limit", bit.name)
                    << bit.offset << bit.mask << std::numeric_limits<int>::max() << 128 << memoryLimit;
        }
    }

    // Runs the import directly, with the row's limits, and checks how the reader was ended. The
    // log, the waits, standard error, the memory reached and the untouched file are all checked.
    void aJetFileThatMakesTheReaderLoopIsRefused()
    {
        QFETCH(qint64, offset);
        QFETCH(int, mask);
        QFETCH(int, quietMs);
        QFETCH(int, memoryMb);
        QFETCH(QString, ending);
        const QString path = loopingJetFile(m_dir.path(), offset, mask);
        QVERIFY(!path.isEmpty());
        // Taken before reading, together with the folder listing, to show the file and its folder
        // untouched.
        const QByteArray source = fingerprint(path);
        const QStringList folder = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden);
        const QStringList before = targetContents();

        // Captured before the reader starts, so the reader inherits the file as its standard
        // error.
        StandardErrorCapture standardError;
        // The watch's kill threshold equals the reader's own limit, so it fires only if that limit
        // fails to hold.
        ReaderMemoryWatch memory(programFolder(), memoryMb);
        LogCapture log;
        // The memory limit is widened to qint64 before multiplying; 1024 MB is 1073741824 bytes.
        const auto file = PreviousEditionFile::open(path, database(), programFolder(),
                                                    JetReadLimits{quietMs, qint64(memoryMb) * 1024 * 1024});
        qint64 waits = 0;
        RegistryImport::Listener listener;
        // Counts the fileRead calls, each one a wait of the import on the reader.
        listener.fileRead = [&waits](qint64) { ++waits; };
        const auto failed = RegistryImport(database()).importTables(*file, PreviousEdition::tables(), listener);
        // Standard error is handed back before any check, so failure messages reach it.
        const qint64 written = standardError.release();
        const qint64 largestMb = memory.stop();

        QVERIFY(failed);
        QCOMPARE(failed->message(), failure(QStringLiteral("Il file è danneggiato o incompleto."), path));
        // The limit that ended the reader, as the import learnt it from the
        // reader's end and logged it.
        QVERIFY2(log.text().contains(QStringLiteral("[il programma AmbrivoJetReader %1]").arg(ending)),
                 qPrintable(log.text()));
        // The import waited on the reader at least once.
        QVERIFY(waits > 0);
        // Fewer than 4096 bytes reached standard error, so the loop's output never did.
        QVERIFY2(written < 4096, qPrintable(QString::number(written)));
        // A reader was seen (above 0) and never held more than the limit.
        QVERIFY2(largestMb > 0 && largestMb <= memoryMb, qPrintable(QString::number(largestMb)));
        QCOMPARE(targetContents(), before);
        QCOMPARE(fingerprint(path), source);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden), folder);
    }

    // m_dir holds no reader program, so a sound Jet file cannot be read.
    void aJetFileNeedsTheReaderProgram()
    {
        const QStringList before = targetContents();
        const auto file = PreviousEditionFile::open(QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb"), database(),
                                                    m_dir.path());
        const auto failed = RegistryImport(database()).importTables(*file, PreviousEdition::tables());
        QVERIFY(failed);
        // The file is sound: its reader is missing.
        QCOMPARE(failed->message(), notRead(QStringLiteral("Impossibile leggere il file: manca il programma "
                                                           "AmbrivoJetReader nella cartella del programma."),
                                            QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb")));
        // Nothing was imported.
        QCOMPARE(targetContents(), before);
    }

    // A reading ended from outside (the reader killed, a shutdown) says so
    // first: the file is sound, and nothing blames it.
    void aReadingEndedFromOutsideDoesNotBlameTheFile()
    {
        const QStringList before = targetContents();
        QTemporaryDir programFolder;
        const QString reader = programFolder.filePath(QStringLiteral("AmbrivoJetReader"));
        // A shell script in place of the reader that kills its own shell with SIGKILL, so it ends
        // by a signal before writing anything.
        testfiles::writeFile(reader, "#!/bin/sh\nkill -KILL $$\n");
        // Made executable, so the reader does start and is then killed.
        QVERIFY(::chmod(QFile::encodeName(reader).constData(), 0755) == 0);
        const QString path = QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb");
        const auto file = PreviousEditionFile::open(path, database(), programFolder.path());
        const auto failed = RegistryImport(database()).importTables(*file, PreviousEdition::tables());
        QVERIFY(failed);
        QCOMPARE(failed->message(), notRead(QStringLiteral("La lettura del file è stata interrotta prima della fine e "
                                                           "nulla è stato importato: si può riprovare."),
                                            path));
        QCOMPARE(targetContents(), before);
    }

    void theWindowRefusesAJetFileThatMakesTheReaderLoop()
    {
        // With the window's own limits, the message of a damaged file, and
        // the window ready for another try.
        const QString path = loopingJetFile(m_dir.path(), kLoopingBits[0].offset, kLoopingBits[0].mask);
        auto window = openWindow();
        const QStringList before = targetContents();
        // What the window shows while it waits (its events go on meanwhile).
        QString shown;
        // Fires 300 ms in, during the import, and reads the status label. It can only fire because
        // the window keeps handling events while it waits.
        QTimer::singleShot(300, window.get(), [&window, &shown] {
            shown = window->findChild<QLabel *>(QStringLiteral("lblStato"))->text();
        });
        // The capture and the log are set up before the import and read after it.
        StandardErrorCapture standardError;
        LogCapture log;
        QCOMPARE(importFrom(*window, kBoxes, path),
                 QStringList{failure(QStringLiteral("Il file è danneggiato o incompleto."), path)});
        QCOMPARE(shown, QStringLiteral("Lettura del file in corso... 0 righe lette"));
        // Ended by one of the window's limits: which one comes first depends
        // on how fast the machine lets the reader fill its memory.
        const QString time = QStringLiteral("[il programma AmbrivoJetReader non ha dato dati per più di %1 ms ed è "
                                            "stato fermato]")
                                 .arg(JetReadLimits().quietMs);
        // The memory limit printed in MB: the default's bytes divided by 1024 * 1024.
        const QString memory = QStringLiteral("[il programma AmbrivoJetReader ha esaurito il suo limite di memoria di %1 MB]")
                                   .arg(JetReadLimits().memoryBytes / (1024 * 1024));
        QVERIFY2(log.text().contains(time) || log.text().contains(memory), qPrintable(log.text()));
        QVERIFY(standardError.release() < 4096);
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(targetContents(), before);
        // After the failure, the import button and the boxes are enabled again.
        QVERIFY(window->action(QStringLiteral("BImporta"))->isEnabled());
        QVERIFY(window->box(QStringLiteral("OpClienti"))->isEnabled());
    }

    // The four journal modes the source is written in.
    void theSourceFolderIsOnlyRead_data()
    {
        QTest::addColumn<QString>("journalMode");
        for (const char *mode : {"delete", "truncate", "persist", "wal"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }

    void theSourceFolderIsOnlyRead()
    {
        QFETCH(QString, journalMode);
        const QString folder = m_dir.filePath(QStringLiteral("Sorgente"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/AmbrivoIV.mdb");
        writeEdition(path, previousEdition(), journalMode);
        // The listing of the source's folder before the import.
        const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray source = fingerprint(path);
        auto window = openWindow();
        QCOMPARE(importFrom(*window, kBoxes, path), kImportedMessages);
        // For every journal mode, no file appeared beside the source, and its bytes and time are
        // unchanged.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
        QCOMPARE(fingerprint(path), source);
    }

    // Each mode with the file it leaves beside the database while a change is pending.
    void aSourceWithChangesBesideItIsRefused_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::addColumn<QString>("beside");
        QTest::newRow("hot journal") << "delete" << "AmbrivoIV.mdb-journal";
        QTest::newRow("write-ahead log") << "wal" << "AmbrivoIV.mdb-wal";
    }

    void aSourceWithChangesBesideItIsRefused()
    {
        // The source and the file beside it copied while a change is in it:
        // a write that did not end, or a log not yet written into the file.
        QFETCH(QString, journalMode);
        QFETCH(QString, beside);
        // Written in the given mode in a folder of its own; the copies made from it go to
        // Sorgente.
        const QString writing = m_dir.filePath(QStringLiteral("Scrittura/AmbrivoIV.mdb"));
        QDir().mkpath(QFileInfo(writing).path());
        writeEdition(writing, previousEdition(), journalMode);
        const QString folder = m_dir.filePath(QStringLiteral("Sorgente"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/AmbrivoIV.mdb");
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unfinished"));
            writer.setDatabaseName(writing);
            QVERIFY(writer.open());
            QSqlQuery change(writer);
            // A one-page cache forces changed pages out of memory into the file during the insert.
            QVERIFY(change.exec(QStringLiteral("PRAGMA cache_size = 1")));
            // In delete mode an open transaction keeps the journal beside the file. In wal mode
            // the insert commits into the log, which is not yet written into the file.
            if (journalMode == QLatin1String("delete"))
                QVERIFY(change.exec(QStringLiteral("BEGIN")));
            // More than the cache holds: the changed pages reach the file.
            QVERIFY(change.exec(QStringLiteral("INSERT INTO clienti (CodiceCliente, Note) WITH RECURSIVE n(i) AS "
                                               "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                               "SELECT 'X' || i, hex(randomblob(100)) FROM n")));
            // Both the database and the file beside it are copied while the change is pending.
            QVERIFY(QFile::copy(writing, path));
            // The suffix from the first '-' of `beside` names the writer's file: "-wal" from
            // "AmbrivoIV.mdb-wal".
            QVERIFY(QFile::copy(writing + beside.mid(beside.indexOf('-')), folder + QLatin1Char('/') + beside));
            if (journalMode == QLatin1String("delete"))
                QVERIFY(change.exec(QStringLiteral("ROLLBACK")));
            change.finish();
            writer.close();
        }
        // Removed after the scope, once the connection is no longer in use.
        QSqlDatabase::removeDatabase(QStringLiteral("unfinished"));

        const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray source = fingerprint(path);
        auto window = openWindow();
        const QStringList before = targetContents();
        // The message names the file beside the source and blames nothing on the source itself.
        QCOMPARE(importFrom(*window, kBoxes, path),
                 QStringList{notRead(QStringLiteral("Il file è in uso o non è stato chiuso correttamente: accanto ad "
                                                    "esso c'è %1, con modifiche non ancora salvate nel file. Chiudere "
                                                    "il programma che lo usa e riprovare.")
                                         .arg(beside),
                                     path)});
        QCOMPARE(targetContents(), before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
        QCOMPARE(fingerprint(path), source);
    }

    // Only customer rows whose texts fit are added, with lengths counted in characters.
    void textsLongerThanTheirColumnAreLeftOut()
    {
        // Names up to 200 characters, addresses up to 100, customer codes up
        // to 10: a row with a longer text is left out, as Jet left it out.
        QList<SourceTable> tables = previousEdition();
        SourceTable &customers = *std::find_if(tables.begin(), tables.end(),
                                               [](const SourceTable &table) { return table.name == "clienti"; });
        // A clienti row of 18 values, one per column, null except for the code, name and address.
        auto customer = [](const QString &code, const QString &name, const QString &address) {
            QVariantList row(18);
            row[0] = code;
            row[1] = name;
            row[2] = address;
            return row;
        };
        // 200 characters of è: twice as many bytes in UTF-8, yet still within the 200-character
        // limit.
        const QString accents = QString(200, QChar(0x00e8));
        // L200 and LACCENTI fit. L201 and LMB have names that are too long, LVIA a 101-character
        // address, and LCODICE0011 an 11-character code.
        customers.rows = {customer("L200", QString(200, 'n'), "Via Roma 1"),
                          customer("L201", QString(201, 'n'), "Via Roma 1"),
                          customer("LMB", QString(1024 * 1024, 'n'), "Via Roma 1"),
                          customer("LACCENTI", accents, QString(100, 'v')),
                          customer("LVIA", "Rossi", QString(101, 'v')),
                          customer("LCODICE0011", "Rossi", "Via Roma 1")};
        writeEdition(m_edition, tables);
        auto window = openWindow();
        QCOMPARE(importFrom(*window, {"OpClienti"}, m_edition),
                 QStringList{QStringLiteral("Sono Stati Importati 2 Clienti su  6")});
        QCOMPARE(rowText(QStringLiteral("SELECT group_concat(Codice) FROM (SELECT Codice FROM data.Clienti "
                                        "WHERE Codice LIKE 'L%' ORDER BY Codice)")),
                 QStringLiteral("L200,LACCENTI"));
        // The accented name is stored whole.
        QCOMPARE(rowText(QStringLiteral("SELECT Denominazione FROM data.Clienti WHERE Codice = 'LACCENTI'")), accents);
    }

    void theSourcePathIsAValueNotSql()
    {
        // The folder's name holds a quote, semicolons, an SQL comment mark and brackets.
        const QString folder = m_dir.filePath(QStringLiteral("C'è; DROP TABLE Clienti; -- [x].mdb"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/AmbrivoIV.mdb");
        QVERIFY(QFile::copy(m_edition, path));
        auto window = openWindow();
        // The customers import as they do from m_edition, and Clienti still exists, with 7 rows.
        QCOMPARE(importFrom(*window, {"OpClienti"}, path), QStringList{kImportedMessages.at(2)});
        QCOMPARE(count(QStringLiteral("Clienti")), 7);
    }

    // Zeroing asks first. No changes nothing; Yes empties the ticked tables but keeps the default
    // depot.
    void zeroing()
    {
        auto window = openWindow();
        tick(*window, {"OpClienti", "OpDepositi"});
        const int articles = count(QStringLiteral("Articoli"));
        const QStringList before = targetContents();
        // No is queued before the button is triggered.
        m_station.dialogs->answer(ui::Button::No);
        window->action(QStringLiteral("BElimina"))->trigger();
        const ScriptedDialogs::Box question = m_station.dialogs->last();
        QCOMPARE(question.text, QStringLiteral("Si desidera Azzerare i Dati\n\ndelle Tabelle Selezionate ?"));
        QCOMPARE(question.title, kAppTitle);
        QCOMPARE(question.buttons, ui::Button::Yes | ui::Button::No);
        QCOMPARE(targetContents(), before);

        // Cleared, so the question and the completion notice are the only two texts.
        m_station.dialogs->clear();
        m_station.dialogs->answer(ui::Button::Yes);
        window->action(QStringLiteral("BElimina"))->trigger();
        QCOMPARE(m_station.dialogs->texts().size(), 2);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Azzeramento Dati Completato"));
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(m_station.dialogs->last().title, kAppTitle);
        // The customers are emptied, and the depots keep only DEP.
        QCOMPARE(count(QStringLiteral("Clienti")), 0);
        // The default depot stays; the other tables are not touched.
        QCOMPARE(rowText(QStringLiteral("SELECT group_concat(Codice) FROM data.Depositi")), QStringLiteral("DEP"));
        QCOMPARE(count(QStringLiteral("Articoli")), articles);

        // Zeroed first, then imported: the previous edition's rows alone.
        QCOMPARE(importFrom(*window, {}, m_edition),
                 (QStringList{QStringLiteral("Sono Stati Importati 3 Clienti su  4"), kImportedMessages.at(3)}));
        QCOMPARE(rowText(QStringLiteral("SELECT group_concat(Codice) FROM (SELECT Codice FROM data.Depositi ORDER BY Codice)")),
                 QStringLiteral("DEP,MAG2"));
    }

    // The VAT codes that stored documents use stay, and the user is told.
    void zeroingKeepsTheVatCodesDocumentsUse()
    {
        // Three VAT codes: ZZ7 used by an invoice row, ZZ8 by a header's IVASpesa4, ZZ9 by
        // nothing.
        Sql::exec(database(), QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES "
                                             "('ZZ7', 'Riga', 7), ('ZZ8', 'Spesa', 8), ('ZZ9', 'Libero', 9)"));
        // The row writes the code in lower case as 'zz7', yet ZZ7 is kept.
        Sql::exec(database(), QStringLiteral("INSERT INTO data.FATVERig (DataReg, NumInt, Riga, CdIva) "
                                             "VALUES ('2002-03-01', 901, 1, 'zz7')"));
        Sql::exec(database(), QStringLiteral("INSERT INTO data.FATSETes (DataReg, NumInt, IVASpesa4) "
                                             "VALUES ('2002-03-01', 901, 'ZZ8')"));
        auto window = openWindow();
        tick(*window, {"OpIva"});
        m_station.dialogs->answer(ui::Button::Yes);
        window->action(QStringLiteral("BElimina"))->trigger();
        // The completion message gains a note when codes were kept.
        QCOMPARE(m_station.dialogs->last().text,
                 QStringLiteral("Azzeramento Dati Completato\n\n"
                                "I codici I.V.A. usati da documenti registrati non sono stati eliminati."));
        const auto kept = [this](const char *code) {
            return m_station.count(QStringLiteral("SELECT count(*) FROM data.Iva WHERE Codice = '%1'").arg(code)) == 1;
        };
        QVERIFY(kept("ZZ7"));
        QVERIFY(kept("ZZ8"));
        QVERIFY(!kept("ZZ9"));
        // Neither ZZ9 nor E15 is there after the zeroing.
        QVERIFY(!kept("E15"));
    }

    void zeroingFailsWhole()
    {
        // The database refuses to empty the depots: the customers stay too.
        Sql::exec(database(), QStringLiteral("CREATE TEMP TRIGGER keep_neg BEFORE DELETE ON data.Depositi "
                                             "WHEN OLD.Codice = 'NEG' BEGIN SELECT RAISE(ABORT, 'deposito in uso'); END"));
        // The trigger aborts the delete of the depot NEG, so nothing is deleted, not even the
        // customers.
        auto window = openWindow();
        tick(*window, {"OpClienti", "OpDepositi"});
        const QStringList before = targetContents();
        m_station.dialogs->answer(ui::Button::Yes);
        window->action(QStringLiteral("BElimina"))->trigger();
        // The database's own text becomes the message, shown as Critical.
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("deposito in uso"));
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(targetContents(), before);
        Sql::exec(database(), QStringLiteral("DROP TRIGGER temp.keep_neg"));
    }

    // Records the listener's starting and imported calls, in order, for two tables.
    void progressIsToldTableByTable()
    {
        const auto file = PreviousEditionFile::open(m_edition, database(), programFolder());
        QStringList told;
        RegistryImport::Listener listener;
        // index counts from 0 among the `total` tables.
        listener.starting = [&told](const ImportTable &table, int index, int total) {
            told << QStringLiteral("%1 %2/%3").arg(table.caption).arg(index).arg(total);
        };
        listener.imported = [&told](const ImportTable &table, int added, qint64 rows) {
            told << QStringLiteral("%1 %2 di %3").arg(table.caption).arg(added).arg(rows);
        };
        const QList<ImportTable> tables = {*PreviousEdition::table(QStringLiteral("OpUnita")),
                                           *PreviousEdition::table(QStringLiteral("OpZone"))};
        QVERIFY(!RegistryImport(database()).importTables(*file, tables, listener));
        // Units: 2 added of 3 read. Zones: none of none.
        QCOMPARE(told, (QStringList{"Unità di Misura 0/2", "Unità di Misura 2 di 3", "Zone 1/2", "Zone 0 di 0"}));
    }

    void jetTablesAreCopiedRowByRow()
    {
        // Table1 of a real Jet file copied into the depots: codes from A (named
        // in another case), descriptions from B, the contact fixed, the phone
        // from a long integer.
        const ImportTable depots{QStringLiteral("OpDepositi"),
                                 QStringLiteral("Depositi"),
                                 QStringLiteral("Depositi"),
                                 QStringLiteral("table1"),
                                 {{QStringLiteral("Codice"), QStringLiteral("a"), {}},
                                  {QStringLiteral("Desc"), QStringLiteral("B"), {}},
                                  {QStringLiteral("Telefono"), QStringLiteral("E"), {}},
                                  {QStringLiteral("Contatto"), QString(), QStringLiteral("Importato")}},
                                 QStringLiteral(" Depositi su "),
                                 QStringLiteral("DEP")};
        // Opens a real Jet file through the reader in the station's program folder.
        const auto file = PreviousEditionFile::open(QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb"), database(), programFolder());
        QList<qint64> rowsRead;
        RegistryImport::Listener listener;
        // rowRead receives the running count of rows read.
        listener.rowRead = [&rowsRead](qint64 rows) { rowsRead << rows; };
        QStringList messages;
        listener.imported = [&messages](const ImportTable &table, int added, qint64 rows) {
            messages << PreviousEdition::importedMessage(table, added, rows);
        };
        RegistryImport import(database());
        QVERIFY(!import.importTables(*file, {depots}, listener));
        // Two rows read, each reported with the count so far.
        QCOMPARE(rowsRead, (QList<qint64>{1, 2}));
        // Source column "a" is found as A, "E" gives the phone 333333333 as text, and Contatto
        // takes the fixed text.
        QCOMPARE(rowText(QStringLiteral("SELECT Codice, \"Desc\", Telefono, Contatto FROM data.Depositi WHERE Codice = 'abcdefg'")),
                 QStringLiteral("abcdefg|hijklmnop|333333333|Importato"));
        QCOMPARE(rowText(QStringLiteral("SELECT \"Desc\", Telefono FROM data.Depositi WHERE Codice = 'a'")),
                 QStringLiteral("b|0"));
        // Run again with both codes now present: 0 of 2, and still no failure.
        QVERIFY(!import.importTables(*file, {depots}, listener));
        QCOMPARE(messages, (QStringList{"Sono Stati Importati 2 Depositi su  2", "Sono Stati Importati 0 Depositi su  2"}));

        // The second row refused by the database: the first one does not stay.
        Sql::exec(database(), QStringLiteral("DELETE FROM data.Depositi WHERE Codice IN ('a', 'abcdefg')"));
        // 'a' and 'abcdefg' were deleted just above, so both rows are new again; the trigger
        // aborts the second.
        Sql::exec(database(), QStringLiteral("CREATE TEMP TRIGGER refuse_second BEFORE INSERT ON data.Depositi "
                                             "WHEN NEW.Codice = 'abcdefg' BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        const QStringList before = targetContents();
        const auto failed = import.importTables(*file, {depots}, listener);
        QVERIFY(failed);
        QCOMPARE(failed->message(), QStringLiteral("Tabella Depositi: rifiutato"));
        // Row 'a', inserted first, was undone with it.
        QCOMPARE(targetContents(), before);
        Sql::exec(database(), QStringLiteral("DROP TRIGGER temp.refuse_second"));
    }

    void aDamagedJetTableChangesNothing()
    {
        // Table1 reads whole, Table3's definition is damaged: not even Table1 is imported.
        QFile jet(QStringLiteral(AMB_JET_SAMPLES "/jet3-types.mdb"));
        QVERIFY(jet.open(QIODevice::ReadOnly));
        QByteArray bytes = jet.readAll();
        // Zeroes the byte at 50 * 2048 = 102400 in a copy of the sample.
        bytes[50 * 2048] = '\0';
        const QString path = m_dir.filePath(QStringLiteral("damaged.mdb"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The same mapping from any source table: a to Codice, b to Desc, and no fixed text.
        auto zones = [](const QString &source) {
            return ImportTable{QStringLiteral("OpZone"), QStringLiteral("Zone"), QStringLiteral("Zone"), source,
                               {{QStringLiteral("Codice"), QStringLiteral("a"), {}},
                                {QStringLiteral("Desc"), QStringLiteral("b"), {}}},
                               QStringLiteral(" Zone su "), QString()};
        };
        // Zone is emptied first, so a count of 0 afterwards shows that Table1's rows did not stay.
        Sql::exec(database(), QStringLiteral("DELETE FROM data.Zone"));
        const auto file = PreviousEditionFile::open(path, database(), programFolder());
        const auto failed = RegistryImport(database()).importTables(
            *file, {zones(QStringLiteral("Table1")), zones(QStringLiteral("Table3"))});
        QVERIFY(failed);
        // The damage is blamed on the file and named by table.
        QCOMPARE(failed->message(), failure(QStringLiteral("Tabella Zone: i suoi dati nel file sono danneggiati o incompleti."), path));
        QCOMPARE(count(QStringLiteral("Zone")), 0);
    }
};

// QTEST_MAIN gives the program its main(); the moc file is included because Q_OBJECT is declared
// in this source.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
