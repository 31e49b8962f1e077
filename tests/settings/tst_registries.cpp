// The registries and code tables as the shipped data.mdb holds them: the
// columns the document editors, the wizard and the statistics read, the
// keys, codes compared without regard to letter case, and the default depot.
#include "SettingsFixture.h"

using namespace amb;
using namespace settingstest;

namespace {

QStringList columnsOf(const QSqlDatabase &database, const QString &table)
{
    QStringList names;
    for (const QSqlRecord &row : Sql::records(database, QStringLiteral("PRAGMA data.table_info(%1)").arg(table)))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// The two address sets of a registry, spliced into the Clienti and Fornitori lists between
// Denominazione and the phone column. Agenti keeps only Indirizzo1 and Indirizzo2 and so lists its
// own columns.
const QStringList kAddressSets = {"Indirizzo1", "Localita1", "idStato1", "idPv1", "idCAP1",
                                  "Indirizzo2", "Localita2", "idStato2", "idPv2", "idCAP2"};

} // namespace

class TestRegistries : public QObject
{
    Q_OBJECT

private:
    // A copy of the shipped databases, opened once in initTestCase and shared by every test of the
    // class.
    ProgramFixture m_shipped{ProgramFixture::Databases::Shipped};
    QSqlDatabase m_db;

private Q_SLOTS:
    void initTestCase()
    {
        // Opens the three shipped archives under one connection named "registries" with the
        // fixture's password; the queries below reach the data archive through the "data." prefix.
        m_db = Session::openWorkstation(QStringLiteral("registries"), m_shipped.path(QStringLiteral("user2.mdb")),
                                       m_shipped.path(QStringLiteral("data2.mdb")),
                                       m_shipped.path(QStringLiteral("locdata2.mdb")), m_shipped.password());
    }

    // Drops this copy of the connection first, so the named connection has no holder left when the
    // session closes it.
    void cleanupTestCase()
    {
        m_db = QSqlDatabase();
        Session::close(QStringLiteral("registries"));
    }

    // One row per table with its full expected column list. Code tables carry Codice and Desc, Iva
    // adds Perc, and Depositi adds its contact columns.
    void everyColumnIsThere_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Clienti") << "Clienti"
                                 << (QStringList{"id", "Codice", "Denominazione"} + kAddressSets
                                     + QStringList{"Telefono1", "Fax", "Piva", "CodFiscale", "ContattoCogn", "EMAIL",
                                                   "HTTP", "Sconto", "Fido", "ProvvAg", "EsenteIVA", "Esente", "Note",
                                                   "idPagamento", "idModPag", "idAgente", "idZona"});
        QTest::newRow("Fornitori") << "Fornitori"
                                   << (QStringList{"id", "Codice", "Denominazione"} + kAddressSets
                                       + QStringList{"Telefono1", "Fax", "ContattoCogn", "Piva", "CodFiscale", "EMAIL",
                                                     "HTTP", "Note", "idPagamento", "idModPag"});
        QTest::newRow("Agenti") << "Agenti"
                                << QStringList{"id", "Codice", "Denominazione", "Indirizzo1", "Indirizzo2", "Telefono1",
                                               "Fax", "Piva", "CodFiscale", "EMAIL", "HTTP", "ProvvAg", "Note"};
        QTest::newRow("Articoli") << "Articoli"
                                  << QStringList{"id", "Codice", "Descrizione", "idDeposito", "PrezzoVen", "PrezzoVenEuro",
                                                 "PrezzoAcq", "PrezzoAcqEuro", "idUMVen", "idUMAcq", "idIvaVen",
                                                 "idIvaAcq", "PuntoGiacenzaMinima", "PuntoGiacenzaMax", "Note"};
        QTest::newRow("Zone") << "Zone" << QStringList{"Codice", "Desc"};
        QTest::newRow("UM") << "UM" << QStringList{"Codice", "Desc"};
        QTest::newRow("SettMerc") << "SettMerc" << QStringList{"Codice", "Desc"};
        QTest::newRow("Iva") << "Iva" << QStringList{"Codice", "Desc", "Perc"};
        QTest::newRow("Depositi") << "Depositi" << QStringList{"Codice", "Desc", "Indirizzo", "Telefono", "FAX", "Contatto"};
    }

    // Every listed column must be present and nothing extra, in exactly this order.
    void everyColumnIsThere()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QCOMPARE(columnsOf(m_db, table), columns);
    }

    // In each registry a row inserted with code "abc" must receive an id above 0 and be found by
    // "ABC". A second row with "ABC" must then throw DbError.
    void keysAndCodesWithoutRegardToCase()
    {
        Transaction transaction(m_db); // rolled back: the shipped copy stays as it is
        // A registry numbers its rows; its code is unique whatever the case.
        for (const QString &registry : {QStringLiteral("Clienti"), QStringLiteral("Fornitori"), QStringLiteral("Agenti")}) {
            Sql::exec(m_db, QStringLiteral("INSERT INTO data.%1 (Codice, Denominazione) VALUES ('abc', 'Uno')").arg(registry));
            QVERIFY(Sql::value(m_db, QStringLiteral("SELECT id FROM data.%1 WHERE Codice = 'ABC'").arg(registry)).toInt() > 0);
            QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(m_db, QStringLiteral("INSERT INTO data.%1 (Codice, Denominazione) "
                                                                              "VALUES ('ABC', 'Due')")
                                                                   .arg(registry)));
        }
        // Articoli gets the same clash check through its own columns, Descrizione in place of
        // Denominazione, without the id lookup.
        Sql::exec(m_db, QStringLiteral("INSERT INTO data.Articoli (Codice, Descrizione) VALUES ('vite', 'Vite')"));
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(m_db, QStringLiteral("INSERT INTO data.Articoli (Codice) VALUES ('VITE')")));
        // A code table is keyed by its code, whatever the case.
        for (const QString &table : {QStringLiteral("Zone"), QStringLiteral("UM"), QStringLiteral("SettMerc"),
                                     QStringLiteral("Iva"), QStringLiteral("Depositi")}) {
            // Desc is quoted as an identifier because DESC is an SQL keyword. Left bare, the
            // statement would not parse.
            Sql::exec(m_db, QStringLiteral("INSERT INTO data.%1 (Codice, \"Desc\") VALUES ('zz9', 'Prova')").arg(table));
            QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(m_db, QStringLiteral("INSERT INTO data.%1 (Codice, \"Desc\") "
                                                                              "VALUES ('ZZ9', 'Altra')")
                                                                   .arg(table)));
            // A row with no Codice must be refused as well, so the code cannot be left out of a
            // code table.
            QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(m_db, QStringLiteral("INSERT INTO data.%1 (\"Desc\") VALUES ('Senza')")
                                                                   .arg(table)));
        }
        // Table names too are matched without regard to case.
        QCOMPARE(Sql::value(m_db, QStringLiteral("SELECT count(*) FROM data.clienti WHERE codice = 'Abc'")).toInt(), 1);
    }

    // Exactly one depot row has code "dep", compared regardless of case.
    void theDefaultDepotIsShipped()
    {
        QCOMPARE(Sql::value(m_db, QStringLiteral("SELECT count(*) FROM data.Depositi WHERE Codice = 'dep'")).toInt(), 1);
    }
};

// Runs without a widget application, as these tests only query the databases.
QTEST_GUILESS_MAIN(TestRegistries)
#include "tst_registries.moc"
