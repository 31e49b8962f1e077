// Stock kept by the base module: bookings, availability and the movements
// written for source documents.
#include "BaseFixture.h"
#include "Database.h"

#include <QtTest>

using namespace amb;

namespace {
// Stock rows are kept per fiscal year, and the fixture's demo stock is under the current year, so
// every query here uses that year.
const QString kYear = QString::number(QDate::currentDate().year());

// Quantity of one article, row type and depot for the current year.
double stockOf(IBase &base, qint64 item, const QString &type, const QString &depot)
{
    return Sql::value(base.database(),
                      QStringLiteral("SELECT Quantita FROM data.Giacenze WHERE idArticolo = ? AND TipoRiga = ? "
                                     "AND Deposito = ? AND idEsercizio = ?"),
                      {item, type, depot, kYear})
        .toDouble();
}
} // namespace

class TestStock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<base::BaseClass> m_base;

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    }

    void cleanup()
    {
        m_base.reset();
        m_folder.reset();
    }

    void bookingsAndTheirReversal()
    {
        // Each line is article, row type, depot and quantity. With '-' each quantity is taken off.
        // Article 6 goes from 8 to 6. Bill of materials 10 (type D) takes 1 off article 10's A
        // row, from 4 to 3. Article 1's M row goes from 800 to 750.
        const QList<StockLine> lines{{6, QStringLiteral("A"), QStringLiteral("DEP"), 2},
                                     {10, QStringLiteral("D"), QStringLiteral("DEP"), 1},
                                     {1, QStringLiteral("M"), QStringLiteral("DEP"), 50},
                                     {1, QStringLiteral("S"), QStringLiteral("DEP"), 3},
                                     {0, QStringLiteral("N"), QStringLiteral("DEP"), 1},
                                     {7, QStringLiteral("A"), QStringLiteral("NUOVO"), 5}};
        m_base->updateStock(lines, QLatin1Char('-'), kYear);
        QCOMPARE(stockOf(*m_base, 6, QStringLiteral("A"), QStringLiteral("DEP")), 6.0);
        // A bill of materials is kept as its article.
        QCOMPARE(stockOf(*m_base, 10, QStringLiteral("A"), QStringLiteral("DEP")), 3.0);
        QCOMPARE(stockOf(*m_base, 1, QStringLiteral("M"), QStringLiteral("DEP")), 750.0);
        // A depot without stock yet gets its row.
        QCOMPARE(stockOf(*m_base, 7, QStringLiteral("A"), QStringLiteral("NUOVO")), -5.0);
        // Services and text rows have no stock.
        QVERIFY(!Sql::exists(m_base->database(), QStringLiteral("SELECT 1 FROM data.Giacenze WHERE TipoRiga IN ('S', 'N')")));

        // '+' books the same lines back and restores every row. The NUOVO row goes from -5 to 0
        // and is not removed.
        m_base->updateStock(lines, QLatin1Char('+'), kYear);
        QCOMPARE(stockOf(*m_base, 6, QStringLiteral("A"), QStringLiteral("DEP")), 8.0);
        QCOMPARE(stockOf(*m_base, 10, QStringLiteral("A"), QStringLiteral("DEP")), 4.0);
        QCOMPARE(stockOf(*m_base, 1, QStringLiteral("M"), QStringLiteral("DEP")), 800.0);
        QCOMPARE(stockOf(*m_base, 7, QStringLiteral("A"), QStringLiteral("NUOVO")), 0.0);

        // A sign other than the two above, here 'x', throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, m_base->updateStock(lines, QLatin1Char('x'), kYear));
    }

    void availabilityOverAllDepots()
    {
        // Article 7: 250 in DEP and 60 in NEG.
        StockCheck check = m_base->stockAvailable(1, 300, 7);
        // 250 + 60 = 310 across the two depots: a request for 300 is covered, one for 310,5 is
        // not.
        QCOMPARE(check.available, 310.0);
        QVERIFY(check.enough);
        check = m_base->stockAvailable(1, 310.5, 7);
        QVERIFY(!check.enough);
        // An unknown article has nothing available, so even 1 is not enough.
        check = m_base->stockAvailable(1, 1, 9999);
        QCOMPARE(check.available, 0.0);
        QVERIFY(!check.enough);
    }

    void movementOfASourceDocument()
    {
        // Delivery note 1 moves articles 6 (2), 8 (20) and 9 (5) from DEP.
        StockMovementRequest request;
        request.sourceKindName = QStringLiteral("D.D.T.");
        request.sourceDataReg = kYear + QStringLiteral("-01-12");
        request.sourceNumero = QStringLiteral("1");
        request.sourceNumInt = 1;
        request.sourceRowsTable = QStringLiteral("DDTRig");
        request.movementDate = QStringLiteral("15/01/") + kYear;
        request.causalCode = QStringLiteral("VEN");
        request.causalType = QStringLiteral("T");
        // The movement takes the next number for the VEN causal.
        const qint32 number = m_base->writeStockMovement(request);
        QCOMPARE(number, 2); // movement 1 of VEN is in the demo

        QSqlDatabase database = m_base->database();
        const auto header = Sql::records(database,
                                         QStringLiteral("SELECT NoteDoc, TotMovEuro, idEsercizio FROM data.MovMagaTes "
                                                        "WHERE DataReg = ? AND idCausaleDoc = 'VEN' AND NumInt = ?"),
                                         {QString(kYear + QStringLiteral("-01-15")), number});
        QCOMPARE(header.size(), 1);
        // The header note names the source document kind, its registration date as dd/MM/yyyy and
        // its number.
        QCOMPARE(header[0].value(0).toString(),
                 QStringLiteral("Movimento creato in Automatico da D.D.T. Del 12/01/%1 N. 1").arg(kYear));
        QCOMPARE(header[0].value(1).toDouble(), 314.5);
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaRig WHERE NumInt = ? "
                                                     "AND idCausaleDoc = 'VEN'"),
                            {number})
                     .toInt(),
                 3);
        // The causal unloads.
        QCOMPARE(stockOf(*m_base, 6, QStringLiteral("A"), QStringLiteral("DEP")), 6.0);
        // Article 8 held 120 in DEP; moving 20 leaves 100.
        QCOMPARE(stockOf(*m_base, 8, QStringLiteral("A"), QStringLiteral("DEP")), 100.0);

        // Only the rows the causal's type names move.
        request.causalCode = QStringLiteral("SCA");
        // With a causal of type M the call writes nothing from this note and returns 0.
        request.causalType = QStringLiteral("M");
        QCOMPARE(m_base->writeStockMovement(request), 0);
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
