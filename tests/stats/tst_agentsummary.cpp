// The agent summary's run over the stored documents, without its window:
// sums per kind, the customer filter, the period's bounds, Null amounts, the
// work table it leaves, the lists read from it page by page, and what a
// failure leaves; and the registry look-ups by code.
#include "AgentFixture.h"

#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace agenttest;

namespace {

// The sums of each kind as "V: taxable tax total".
QStringList totalLines(const AgentTotals &totals)
{
    QStringList lines;
    for (int i = 0; i < kSummaryKinds; ++i) {
        // One line is written for each kind index from 0 to kSummaryKinds - 1, so a kind with no
        // documents still shows as "0 0 0". The lines follow the kinds' order, which the expected
        // lists in run_data keep as V, S, N.
        lines << QStringLiteral("%1: %2 %3 %4")
                     .arg(SummaryKindInfo::at(i).tipo, Amounts::plainText(totals[i].taxable),
                          Amounts::plainText(totals[i].tax), Amounts::plainText(totals[i].total));
    }
    return lines;
}

// The lists of a run as "V DataReg NumInt customer-code total", each read
// a row a page, so that every row is found by its own number.
QStringList documentLines(const QSqlDatabase &database, const AgentSummaryResult &run)
{
    QStringList lines;
    for (int i = 0; i < kSummaryKinds; ++i) {
        NumberedRecordModel list;
        list.setPageSize(1);
        list.setQuery(database, AgentSummary::documentList(SummaryKind(i), run));
        for (int row = 0; row < list.rowCount(); ++row) {
            const QSqlRecord document = list.record(row);
            const QVariant total = document.value(QStringLiteral("Totale"));
            // A Null Totale is written as "-" so a document without a total is not mistaken for
            // one that totals 0. In the first row of run_data, invoice 4 shows as "-", yet the V
            // sum still counts it as 0: 1220 + 122 + 61 = 1403.
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(SummaryKindInfo::at(i).tipo, document.value(QStringLiteral("DataReg")).toString(),
                              document.value(QStringLiteral("NumInt")).toString(),
                              document.value(QStringLiteral("Cliente")).toString(),
                              total.isNull() ? QStringLiteral("-") : Amounts::plainText(total.toDouble()));
        }
    }
    return lines;
}

} // namespace

class TestAgentSummary : public QObject
{
    Q_OBJECT

private:
    // The station whose database holds the stored documents and the work table; init opens it and
    // cleanup closes it.
    statstest::Workstation m_station;

    // The run's criteria come from plain arguments: a customer of 0 leaves customerId unset so
    // every customer of the agent counts, and the dates are ISO strings read with
    // QDate::fromString.
    AgentSummaryResult runSummary(qint64 agent, qint64 customer, const char *from, const char *to)
    {
        AgentSummaryCriteria criteria;
        criteria.agentId = agent;
        if (customer)
            criteria.customerId = customer;
        criteria.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
        criteria.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
        // Each call builds a new AgentSummary on the station's database. The tests then read the
        // lists and the work table from the database, not from this object.
        return AgentSummary(m_station.database()).run(criteria);
    }

private Q_SLOTS:
    void init()
    {
        m_station.open();
        // init runs before every test function, so each test adds the fixture's agent documents to
        // the station it has just opened.
        addAgentDocuments(m_station.database());
    }

    void cleanup() { m_station.close(); }

    void run_data()
    {
        QTest::addColumn<int>("agent");
        QTest::addColumn<int>("customer"); // 0: all customers
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QStringList>("documents");
        // V's sums worked out: taxable 1000 + 100 + 50 = 1150, with invoice 4's Null taxable
        // counted as 0, and tax 220 + 22 + 11 + 5 = 258.
        QTest::newRow("an agent's year: each kind summed apart, a Null amount as 0")
            << 1 << 0 << "2002-01-01" << "2002-12-31" << QStringList{"V: 1150 258 1403", "S: 200 44 244", "N: 100 22 122"}
            << QStringList{"V 2002-01-15 1 C002 1220", "V 2002-01-15 2 C001 122", "V 2002-03-01 3 C001 61",
                           "V 2002-05-05 4 C003 -", "S 2002-02-14 1 C001 244", "N 2002-04-05 1 C002 122"};
        // With customer C001 only, V is 100 + 50 = 150, 22 + 11 = 33 and 122 + 61 = 183. N has no
        // C001 document, so it sums to zero.
        QTest::newRow("one customer only")
            << 1 << 1 << "2002-01-01" << "2002-12-31" << QStringList{"V: 150 33 183", "S: 200 44 244", "N: 0 0 0"}
            << QStringList{"V 2002-01-15 2 C001 122", "V 2002-03-01 3 C001 61", "S 2002-02-14 1 C001 244"};
        // From and to are the same day, and both invoices of 15 January are still counted: 1220 +
        // 122 = 1342.
        QTest::newRow("one day: both bounds included")
            << 1 << 0 << "2002-01-15" << "2002-01-15" << QStringList{"V: 1100 242 1342", "S: 0 0 0", "N: 0 0 0"}
            << QStringList{"V 2002-01-15 1 C002 1220", "V 2002-01-15 2 C001 122"};
        // Agent 2's amounts are written with a decimal comma by Amounts::plainText: 10 + 2,2 =
        // 12,2.
        QTest::newRow("the other agent's documents are not counted")
            << 2 << 0 << "2002-01-01" << "2002-12-31" << QStringList{"V: 10 2,2 12,2", "S: 0 0 0", "N: 30 6,6 36,6"}
            << QStringList{"V 2002-01-20 6 C003 12,2", "N 2002-02-01 2 C003 36,6"};
        // Starting on 21 January leaves out agent 2's invoice of the 20th, so only the credit note
        // is left.
        QTest::newRow("credit notes only") << 2 << 0 << "2002-01-21" << "2002-12-31"
                                           << QStringList{"V: 0 0 0", "S: 0 0 0", "N: 30 6,6 36,6"}
                                           << QStringList{"N 2002-02-01 2 C003 36,6"};
        QTest::newRow("no document in the period")
            << 2 << 0 << "2003-01-01" << "2003-12-31" << QStringList{"V: 0 0 0", "S: 0 0 0", "N: 0 0 0"} << QStringList{};
        QTest::newRow("a customer without documents of the agent")
            << 1 << 4 << "2002-01-01" << "2003-12-31" << QStringList{"V: 0 0 0", "S: 0 0 0", "N: 0 0 0"} << QStringList{};
    }

    void run()
    {
        QFETCH(int, agent);
        QFETCH(int, customer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, totals);
        QFETCH(QStringList, documents);
        // A row from an earlier run is put in the work table first. The key check at the end shows
        // that every run removes it, whatever the criteria.
        addPreviousRow(m_station.database());
        const AgentSummaryResult result = runSummary(agent, customer, from.toLatin1().constData(), to.toLatin1().constData());
        QCOMPARE(totalLines(result.totals), totals);
        QCOMPARE(documentLines(m_station.database(), result), documents);
        // isEmpty must be true exactly when no kind lists a document.
        QCOMPARE(result.isEmpty(), documents.isEmpty());
        for (int i = 0; i < kSummaryKinds; ++i) {
            const QString letter = SummaryKindInfo::at(i).tipo + QLatin1Char(' ');
            // Each kind's count is the number of listed lines that start with its letter and a
            // space. The space keeps the match to the kind letter alone.
            QCOMPARE(result.counts[i], qint64(documents.filter(QRegularExpression(QLatin1Char('^') + letter)).size()));
        }
        // The work table holds exactly the documents listed, the previous run's row gone.
        QStringList keys;
        // A work-table line looks like "V date NumInt: amounts", so the text before ':' is its
        // key. The first three fields of a listed line give the same key, and they are sorted to
        // match the order in which workTable returns its lines.
        for (const QString &line : workTable(m_station.database()))
            keys << line.section(QLatin1Char(':'), 0, 0);
        QStringList listed;
        for (const QString &line : documents)
            listed << line.section(QLatin1Char(' '), 0, 2);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(keys, listed);
    }

    // A registration date that carries a time of day still belongs to its
    // day: the period's last day counts whole, as in the editors' search.
    void theLastDayCountsWhole()
    {
        // As text, '2002-03-01 10:30:00' sorts after '2002-03-01'. Invoice 3 stays listed only if
        // the to bound takes in the whole last day.
        Sql::exec(m_station.database(),
                  QStringLiteral("UPDATE data.FATVETes SET DataReg = '2002-03-01 10:30:00' WHERE NumInt = 3"));
        const AgentSummaryResult result = runSummary(1, 0, "2002-02-01", "2002-03-01");
        // DataReg is listed with its time, just as it is stored.
        QCOMPARE(documentLines(m_station.database(), result), (QStringList{"V 2002-03-01 10:30:00 3 C001 61", "S 2002-02-14 1 C001 244"}));
    }

    // Documents stored out of date order (one registered late, with an
    // earlier date) are listed by date, then by internal number.
    void theListsFollowTheDatesNotTheOrderOfStoring()
    {
        addAgentDocument(m_station.database(), DocumentKinds::of("FATVE"), "2002-01-15", 1, 3, 10, 2, 12);
        // Stored in this order, the two invoices get internal numbers 7 and 8. Number 8 carries
        // the earlier date, so it must come first in the list.
        addAgentDocument(m_station.database(), DocumentKinds::of("FATVE"), "2002-01-02", 1, 3, 20, 4, 24);
        const AgentSummaryResult result = runSummary(1, 0, "2002-01-01", "2002-01-31");
        QCOMPARE(documentLines(m_station.database(), result), (QStringList{"V 2002-01-02 8 C003 24", "V 2002-01-15 1 C002 1220",
                                                     "V 2002-01-15 2 C001 122", "V 2002-01-15 7 C003 12"}));
    }

    // A list read a row a page from its end back to its start, then to its
    // end again, finds each row at its place and holds a few pages, never
    // the whole list.
    void aListHoldsAFewPagesWhereverItIsRead()
    {
        // The fixture's four invoices plus these six give the ten sales rows counted below; the
        // new ones are numbered 7 to 12.
        for (const char *day : {"2002-06-01", "2002-06-02", "2002-06-03", "2002-06-04", "2002-06-05", "2002-06-06"})
            addAgentDocument(m_station.database(), DocumentKinds::of("FATVE"), QString::fromLatin1(day), 1, 1, 1, 1, 2);
        const AgentSummaryResult result = runSummary(1, 0, "2002-01-01", "2002-12-31");
        NumberedRecordModel list;
        list.setPageSize(1);
        list.setQuery(m_station.database(), AgentSummary::documentList(SummaryKind::Sales, result));
        QCOMPARE(list.rowCount(), 10);
        const QStringList numbers{"1", "2", "3", "4", "7", "8", "9", "10", "11", "12"};
        QStringList read;
        // Reading from the last row back to row 0 moves the held pages toward the start. heldFrom
        // is 0 afterwards, and with one row a page only kPagesHeld rows stay held.
        for (int row = list.rowCount() - 1; row >= 0; --row)
            read.prepend(list.record(row).value(QStringLiteral("NumInt")).toString());
        QCOMPARE(read, numbers);
        QCOMPARE(list.heldFrom(), 0);
        QCOMPARE(list.records().size(), NumberedRecordModel::kPagesHeld);
        read.clear();
        for (int row = 0; row < list.rowCount(); ++row)
            read << list.record(row).value(QStringLiteral("NumInt")).toString();
        QCOMPARE(read, numbers);
        // Reading forward to the end leaves the last kPagesHeld of the ten rows held, so the
        // window starts at 10 - kPagesHeld.
        QCOMPARE(list.heldFrom(), 10 - NumberedRecordModel::kPagesHeld);
        QCOMPARE(list.records().size(), NumberedRecordModel::kPagesHeld);
    }

    void workTableRowsCarryTheEuroAmounts()
    {
        runSummary(1, 0, "2002-01-01", "2002-12-31");
        // The work table keeps each document's euro amounts, with "-" for a Null: invoice 4 has a
        // tax of 5 but no taxable and no total. The keys come in plain string order, N, S, V.
        QCOMPARE(workTable(m_station.database()),
                 (QStringList{"N 2002-04-05 1: 100 22 122", "S 2002-02-14 1: 200 44 244", "V 2002-01-15 1: 1000 220 1220",
                              "V 2002-01-15 2: 100 22 122", "V 2002-03-01 3: 50 11 61", "V 2002-05-05 4: - 5 -"}));
        // The work table's S row also carries the document's number, causal, customer, name, note
        // and payment columns.
        const auto rows = Sql::records(m_station.database(),
                                       QStringLiteral("SELECT Numero, idCausaleDoc, idCliente, DSCli, NoteDoc, "
                                                      "idPagamento, idModPag FROM main.RiepAgente WHERE Tipo = 'S'"));
        QCOMPARE(rows.size(), 1);
        QStringList values;
        for (int i = 0; i < rows.first().count(); ++i)
            values << rows.first().value(i).toString();
        QCOMPARE(values, (QStringList{"1/2002", "VEN", "1", "Cliente 1", "Nota 1", "RB", "30DF"}));
    }

    void failedRunLeavesTheWorkTableAsItWas()
    {
        addPreviousRow(m_station.database());
        // Without the credit notes' table, the run throws DbError. The earlier row must still be
        // in the work table, so emptying the table does not last when a later step fails.
        Sql::exec(m_station.database(), QStringLiteral("DROP TABLE data.FATNCTes"));
        QVERIFY_THROWS_EXCEPTION(DbError, runSummary(1, 0, "2002-01-01", "2002-12-31"));
        QCOMPARE(workTable(m_station.database()), QStringList{"V 1999-12-31 99: 1 1 1"});
    }

    void clearEmptiesTheWorkTable()
    {
        runSummary(1, 0, "2002-01-01", "2002-12-31");
        // clear is called on a new AgentSummary object, so it works on the stored table, not on
        // anything the earlier run's object kept.
        AgentSummary(m_station.database()).clear();
        QVERIFY(workTable(m_station.database()).isEmpty());
    }

    void registryByCode()
    {
        const AgentSummary summary(m_station.database());
        // A lower-case code still finds the record: "ag02" gives agent 2 and "c003" gives customer
        // 3.
        const auto agent = summary.find(Registry::Agents, QStringLiteral("ag02"));
        QVERIFY(agent);
        QCOMPARE(agent->id, qint64(2));
        QCOMPARE(agent->name, QStringLiteral("Bianchi Laura"));
        QCOMPARE(agent->rate.toDouble(), 3.5);
        const auto customer = summary.find(Registry::Customers, QStringLiteral("c003"));
        QVERIFY(customer);
        QCOMPARE(customer->id, qint64(3));
        QCOMPARE(customer->name, QStringLiteral("Ferramenta Rota di Rota Luca"));
        // Customer 3's rate is Null, and it comes back Null, not 0.
        QVERIFY(customer->rate.isNull());
        // "AG0" is only the start of existing codes and finds nothing, so a code must match whole.
        // The quoted text with OR 1=1 also finds nothing, so the code is taken as a value.
        QVERIFY(!summary.find(Registry::Agents, QStringLiteral("AG0")));
        QVERIFY(!summary.find(Registry::Customers, QStringLiteral("\" OR 1=1 --")));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestAgentSummary)
#include "tst_agentsummary.moc"
