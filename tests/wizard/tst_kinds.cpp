// The wizard's kinds: the nine targets with what each offers, the five
// sources, and the pairs they make.
#include "WizardKinds.h"

#include <QtTest>

using namespace amb::wizard;

// Data-driven checks of the wizard's kind tables: each `_data` slot fills rows, and the matching
// slot runs once per row with the same column names.
class TestKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per target: item is the position in the wizard's list (0 to 8) and code is the
    // kind's own number. Codes skip 6, so from item 5 on the two differ: item 5 is code 7 and item
    // 8 is code 10.
    void targets_data()
    {
        // Columns must be added in the same order the values are streamed into each newRow below,
        // or the typed fetches fail.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("numbering");
        QTest::addColumn<int>("kindNumber");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<bool>("movement");
        QTest::addColumn<QString>("sign");

        // The source texts are kept in one place because page two's list is compared string for
        // string with the source kinds' texts.
        const QString ddt = QStringLiteral("D.D.T.");
        const QString order = QStringLiteral("Ordine Cliente");
        const QString quote = QStringLiteral("Preventivo");
        const QString invoice = QStringLiteral("Fattura");
        const QString reso = QStringLiteral("Bolla di Reso");
        // The sources are listed in the order page two offers them. A "-" or "+" sign goes with a
        // movement frame, and the three kinds without movement carry an empty sign.
        QTest::newRow("immediate") << 0 << "Fattura Immediata" << 1 << "FATVETes" << "FATVE" << 5
                                   << QStringList{ddt, order, quote} << false << true << "-";
        QTest::newRow("accompanying") << 1 << "Fattura Accompagnatoria" << 2 << "FATVETes" << "FATVE" << 5
                                      << QStringList{order, quote} << false << true << "-";
        QTest::newRow("purchase") << 2 << "Fattura di Acquisto" << 3 << "FATACTes" << "FATAC" << 4
                                  << QStringList{order} << true << true << "+";
        QTest::newRow("credit note") << 3 << "Nota di Credito" << 4 << "FATNCTes" << "FATNC" << 8
                                     << QStringList{invoice, reso} << false << true << "+";
        QTest::newRow("ddt") << 4 << "D.D.T." << 5 << "DDTTes" << "DDT" << 0 << QStringList{order, quote} << false
                             << true << "-";
        QTest::newRow("quote") << 5 << "Preventivo" << 7 << "PREVTes" << "PREV" << 3 << QStringList{order} << false
                               << false << "";
        QTest::newRow("customer order") << 6 << "Ordine Cliente" << 8 << "ORDVETes" << "ORDVE" << 11
                                        << QStringList{quote} << false << false << "";
        QTest::newRow("supplier order") << 7 << "Ordine Fornitore" << 9 << "ORDACTes" << "ORDAC" << 10
                                        << QStringList{order} << true << true << "+";
        QTest::newRow("return note") << 8 << "Bolla di Reso" << 10 << "RESOTes" << "RESO" << 2 << QStringList{ddt}
                                     << false << false << "";
    }

    // Looks each kind up both ways and checks its tables, numbering, kind number, sign and
    // page-two setup against the row.
    void targets()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, header);
        QFETCH(QString, numbering);
        QFETCH(int, kindNumber);
        QFETCH(QStringList, sources);
        QFETCH(bool, supplier);
        QFETCH(bool, movement);
        QFETCH(QString, sign);

        const TargetKind *kind = WizardKinds::targetAt(item);
        QVERIFY(kind);
        QCOMPARE(kind->text, text);
        QCOMPARE(kind->code, code);
        // Comparing pointers, not values, means target(code) and targetAt(item) must hand back the
        // same table entry.
        QCOMPARE(WizardKinds::target(code), kind);
        QCOMPARE(kind->headerTable, header);
        // The rows table is derived from the header by dropping its last three characters:
        // "FATVETes" becomes "FATVE" plus "Rig", giving "FATVERig".
        QCOMPARE(kind->rowsTable, header.chopped(3) + QStringLiteral("Rig"));
        QCOMPARE(kind->numberingCode, numbering);
        QCOMPARE(kind->kindNumber, kindNumber);
        QCOMPARE(kind->causalSign, sign);

        // Page two for this item: the offered sources in order and the frames.
        const SourcePageSetup page = WizardKinds::sourcePage(item);
        // The page carries the target's code, not its list position, so for item 6 this is 8.
        QCOMPARE(page.targetKind, code);
        QCOMPARE(page.sourceTexts, sources);
        QCOMPARE(page.supplierFrame, supplier);
        QCOMPARE(page.movementFrame, movement);

        // Only the kind's own sign, exactly, is accepted; kinds without a
        // movement accept none.
        for (const QString &other : {QStringLiteral("+"), QStringLiteral("-"), QString(), QStringLiteral(" +"),
                                     QStringLiteral("-1")})
            QCOMPARE(kind->acceptsSign(other), !sign.isEmpty() && other == sign);
    }

    // Codes run 1 to 10 without 6, so lookups of 6 and 0 find nothing. Item 9 is one past the
    // last, and out-of-range pages on either side come back as an empty setup with kind 0.
    void nineTargetsAndNoSix()
    {
        QCOMPARE(WizardKinds::targets().size(), 9);
        QVERIFY(!WizardKinds::target(6));
        QVERIFY(!WizardKinds::target(0));
        QVERIFY(!WizardKinds::targetAt(9));
        QCOMPARE(WizardKinds::sourcePage(9).targetKind, 0);
        QVERIFY(WizardKinds::sourcePage(-1).sourceTexts.isEmpty());
    }

    // One row per source, keyed by its code 1 to 5; the composer enum is stored as an int to fit
    // the column.
    void sources_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("composer");
        QTest::addColumn<QList<int>>("targets"); // the targets that offer it

        // The target lists hold target codes, not items: the D.D.T. is offered by code 1
        // (immediate invoice) and code 10 (return note), matching the sources columns above.
        QTest::newRow("ddt") << 1 << "D.D.T." << "DDTTes" << "Scelta del D.D.T. :" << "AutoDDT"
                             << int(Composer::FromDdt) << QList<int>{1, 10};
        QTest::newRow("order") << 2 << "Ordine Cliente" << "ORDVETes" << "Scelta dell' Ordine Cliente :"
                               << "AutoORDVE" << int(Composer::FromCustomerOrder) << QList<int>{1, 2, 3, 5, 7, 9};
        QTest::newRow("quote") << 3 << "Preventivo" << "PREVTes" << "Scelta del Preventivo :" << "AutoPREV"
                               << int(Composer::FromQuote) << QList<int>{1, 2, 5, 8};
        QTest::newRow("invoice") << 4 << "Fattura" << "FATVETes" << "Scelta della Fattura :" << "AutoFATT"
                                 << int(Composer::FromInvoice) << QList<int>{4};
        QTest::newRow("return note") << 5 << "Bolla di Reso" << "RESOTes" << "Scelta della Bolla di Reso :"
                                     << "AutoRESO" << int(Composer::FromReturnNote) << QList<int>{4};
    }

    void sources()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, header);
        QFETCH(QString, caption);
        QFETCH(QString, layout);
        QFETCH(int, composer);
        QFETCH(QList<int>, targets);

        // Both lookups must reach the same entry, so a text shown on page two leads back to this
        // kind.
        const SourceKind *kind = WizardKinds::source(code);
        QVERIFY(kind);
        QCOMPARE(WizardKinds::sourceByText(text), kind);
        QCOMPARE(kind->headerTable, header);
        QCOMPARE(kind->rowsTable, header.chopped(3) + QStringLiteral("Rig"));
        QCOMPARE(kind->searchCaption, caption);
        QCOMPARE(kind->gridLayout, layout);
        QCOMPARE(int(kind->composer), composer);
        // Built by walking targets() in table order, so the expected lists must be in ascending
        // code order, e.g. the customer order gives 1, 2, 3, 5, 7, 9.
        QList<int> offering;
        for (const TargetKind &target : WizardKinds::targets()) {
            if (target.offers(code))
                offering << target.code;
        }
        QCOMPARE(offering, targets);
    }

    // Text lookup is exact: a case difference, a trailing space and an empty string each find
    // nothing.
    void sourceTextsMatchExactly()
    {
        QVERIFY(!WizardKinds::sourceByText(QStringLiteral("d.d.t.")));
        QVERIFY(!WizardKinds::sourceByText(QStringLiteral("Fattura ")));
        QVERIFY(!WizardKinds::sourceByText(QString()));
    }

    void searchColumns()
    {
        // The D.D.T. search lists eight columns, the last two being the lire and euro totals named
        // from the stem "DDT".
        QCOMPARE(WizardKinds::source(1)->searchColumns(),
                 (QStringList{"DataReg", "NumInt", "Numero", "idCausaleDoc", "Codice", "Denominazione", "TotDDTLire",
                              "TotDDTlEURO"}));
        // Quotes list their taxable amounts and taxes too.
        QCOMPARE(WizardKinds::source(3)->searchColumns().mid(6),
                 (QStringList{"TotPREVLire", "TotPREVlEURO", "ImponPREVLire", "ImponPREVlEURO", "ImpostaPREVLire",
                              "ImpostaPREVlEURO"}));
        // Position 7 holds the euro total for an ordinary source too; the search test reads its
        // amount from this position.
        QCOMPARE(WizardKinds::source(4)->searchColumns().at(7), QStringLiteral("TotFATVElEURO"));
    }
};

// Runs the tests without starting a GUI application.
QTEST_GUILESS_MAIN(TestKinds)
#include "tst_kinds.moc"
