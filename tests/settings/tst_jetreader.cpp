// The Jet reader on real Jet 3 and Jet 4 files (jet/README.md): every kind
// of value typed as read, Nulls, names without regard to letter case, the
// password-protected file, and files that are not Jet, are cut short or
// damaged, each refused with its reason; and the reader program, which
// hands over the same rows and the same reasons.
#include "JetProcessReader.h"
#include "JetReader.h"
#include "ProgramFixture.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace amb::settings;

// Registers JetReaderEnd with Qt's meta-type system so that QTest data tables can carry it as a
// column, as howTheReaderEndedIsTold_data does.
Q_DECLARE_METATYPE(JetReaderEnd)

namespace {

// Joins the sample folder that the build passes in AMB_JET_SAMPLES with a file name. Tests that
// change bytes work on a copyOf instead, so the samples themselves stay as they are.
QString sample(const QString &name)
{
    return QStringLiteral(AMB_JET_SAMPLES "/") + name;
}

// A copy of a sample that a test may change.
QString copyOf(const QTemporaryDir &dir, const QString &name)
{
    // Every test shares m_dir, so an earlier copy with the same name may still be there.
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(sample(name), path))
        qFatal("cannot copy %s", qPrintable(name));
    // Gives the owner read and write rights so the test can patch the copy, even when the sample
    // it came from is read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so later comparisons fail rather than
    // the helper itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY or QCOMPARE here returns only from this helper. The failure is still
    // recorded for the running test.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<QVariantList> rowsOf(const JetReader &reader, const QString &table)
{
    QList<QVariantList> rows;
    // readRows calls the callback once for each row, in file order. Gathering the rows lets a
    // whole table be compared against its expected values, or against the reader program's output.
    reader.readRows(table, [&rows](const QVariantList &values) { rows << values; });
    return rows;
}

QDateTime day(int year, int month, int dayOfMonth)
{
    // The expected dates are midnight in UTC, so a date column compares equal only when it is read
    // back in that form.
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC);
}

// In jet3-types.mdb the first row of Table1 ends page 31 (2,048 bytes a
// page) with its null mask: one bit per column, A to H in the first byte.
constexpr qint64 kFirstRowMask = 31 * 2048 + 2046;
// Table1's only data page.
constexpr qint64 kTable1DataPage = 31 * 2048;

} // namespace

class TestJetReader : public QObject
{
    Q_OBJECT

private:
    // A single temporary directory lives as long as the test object and is removed with it. All
    // scratch files go here, and files with the same name are reused from test to test.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void everyKindOfValueIsTyped()
    {
        const JetReader reader(sample(QStringLiteral("jet3-types.mdb")));
        QCOMPARE(reader.jetVersion(), 3);
        QCOMPARE(reader.tables(), (QStringList{"Table1", "Table2", "Table3", "Table4"}));
        QCOMPARE(reader.columns(QStringLiteral("Table1")), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));

        // Table1 holds two rows. The first has the zero or empty value of each type, the second
        // real values, so a wrongly typed column shows in the second row.
        const QList<QVariantList> rows = rowsOf(reader, QStringLiteral("Table1"));
        QCOMPARE(rows.size(), 2);
        // text, text, byte, integer, long, double, date, currency, yes/no
        const QVariantList first = {QStringLiteral("a"), QStringLiteral("b"), 0, 0, 0, 0.0, day(1981, 12, 12), 0.0, false};
        const QVariantList second = {QStringLiteral("abcdefg"), QStringLiteral("hijklmnop"), 2, 222, 333333333,
                                     444.555, day(1974, 9, 21), 3.5, true};
        QCOMPARE(rows.at(0), first);
        QCOMPARE(rows.at(1), second);
        const QList<int> types = {QMetaType::QString, QMetaType::QString, QMetaType::Int, QMetaType::Int,
                                  QMetaType::Int, QMetaType::Double, QMetaType::QDateTime, QMetaType::Double,
                                  QMetaType::Bool};
        // Equal values are not enough, because a QVariant compares equal across numeric types. The
        // type id of each column is checked as well: byte, integer and long all come back as Int,
        // and currency comes back as Double.
        for (int column = 0; column < types.size(); ++column)
            QCOMPARE(rows.at(1).at(column).typeId(), types.at(column));
        QCOMPARE(reader.countRows(QStringLiteral("Table1")), 2);
    }

    void nullValuesAreNull()
    {
        // B (text), E (long), G (date) and H (currency) of the first row made Null.
        const QString path = copyOf(m_dir, QStringLiteral("jet3-types.mdb"));
        QByteArray bytes = contentsOf(path);
        // Clearing a bit of the null mask turns that column into Null. The mask is
        // (1<<1)|(1<<4)|(1<<6)|(1<<7) = 2+16+64+128 = 210, so the AND with ~210 keeps bits 0, 2, 3
        // and 5 and clears the bits of B, E, G and H.
        bytes[kFirstRowMask] = char(uchar(bytes.at(kFirstRowMask)) & ~((1 << 1) | (1 << 4) | (1 << 6) | (1 << 7)));
        writeFile(path, bytes);

        const JetReader reader(path);
        const QVariantList first = rowsOf(reader, QStringLiteral("Table1")).at(0);
        // A Null comes back as an invalid QVariant, not as an empty or zero value of the column's
        // type. The failure message names the column.
        for (const int column : {1, 4, 6, 7})
            QVERIFY2(!first.at(column).isValid(), qPrintable(QString::number(column)));
        // The columns that were not cleared keep their values, so only the cleared bits made a
        // difference.
        QCOMPARE(first.at(0), QVariant(QStringLiteral("a")));
        QCOMPARE(first.at(3), QVariant(0));
        QCOMPARE(first.at(8), QVariant(false));
    }

    void memoAndDecimalOfJet4()
    {
        const JetReader reader(sample(QStringLiteral("jet4-numeric.mdb")));
        QCOMPARE(reader.jetVersion(), 4);
        const QList<QVariantList> rows = rowsOf(reader, QStringLiteral("test"));
        QCOMPARE(rows.size(), 1);
        // The memo column comes back as a string and the decimal column as a double. Negative
        // values keep their sign.
        QCOMPARE(rows.at(0), (QVariantList{QStringLiteral("some data"), 1.0, 0.0, 0.0, 4.0, -1.0, 1.0}));
    }

    void passwordProtectedFileIsRead()
    {
        const JetReader reader(sample(QStringLiteral("jet4-with-password.mdb")));
        QCOMPARE(reader.tables(), QStringList{QStringLiteral("Table1")});
        QCOMPARE(rowsOf(reader, QStringLiteral("Table1")),
                 (QList<QVariantList>{{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}, {3, QStringLiteral("Three")}}));
    }

    void namesWithoutRegardToCase()
    {
        const JetReader reader(sample(QStringLiteral("jet3-types.mdb")));
        QCOMPARE(reader.tableName(QStringLiteral("tABLE1")), QStringLiteral("Table1"));
        // An unknown name gives an empty string rather than an error, unlike countRows further
        // down.
        QCOMPARE(reader.tableName(QStringLiteral("Clienti")), QString());
        QCOMPARE(reader.columns(QStringLiteral("table3")), (QStringList{"a", "b"}));
        QCOMPARE(reader.countRows(QStringLiteral("TABLE2")), 0);
        // Table2 has 89 columns and no rows, so an empty table still reports all of its columns.
        QCOMPARE(reader.columns(QStringLiteral("Table2")).size(), 89);
        try {
            reader.countRows(QStringLiteral("Clienti"));
            QFAIL("a missing table was read");
        } catch (const JetError &error) {
            // The message shown to the user names the table exactly as it was asked for.
            QCOMPARE(error.message(), QStringLiteral("La tabella Clienti non è presente nel file."));
        }
    }

    void filesThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray jet3 = contentsOf(sample(QStringLiteral("jet3-types.mdb")));
        const QString notJet = QStringLiteral("Il file non è un database.");
        const QString damaged = QStringLiteral("Il file è danneggiato o incompleto.");
        // A text file, an empty file and an SQLite header are not Jet at all, so they get the "not
        // a database" reason. The three cut-down Jet files give the "damaged" reason instead.
        QTest::newRow("text") << QByteArray("Codice;Ragione Sociale\nC001;Rossi\n") << notJet;
        QTest::newRow("empty") << QByteArray() << notJet;
        // The 16-byte SQLite signature, including its final zero, plus 4080 zeros makes 4096
        // bytes.
        QTest::newRow("sqlite") << QByteArray("SQLite format 3\0", 16).append(QByteArray(4080, '\0')) << notJet;
        // 100000 bytes is 48 whole pages (98304 bytes) and 1696 bytes of page 48, so the file ends
        // partway through a page. 10 * 2048 keeps pages 0 to 9, and 2048 keeps the header page
        // only.
        QTest::newRow("cut inside a page") << jet3.left(100000) << damaged;
        QTest::newRow("cut before the catalog's rows") << jet3.left(10 * 2048) << damaged;
        QTest::newRow("header only") << jet3.left(2048) << damaged;
    }

    void filesThatCannotBeRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("bad.mdb"));
        writeFile(path, bytes);
        try {
            // The constructor itself must throw. Nothing else is called on a file that cannot be
            // opened.
            JetReader reader(path);
            QFAIL("the file was opened");
        } catch (const JetError &error) {
            QCOMPARE(error.message(), reason);
        }
    }

    void tablesCutOffOrDamagedAreRefused()
    {
        const QString damaged = QStringLiteral("Il file è danneggiato o incompleto.");
        // Cut after Table1's definition (page 29) but before its data (page 31).
        const QString cut = m_dir.filePath(QStringLiteral("cut.mdb"));
        // 30 * 2048 bytes keeps pages 0 to 29. The definition on page 29 is still there, so the
        // columns can be read, but data page 31 is gone, so reading the rows must fail.
        writeFile(cut, contentsOf(sample(QStringLiteral("jet3-types.mdb"))).left(30 * 2048));
        {
            const JetReader reader(cut);
            QCOMPARE(reader.columns(QStringLiteral("Table1")).size(), 9);
            try {
                rowsOf(reader, QStringLiteral("Table1"));
                QFAIL("a table cut off was read");
            } catch (const JetError &error) {
                QCOMPARE(error.message(), damaged);
            }
        }
        // Table1's data page no longer one of its own: its two rows are missing.
        const QString path = copyOf(m_dir, QStringLiteral("jet3-types.mdb"));
        QByteArray bytes = contentsOf(path);
        // Overwrites the first byte of Table1's data page. The reader then refuses Table1, while
        // Table3 in the same file still counts its rows, so the damage stays with the one table.
        bytes[kTable1DataPage] = '\0';
        writeFile(path, bytes);
        const JetReader reader(path);
        try {
            reader.countRows(QStringLiteral("Table1"));
            QFAIL("a table without its rows was read");
        } catch (const JetError &error) {
            QCOMPARE(error.message(), damaged);
        }
        QCOMPARE(reader.countRows(QStringLiteral("Table3")), 0);
    }

    void theReaderProgramHandsOverTheSameRows()
    {
        // Each sample is read both in this process and by the external reader program, and the two
        // results must match. Clienti is asked for even though no sample has it, to check the
        // Missing state.
        for (const char *name : {"jet3-types.mdb", "jet4-numeric.mdb", "jet4-with-password.mdb"}) {
            const QString path = sample(QString::fromLatin1(name));
            const JetReader reader(path);
            JetProcessReader program(ProgramFixture::builtProgramFolder());
            program.read(path, reader.tables() + QStringList{QStringLiteral("Clienti")});
            for (const QString &table : reader.tables()) {
                // The state is looked up by the upper-cased name, so this lookup does not depend
                // on letter case.
                QCOMPARE(program.state(table.toUpper()), JetProcessReader::State::Whole);
                QCOMPARE(program.columns(table), reader.columns(table));
                QList<QVariantList> rows;
                program.readRows(table, [&rows](const QVariantList &values) { rows << values; });
                QCOMPARE(rows, rowsOf(reader, table));
                // rowCount must agree with the number of rows the program actually handed over.
                QCOMPARE(program.rowCount(table), rows.size());
            }
            QCOMPARE(program.state(QStringLiteral("Clienti")), JetProcessReader::State::Missing);
        }
    }

    void theReaderProgramTellsWhatCannotBeRead()
    {
        // Table1 without its rows is damaged, Table3 still reads whole.
        const QString path = copyOf(m_dir, QStringLiteral("jet3-types.mdb"));
        QByteArray bytes = contentsOf(path);
        bytes[kTable1DataPage] = '\0';
        writeFile(path, bytes);
        JetProcessReader program(ProgramFixture::builtProgramFolder());
        program.read(path, {QStringLiteral("Table1"), QStringLiteral("Table3")});
        // In the reader program, one damaged table does not stop the others: Table1 is Damaged
        // while Table3 is Whole.
        QCOMPARE(program.state(QStringLiteral("Table1")), JetProcessReader::State::Damaged);
        QCOMPARE(program.state(QStringLiteral("Table3")), JetProcessReader::State::Whole);

        // A file that is no database: the reason of the reader.
        writeFile(path, QByteArray("Codice;Ragione Sociale\n"));
        try {
            // The same program object is used for a second read after the file has been replaced
            // with text.
            program.read(path, {QStringLiteral("Table1")});
            QFAIL("a text file was read");
        } catch (const JetReadError &error) {
            // The program's error carries the same reason that JetReader gives for a file that is
            // not a database.
            QCOMPARE(error.message(), QStringLiteral("Il file non è un database."));
        }
    }

    // How the reader program ended tells the user what to do: a file that
    // led it astray (a fault of its own, no data past its time limit, a code
    // of its own) is damaged, while a reader ended from outside (a user's
    // kill, a shutdown) says nothing of the file: the reading was
    // interrupted and can be tried again. The log keeps how it ended.
    void howTheReaderEndedIsTold_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<JetReaderEnd>("end");
        QTest::addColumn<QString>("why");
        // Signals 9 and 15 come from outside and count as Interrupted. SIGSEGV (11) and exit code
        // 7 count as Failed. "exec sleep" replaces the shell, so the process itself stays silent
        // until the 300 ms limit stops it.
        QTest::newRow("killed from outside") << QByteArray("kill -KILL $$") << JetReaderEnd::Interrupted
                                             << QStringLiteral("è terminato con il segnale 9");
        QTest::newRow("ended from outside") << QByteArray("kill -TERM $$") << JetReaderEnd::Interrupted
                                            << QStringLiteral("è terminato con il segnale 15");
        QTest::newRow("a fault of its own") << QByteArray("kill -SEGV $$") << JetReaderEnd::Failed
                                            << QStringLiteral("è terminato con il segnale 11");
        QTest::newRow("no data past its time limit") << QByteArray("exec sleep 1000") << JetReaderEnd::TimeLimit
                                                     << QStringLiteral("non ha dato dati per più di 300 ms ed è stato "
                                                                       "fermato");
        QTest::newRow("a code of its own") << QByteArray("exit 7") << JetReaderEnd::Failed
                                           << QStringLiteral("è terminato con il codice 7");
    }

    void howTheReaderEndedIsTold()
    {
        QFETCH(QByteArray, script);
        QFETCH(JetReaderEnd, end);
        QFETCH(QString, why);
        const QString program = m_dir.filePath(JetProcessReader::kProgramName);
        writeFile(program, "#!/bin/sh\n" + script + '\n');
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The first limit, 300, is the number of milliseconds quoted in the time-limit detail that
        // is expected below.
        JetProcessReader reader(m_dir.path(), JetReadLimits{300, qint64(256) * 1024 * 1024});
        try {
            reader.read(sample(QStringLiteral("jet3-types.mdb")), {QStringLiteral("Table1")});
            QFAIL("the reader's end was taken for a reading");
        } catch (const JetReadError &error) {
            QCOMPARE(error.end(), end);
            // The message depends only on how the reader ended. Interrupted invites the user to
            // try again, while Failed and TimeLimit both say the file is damaged.
            QCOMPARE(error.message(), end == JetReaderEnd::Interrupted
                                          ? QStringLiteral("La lettura del file è stata interrotta prima della fine e "
                                                           "nulla è stato importato: si può riprovare.")
                                          : QStringLiteral("Il file è danneggiato o incompleto."));
            // The detail names the program and how it ended, for the log, separately from the
            // message shown to the user.
            QCOMPARE(error.detail(), QStringLiteral("il programma AmbrivoJetReader ") + why);
        }
    }

    void theFileIsNeverWritten()
    {
        const QString path = copyOf(m_dir, QStringLiteral("jet4-with-password.mdb"));
        const QByteArray before = contentsOf(path);
        // Only the owner's read right is left, so any attempt to write would fail. After reading,
        // the bytes are compared with the ones taken before.
        QFile::setPermissions(path, QFile::ReadOwner);
        {
            // The inner braces destroy the reader before the file is read back and compared.
            const JetReader reader(path);
            QCOMPARE(reader.countRows(QStringLiteral("Table1")), 3);
        }
        QCOMPARE(contentsOf(path), before);
    }
};

QTEST_GUILESS_MAIN(TestJetReader)
#include "tst_jetreader.moc"
