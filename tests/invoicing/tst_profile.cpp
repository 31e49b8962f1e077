// The kind profiles against the databases they name: every table and column
// a profile names exists in the archive and in the working copy.
#include "DocumentController.h"
#include "DocumentModel.h"
#include "InvoiceFields.h"
#include "InvoicingFixture.h"
#include "KindBehaviour.h"
#include "KindProfile.h"

#include <typeinfo>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

// Checks every kind profile three ways: against the demo databases' columns, against its own pages
// and panels, and against the field names its controller's parts use.
class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Opened once in initTestCase and closed in cleanupTestCase, so every data row and test
    // function here reads the same demo databases.
    DemoWorkstation m_demo;

private Q_SLOTS:
    void initTestCase() { m_demo.open(); }
    void cleanupTestCase() { m_demo.close(); }

    // Makes one row per profile, named after its stem. The row holds the kind's index in
    // DocumentKinds rather than the profile, and the test function looks the profile up again from
    // that index.
    void namedColumnsExistInBothDatabases_data()
    {
        QTest::addColumn<int>("kind");
        for (const KindProfile &profile : KindProfile::all())
            QTest::newRow(qPrintable(profile.stem)) << DocumentKinds::indexOf(profile.entry->key);
    }

    void namedColumnsExistInBothDatabases()
    {
        QFETCH(int, kind);
        // Looking the kind up again must give back the profile whose entry is that same
        // DocumentKinds object; the check compares addresses, not equal values.
        const KindProfile &profile = KindProfile::of(DocumentKinds::at(kind));
        QCOMPARE(profile.entry, &DocumentKinds::at(kind));
        // Starts the column list with the names the profile holds for its party and search totals,
        // then adds key columns that every header table is expected to carry.
        QStringList header = {profile.partyKeyField, profile.partyNameColumn, profile.searchLireTotal,
                              profile.searchEuroTotal, QStringLiteral("DataReg"), QStringLiteral("NumInt"),
                              QStringLiteral("Numero"), QStringLiteral("idEsercizio")};
        header += profile.euroTotals;
        header += profile.lireTotals;
        // Columns for optional parts are added only when the profile has that part, so a kind
        // without a warehouse movement is never asked for the MM columns.
        if (profile.has(KindPart::WarehouseMovement))
            header += {QStringLiteral("MMDataReg"), QStringLiteral("MMidCausaleDoc"), QStringLiteral("MMNumInt")};
        if (profile.has(KindPart::Discount))
            header += QStringLiteral("PercSconto");
        if (profile.has(KindPart::Agent))
            header += QStringLiteral("idAgente");
        if (profile.has(KindPart::DeliveryDate))
            header += QStringLiteral("DtCons");
        if (profile.has(KindPart::PriceList))
            header += QStringLiteral("idListino");
        if (profile.has(KindPart::ExpensesPage))
            header += {QStringLiteral("EURSpesa4"), QStringLiteral("CalcPond4"), QStringLiteral("SpeseEuro")};
        // Each column is checked in both aliases, the archive (db::Data) and the working copy
        // (db::Local). The failure text reads alias.table.column, so a failing row names the exact
        // missing column.
        for (const QString &alias : {db::Data, db::Local}) {
            for (const QString &column : std::as_const(header))
                QVERIFY2(Sql::hasColumn(m_demo.base->database(), alias, profile.headerTable, column),
                         qPrintable(alias + QLatin1Char('.') + profile.headerTable + QLatin1Char('.') + column));
            QVERIFY(Sql::hasColumn(m_demo.base->database(), alias, profile.rowsTable, QStringLiteral("Riga")));
        }
        // The party registry is looked up only in the archive alias.
        QVERIFY(Sql::hasColumn(m_demo.base->database(), db::Data, profile.partyRegistry, QStringLiteral("Codice")));
        // A kind numbers its documents in its own header table.
        QCOMPARE(profile.numberingTable, profile.headerTable);
    }

    // Loops over all profiles inside one function. The first page must be the search panel, the
    // header must be page 1 and the detail must be page 2.
    void pagesAndPanelsHangTogether()
    {
        for (const KindProfile &profile : KindProfile::all()) {
            QCOMPARE(profile.pages.first().panel, QStringLiteral("PanRicerca"));
            QCOMPARE(profile.pageOf(QStringLiteral("PanTestata")), 1);
            QCOMPARE(profile.pageOf(QStringLiteral("PanDettaglio")), 2);
            for (const QString &panel : profile.setupPanels)
                QVERIFY2(profile.hasPanel(panel), qPrintable(profile.stem + panel));
            QVERIFY(profile.hasPanel(profile.paymentPanel));
            // Each part flag must agree with the panel or text that serves it: a warehouse panel
            // and a movement note prefix for the warehouse movement, PanTras for the transport
            // page and PanSpesa for the expenses page.
            QCOMPARE(profile.has(KindPart::WarehouseMovement), !profile.warehousePanel.isEmpty());
            QCOMPARE(profile.has(KindPart::TransportPage), profile.hasPanel(QStringLiteral("PanTras")));
            QCOMPARE(profile.has(KindPart::ExpensesPage), profile.hasPanel(QStringLiteral("PanSpesa")));
            QCOMPARE(profile.has(KindPart::WarehouseMovement), !profile.movementNotePrefix.isEmpty());
            // The first row type of every kind is the text row 'N'.
            QCOMPARE(profile.rowTypes.first().letter, QLatin1Char('N'));
            QVERIFY(!profile.reportProjects.isEmpty());
            // Each report project must have a matching layout project, so the two lists are the
            // same size.
            QCOMPARE(profile.layoutProjects.size(), profile.reportProjects.size());
            // Each name the shell or the class uses finds the kind, in any letter case.
            for (const QString &name : {profile.member.toLower(), profile.window.toUpper(), profile.menuKey})
                QCOMPARE(KindProfile::find(name), &profile);
        }
        // A name that no profile uses gives nullptr rather than some default kind.
        QCOMPARE(KindProfile::find(QStringLiteral("objGRAF")), nullptr);
        // The sales invoice's expenses are page 4, the service invoice's page 3.
        QCOMPARE(KindProfile::of(DocumentKinds::of("FATVE")).pageOf(QStringLiteral("PanSpesa")), 4);
        QCOMPARE(KindProfile::of(DocumentKinds::of("FATSE")).pageOf(QStringLiteral("PanSpesa")), 3);
    }

    // Every name by which a part of a kind reads or writes a field of the
    // document is a field of that kind's model (a misspelt or missing name
    // would read "" and write nothing), and so is every field the
    // controller names.
    void everyKindsPartsFindEveryFieldTheyName()
    {
        for (const KindProfile &profile : KindProfile::all()) {
            // Kinds with no behaviour cannot build a controller and are skipped.
            if (!KindBehaviour::exists(profile))
                continue;
            DocumentController controller(m_demo.base.get(), profile);
            QVERIFY(controller.isUsable());
            const DocumentModel &model = controller.model();
            // Set by the first name any part gives. The check below makes sure the loop really
            // ran, so a kind whose parts name no fields cannot pass with nothing checked.
            bool named = false;
            for (const auto &part : controller.behaviour().parts()) {
                const EditorPart &owner = *part;
                for (const QString &name : owner.fieldNames()) {
                    // The failure text adds the part's type name from typeid, so it shows which
                    // part uses the unknown field name.
                    QVERIFY2(model.has(name), qPrintable(profile.stem + QLatin1Char(' ') +
                                                          QString::fromLatin1(typeid(owner).name()) +
                                                          QLatin1Char(' ') + name));
                    named = true;
                }
            }
            QVERIFY(named);
            // The controller itself relies on these fields in every kind's model.
            for (const QString &name : {invoicefield::Date, invoicefield::Number, invoicefield::InternalNumber,
                                        invoicefield::Causal, invoicefield::RowType, invoicefield::ItemCode,
                                        invoicefield::RowDescription})
                QVERIFY2(model.has(name), qPrintable(profile.stem + QLatin1Char(' ') + name));
            // The movement date and causal are fields exactly when the kind has a warehouse
            // movement; a kind without one must not have them.
            for (const QString &name : {invoicefield::MovementDate, invoicefield::MovementCausal})
                QCOMPARE(model.has(name), profile.has(KindPart::WarehouseMovement));
        }
    }
};

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
