// The databases the build ships (user2.mdb, data2.mdb, locdata2.mdb) and the
// demo set: tables, keys and the rows an installation starts with.
#include "Database.h"
#include "Dates.h"
#include "DocumentKinds.h"
#include "ProgramFixture.h"
#include "ProgramSettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace amb;

namespace {

struct Column
{
    QString name;
    QString type;
    bool operator==(const Column &other) const { return name == other.name && type == other.type; }
};

QList<Column> columns(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    QList<Column> result;
    const auto rows = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, table));
    for (const QSqlRecord &row : rows)
        result.append({row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("type")).toString()});
    return result;
}

// Reads the pk field of table_info, which is 0 for a column outside the primary key and the
// column's 1-based position inside the key otherwise. Any positive value therefore means the table
// has a key, and a table with no rows, or an unknown one, gives false.
bool hasPrimaryKey(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    const auto rows = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, table));
    for (const QSqlRecord &row : rows) {
        if (row.value(QStringLiteral("pk")).toInt() > 0)
            return true;
    }
    return false;
}

// Each table and index of the document kinds in one database, with the
// statement that made it, as tests/data/document-tables.txt lists them.
QString documentTables(const QSqlDatabase &database, const QString &alias)
{
    // Only objects whose tbl_name is a header or rows table of some document kind go into the
    // dump; everything else in the schema is skipped.
    QStringList names;
    for (const DocumentKind *kind : DocumentKinds::all())
        names << kind->headerTable() << kind->rowsTable();
    QString dump;
    // The condition sql IS NOT NULL leaves out SQLite's automatic indexes. Ordering by type DESC
    // puts each table's "table" entry ahead of its "index" entries, which keeps the dump stable
    // enough to compare as text.
    const auto rows = Sql::records(database, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master "
                                                            "WHERE sql IS NOT NULL ORDER BY tbl_name, type DESC, name")
                                                 .arg(alias));
    for (const QSqlRecord &row : rows) {
        if (!names.contains(row.value(2).toString()))
            continue;
        // Each object becomes a header line, its statement and a blank line. For example: "table
        // DDTTes ON DDTTes", then "CREATE TABLE DDTTes (...)", then an empty line.
        dump += QStringLiteral("%1 %2 ON %3\n%4\n\n")
                    .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                         row.value(3).toString());
    }
    return dump;
}

} // namespace

// Opens the shipped user2, data2 and locdata2 files once, as one workstation session, and checks
// their tables, keys and starting rows. The two mkdb tests run the database builder as a separate
// process instead.
class TestShipped : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_shipped{ProgramFixture::Databases::Shipped};
    QSqlDatabase m_db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_shipped.isValid());
        // The shipped copies open with the password of the settings file.
        const auto password = ProgramSettings(m_shipped.folder()).databasePassword();
        QVERIFY(password.has_value());
        // The session is named "shipped", and the queries below reach its three files through the
        // usr, data and local prefixes that db::User, db::Data and db::Local supply; the password
        // must be present before it is dereferenced.
        m_db = Session::openWorkstation(QStringLiteral("shipped"), m_shipped.path(QStringLiteral("user2.mdb")),
                                       m_shipped.path(QStringLiteral("data2.mdb")),
                                       m_shipped.path(QStringLiteral("locdata2.mdb")), *password);
    }

    void cleanupTestCase()
    {
        // This copy of the connection is dropped before the session is closed, so that no handle
        // to it is still in use when it goes.
        m_db = QSqlDatabase();
        Session::close(QStringLiteral("shipped"));
    }

    // Each row pairs a database alias with the tables it must hold. The header and rows tables of
    // the document kinds are required in both the data and the local databases.
    void everyTableIsThere_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("tables");
        QStringList documents;
        for (const DocumentKind *kind : DocumentKinds::all())
            documents << kind->headerTable() << kind->rowsTable();
        QTest::newRow("user.mdb") << db::User
                                  << QStringList{"Password", "Accessi", "Azienda", "Versione"};
        QTest::newRow("data.mdb")
            << db::Data
            << (QStringList{"Esercizio", "Versione", "MovMagaTes", "MovMagaRig", "DDTTes", "DDTRig", "ORDVETes",
                            "ORDVERig", "PREVTes", "PREVRig", "RESOTes", "RESORig", "ORDACTes", "ORDACRig",
                            "ModPag", "Numeratori", "Stati", "Provincie", "CAP", "Clienti", "Fornitori",
                            "Articoli", "Agenti", "Iva", "UM", "Zone", "Depositi", "TipoPag", "Valute",
                            "banche", "Listini", "ListiniRighe", "Materiali", "Servizi", "Vettori",
                            "CausaliDoc", "CauMag", "DistintaTes", "CauFat", "CauPag", "Giacenze"}
                + documents);
        QTest::newRow("locdata.mdb") << db::Local
                                     << (QStringList{"OpzUtente", "Grafico", "RiepAgente", "Versione"} + documents);
    }

    void everyTableIsThere()
    {
        QFETCH(QString, alias);
        QFETCH(QStringList, tables);
        // Only presence is checked: a database may hold tables beyond the ones listed.
        const QStringList present = Sql::tables(m_db, alias);
        for (const QString &table : tables)
            QVERIFY2(present.contains(table), qPrintable(alias + QLatin1Char('.') + table));
    }

    // Takes every table that each of the three databases reports and requires at least one
    // primary-key column in each.
    void everyTableHasAKey()
    {
        for (const QString &alias : {db::User, db::Data, db::Local}) {
            for (const QString &table : Sql::tables(m_db, alias))
                QVERIFY2(hasPrimaryKey(m_db, alias, table), qPrintable(alias + QLatin1Char('.') + table));
        }
    }

    // For each document kind, the header and rows tables in the local database must match the data
    // database's tables column for column, in name, type and order.
    void workingCopiesMatchTheArchive()
    {
        for (const DocumentKind *kind : DocumentKinds::all()) {
            for (const QString &table : {kind->headerTable(), kind->rowsTable()})
                QCOMPARE(columns(m_db, db::Local, table), columns(m_db, db::Data, table));
        }
    }

    // The kinds' tables come from templates with the kind's key in place:
    // they are, statement for statement, the tables the archives have had.
    void documentTablesAreTheKnownOnes()
    {
        QFile file(QStringLiteral(AMB_TEST_DOCUMENT_TABLES));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString expected = QString::fromUtf8(file.readAll());
        expected = expected.mid(expected.indexOf(QStringLiteral("\n\n")) + 2); // its heading
        // Both databases are compared against the same expected text, so their statements for the
        // document tables must be identical.
        QCOMPARE(documentTables(m_db, db::Data), expected);
        QCOMPARE(documentTables(m_db, db::Local), expected);
    }

    void deliveryNoteRowsStartWithTheInvoiceRowColumns()
    {
        // The invoice rows table must have exactly 21 columns, and the first 21 columns of DDTRig
        // must equal them in name, type and order. DDTRig may add columns after those.
        const QList<Column> invoice = columns(m_db, db::Data, QStringLiteral("FATVERig"));
        const QList<Column> deliveryNote = columns(m_db, db::Data, QStringLiteral("DDTRig"));
        QCOMPARE(invoice.size(), 21);
        QVERIFY(deliveryNote.size() >= 21);
        QCOMPARE(deliveryNote.mid(0, 21), invoice);
    }

    void companyRowHoldsTheCurrencySettings()
    {
        const auto rows = Sql::records(
            m_db, QStringLiteral("SELECT ValutaBase, DecimaliBase, CambioEuro, DecimaliEuro FROM usr.Azienda"));
        // Exactly one company row is expected. It holds the base currency LIT with 0 decimals, the
        // euro rate 1936.27 and 2 euro decimals.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("LIT"));
        QCOMPARE(rows[0].value(1).toInt(), 0);
        QCOMPARE(rows[0].value(2).toDouble(), 1936.27);
        QCOMPARE(rows[0].value(3).toInt(), 2);
    }

    void administratorWithEmptyPassword()
    {
        // The lookup binds the lower-case "admin" and must find the row stored as "ADMIN", so the
        // comparison on Codice ignores case. The password must be NULL, not an empty string.
        const auto rows = Sql::records(m_db, QStringLiteral("SELECT Codice, Password, Tipo FROM usr.Password "
                                                            "WHERE Codice = ?"),
                                       {QStringLiteral("admin")});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("ADMIN"));
        QVERIFY(rows[0].value(1).isNull());
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("A"));
    }

    // The shipped copies carry no date of the build: the first start adds the
    // installation's fiscal year (tst_startup).
    void noFiscalYearIsShipped()
    {
        QCOMPARE(Sql::value(m_db, QStringLiteral("SELECT count(*) FROM data.Esercizio")).toInt(), 0);
    }

    // Two builds, one dated in one year and one in another, give the same
    // shipped files byte for byte; the demo set follows the build's year.
    void twoBuildsOnDifferentDaysShipTheSameFiles()
    {
        // Each build runs the mkdb builder with four arguments: the data source folder, the
        // program output folder, the demo output folder and the fixture's password. The only
        // difference between the two builds is SOURCE_DATE_EPOCH.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto build = [&](const QString &name, const QString &epoch) {
            QProcess builder;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), epoch);
            builder.setProcessEnvironment(environment);
            builder.start(QStringLiteral(AMB_TEST_MKDB),
                          {QStringLiteral(AMB_TEST_DATA_SOURCE_DIR), root.filePath(name + QStringLiteral("/program")),
                           root.filePath(name + QStringLiteral("/demo")), m_shipped.password()});
            // A build counts as passing only if it ends within 120 seconds, exits normally and
            // returns code 0; a timeout or a crash fails the test.
            return builder.waitForFinished(120000) && builder.exitStatus() == QProcess::NormalExit
                   && builder.exitCode() == 0;
        };
        QVERIFY(build(QStringLiteral("december"), QStringLiteral("1798675200"))); // 2026-12-31
        QVERIFY(build(QStringLiteral("january"), QStringLiteral("1798848000")));  // 2027-01-02
        // Relative paths are resolved under the temporary root. A file that cannot be read yields
        // an empty array, which is why the check below on a non-empty first file is needed:
        // without it, two missing files would compare equal.
        const auto bytes = [&](const QString &path) {
            QFile file(QDir::isAbsolutePath(path) ? path : root.filePath(path));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        for (const QString &name : {QStringLiteral("user2.mdb"), QStringLiteral("data2.mdb"),
                                    QStringLiteral("locdata2.mdb")}) {
            const QByteArray first = bytes(QStringLiteral("december/program/") + name);
            QVERIFY2(!first.isEmpty(), qPrintable(name));
            QVERIFY2(first == bytes(QStringLiteral("january/program/") + name), qPrintable(name));
            // The build's own files are the same as well.
            QVERIFY2(first == bytes(m_shipped.path(name)), qPrintable(name));
        }
        // Only the demo data is expected to differ between the two years; the program's databases
        // must not.
        QVERIFY(bytes(QStringLiteral("december/demo/data.mdb")) != bytes(QStringLiteral("january/demo/data.mdb")));
    }

    // A statement the engine refuses stops the build, which says where, why
    // (the engine's own reason) and which statement, by its first line.
    void aRefusedStatementStopsTheBuildWithItsReason()
    {
        // Writes a user-schema script that creates DDTTes twice. The engine accepts the first
        // statement and refuses the second.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("sql/schema/user")));
        const QString script = root.filePath(QStringLiteral("sql/schema/user/10-tables.sql"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("CREATE TABLE DDTTes (NumInt INTEGER PRIMARY KEY);\n"
                   "CREATE TABLE DDTTes (\n    NumInt INTEGER PRIMARY KEY,\n    Numero TEXT\n);\n");
        file.close();
        QProcess builder;
        builder.start(QStringLiteral(AMB_TEST_MKDB), {root.filePath(QStringLiteral("sql")), root.filePath(QStringLiteral("program")),
                                                      root.filePath(QStringLiteral("demo")), m_shipped.password()});
        // The build must stop with exit code 1. Its standard error must be exactly one message:
        // the builder's name, the script path, the archive error, the engine's reason in
        // parentheses, and the first line of the refused statement, here the second CREATE TABLE.
        QVERIFY(builder.waitForFinished(120000));
        QCOMPARE(builder.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(builder.readAllStandardError()),
                 QStringLiteral("ambrivo-mkdb: %1: Errore dell'archivio: l'operazione non è stata eseguita.\n"
                                "(table DDTTes already exists)\nIstruzione: CREATE TABLE DDTTes (\n")
                     .arg(script));
    }

    void editionInEveryDatabase()
    {
        for (const QString &alias : {db::User, db::Data, db::Local}) {
            // Each database's Versione table must hold a value that Dates::fromDb turns into a
            // valid date.
            const QVariant edition = Sql::value(m_db, QStringLiteral("SELECT Versione FROM %1.Versione").arg(alias));
            QVERIFY2(Dates::fromDb(edition).isValid(), qPrintable(alias));
        }
    }

    void vatCodesAndUnits()
    {
        const QString rate = QStringLiteral("SELECT count(*) FROM data.Iva WHERE Perc = ?");
        // At least one VAT row must exist for each rate: 4, 10, 20 and 0. Each percentage is bound
        // as a double.
        for (double percent : {4.0, 10.0, 20.0, 0.0})
            QVERIFY2(Sql::value(m_db, rate, {percent}).toInt() > 0, qPrintable(QString::number(percent)));
        QVERIFY(Sql::exists(m_db, QStringLiteral("SELECT 1 FROM data.UM WHERE Codice = ?"), {QStringLiteral("pz")}));
    }

    void demoSetOpensAndHoldsDocuments()
    {
        // A fixture built with the default databases, opened under the connection name "demo".
        ProgramFixture demo;
        QSqlDatabase database = demo.open(QStringLiteral("demo"));
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.Clienti")).toInt() > 0);
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.Articoli")).toInt() > 0);
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.DDTTes")).toInt() > 0);
        // The demo set must hold fiscal year 2001 and also a year that covers today. The ISO date
        // strings are compared as text against DTIn and DTFi.
        QVERIFY(Sql::exists(database, QStringLiteral("SELECT 1 FROM data.Esercizio WHERE Codice = '2001'")));
        const QString today = Dates::toIso(QDate::currentDate());
        QVERIFY(Sql::exists(database, QStringLiteral("SELECT 1 FROM data.Esercizio WHERE DTIn <= ? AND DTFi >= ?"),
                            {today, today}));
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestShipped)
#include "tst_shipped.moc"
