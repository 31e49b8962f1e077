// The databases the build ships (user2.mdb, data2.mdb, locdata2.mdb) and the
// demo set: tables, keys and the rows an installation starts with.
#include "Database.h"
#include "Dates.h"
#include "ProgramFixture.h"
#include "ProgramSettings.h"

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

bool hasPrimaryKey(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    const auto rows = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, table));
    for (const QSqlRecord &row : rows) {
        if (row.value(QStringLiteral("pk")).toInt() > 0)
            return true;
    }
    return false;
}

const QStringList kDocumentKinds = {QStringLiteral("FATVE"), QStringLiteral("FATNC"), QStringLiteral("FATND"),
                                    QStringLiteral("FATAC"), QStringLiteral("FATPRO"), QStringLiteral("FATSE")};

} // namespace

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
        m_db = Session::openWorkstation(QStringLiteral("shipped"), m_shipped.path(QStringLiteral("user2.mdb")),
                                       m_shipped.path(QStringLiteral("data2.mdb")),
                                       m_shipped.path(QStringLiteral("locdata2.mdb")), *password);
    }

    void cleanupTestCase()
    {
        m_db = QSqlDatabase();
        Session::close(QStringLiteral("shipped"));
    }

    void everyTableIsThere_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("tables");
        QStringList documents;
        for (const QString &kind : kDocumentKinds)
            documents << kind + QStringLiteral("Tes") << kind + QStringLiteral("Rig");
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
        const QStringList present = Sql::tables(m_db, alias);
        for (const QString &table : tables)
            QVERIFY2(present.contains(table), qPrintable(alias + QLatin1Char('.') + table));
    }

    void everyTableHasAKey()
    {
        for (const QString &alias : {db::User, db::Data, db::Local}) {
            for (const QString &table : Sql::tables(m_db, alias))
                QVERIFY2(hasPrimaryKey(m_db, alias, table), qPrintable(alias + QLatin1Char('.') + table));
        }
    }

    void workingCopiesMatchTheArchive()
    {
        for (const QString &kind : kDocumentKinds) {
            for (const QString &part : {QStringLiteral("Tes"), QStringLiteral("Rig")}) {
                const QString table = kind + part;
                QCOMPARE(columns(m_db, db::Local, table), columns(m_db, db::Data, table));
            }
        }
    }

    void deliveryNoteRowsStartWithTheInvoiceRowColumns()
    {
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
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("LIT"));
        QCOMPARE(rows[0].value(1).toInt(), 0);
        QCOMPARE(rows[0].value(2).toDouble(), 1936.27);
        QCOMPARE(rows[0].value(3).toInt(), 2);
    }

    void administratorWithEmptyPassword()
    {
        const auto rows = Sql::records(m_db, QStringLiteral("SELECT Codice, Password, Tipo FROM usr.Password "
                                                            "WHERE Codice = ?"),
                                       {QStringLiteral("admin")});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("ADMIN"));
        QVERIFY(rows[0].value(1).isNull());
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("A"));
    }

    void fiscalYearIncludesToday()
    {
        const QString today = Dates::toIso(QDate::currentDate());
        QVERIFY(Sql::exists(m_db, QStringLiteral("SELECT 1 FROM data.Esercizio WHERE DTIn <= ? AND DTFi >= ?"),
                            {today, today}));
    }

    void editionInEveryDatabase()
    {
        for (const QString &alias : {db::User, db::Data, db::Local}) {
            const QVariant edition = Sql::value(m_db, QStringLiteral("SELECT Versione FROM %1.Versione").arg(alias));
            QVERIFY2(Dates::fromDb(edition).isValid(), qPrintable(alias));
        }
    }

    void vatCodesAndUnits()
    {
        const QString rate = QStringLiteral("SELECT count(*) FROM data.Iva WHERE Perc = ?");
        for (double percent : {4.0, 10.0, 20.0, 0.0})
            QVERIFY2(Sql::value(m_db, rate, {percent}).toInt() > 0, qPrintable(QString::number(percent)));
        QVERIFY(Sql::exists(m_db, QStringLiteral("SELECT 1 FROM data.UM WHERE Codice = ?"), {QStringLiteral("pz")}));
    }

    void demoSetOpensAndHoldsDocuments()
    {
        ProgramFixture demo;
        QSqlDatabase database = demo.open(QStringLiteral("demo"));
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.Clienti")).toInt() > 0);
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.Articoli")).toInt() > 0);
        QVERIFY(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.DDTTes")).toInt() > 0);
        QVERIFY(Sql::exists(database, QStringLiteral("SELECT 1 FROM data.Esercizio WHERE Codice = '2001'")));
    }
};

QTEST_GUILESS_MAIN(TestShipped)
#include "tst_shipped.moc"
