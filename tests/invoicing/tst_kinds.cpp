// The kinds table: every kind's key, tables, register, menu tool and roles
// are its own, and every module that names the kinds finds each one through
// its own look-up with the table's values.
#include "AgentSummary.h"
#include "DocumentKinds.h"
#include "DocumentRegisters.h"
#include "KindProfile.h"
#include "Numbering.h"
#include "StatisticPlan.h"
#include "VeltoClass.h"
#include "WizardKinds.h"

#include <QMetaProperty>
#include <QSet>
#include <QtTest>

using namespace amb;
using namespace amb::invoicing;

// Three slots check the DocumentKinds table against itself and against each module that reads it;
// the slots that need the module build their own VeltoClass object.
class TestKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreUnique()
    {
        // There is one set per value that must be unique across kinds. Each value is checked
        // against its set before it is added, so the failure message names the first kind that
        // repeats it.
        QSet<QString> keys, tables, tools, dueDates, members, balanceBoxes;
        QSet<int> registers;
        QSet<StatisticsGroup> invoiceGroups;
        for (const DocumentKind *entry : DocumentKinds::all()) {
            const DocumentKind &kind = *entry;
            const QString key = kind.keyText();
            QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(key));
            keys << key;
            // Header and rows tables share one set, so no kind's table name may equal any other
            // table name in the table, including the kind's own other table.
            for (const QString &table : {kind.headerTable(), kind.rowsTable()}) {
                QVERIFY2(!tables.contains(table), qPrintable(table));
                tables << table;
            }
            QVERIFY2(!registers.contains(kind.registerNumber), qPrintable(key));
            registers << kind.registerNumber;
            // A kind's register number must also differ from the type of every stock and order
            // register.
            for (const DocumentRegister &other : DocumentRegisters::ofStockAndOrders())
                QVERIFY2(other.type != kind.registerNumber, qPrintable(key));
            const QString tool = DocumentKind::text(kind.menuTool);
            QVERIFY2(!tool.isEmpty() && !tools.contains(tool), qPrintable(key));
            tools << tool;
            QVERIFY2(!members.contains(kind.member()), qPrintable(key));
            members << kind.member();
            // Due-date codes are compared upper-cased, so two codes that differ only in case count
            // as duplicates. Any number of kinds may leave the code empty.
            const QString dueDate = DocumentKind::text(kind.dueDateCode).toUpper();
            if (!dueDate.isEmpty()) {
                QVERIFY2(!dueDates.contains(dueDate), qPrintable(key));
                dueDates << dueDate;
            }
            // Only kinds in a statistics group need a balance box, and that box must be non-empty
            // and unique. Kinds whose statistics.note is false add their group to invoiceGroups
            // for the final comparison.
            if (kind.statistics.group != StatisticsGroup::None) {
                const QString box = DocumentKind::text(kind.statistics.balanceBox);
                QVERIFY2(!box.isEmpty() && !balanceBoxes.contains(box), qPrintable(key));
                balanceBoxes << box;
                if (!kind.statistics.note)
                    invoiceGroups << kind.statistics.group;
            }
            // movementSign is a character: 0 means no movement, otherwise it must be '+' or '-'.
            QVERIFY2(kind.movementSign == 0 || kind.movementSign == '+' || kind.movementSign == '-', qPrintable(key));
        }
        // Each statistic starts from invoices of its own.
        QCOMPARE(invoiceGroups,
                 (QSet<StatisticsGroup>{StatisticsGroup::Sales, StatisticsGroup::Purchases, StatisticsGroup::Services}));
    }

    void eachModuleFindsEachKind_data()
    {
        // There is one data row per kind, named by its key, so a failure report names the kind.
        // The data row carries only the index, and the test reads the kind back with
        // DocumentKinds::at.
        QTest::addColumn<int>("index");
        for (int i = 0; i < DocumentKinds::count; ++i)
            QTest::newRow(DocumentKinds::at(i).key.data()) << i;
    }

    void eachModuleFindsEachKind()
    {
        QFETCH(int, index);
        const DocumentKind &kind = DocumentKinds::at(index);
        const QString key = kind.keyText();

        // The table's own look-ups.
        QCOMPARE(DocumentKinds::indexOf(kind.key), index);
        // The look-ups return pointers into the table, so comparing with &kind checks that each
        // finds this very entry, not just an equal one.
        QCOMPARE(DocumentKinds::byKey(key), &kind);
        QCOMPARE(DocumentKinds::byRegister(kind.registerNumber), &kind);
        QCOMPARE(DocumentKinds::byMenuTool(DocumentKind::text(kind.menuTool)), &kind);
        // byDueDateCode is handed the lower-cased code, so it must match regardless of case. Kinds
        // without a code skip it.
        if (!kind.dueDateCode.empty())
            QCOMPARE(DocumentKinds::byDueDateCode(DocumentKind::text(kind.dueDateCode).toLower()), &kind);

        // The invoicing module's profile, by key, window and member.
        const KindProfile *profile = KindProfile::find(key);
        // Every later profile check dereferences the pointer, so the slot stops here when no
        // profile is found.
        QVERIFY(profile);
        QCOMPARE(KindProfile::find(kind.window()), profile);
        QCOMPARE(KindProfile::find(kind.member()), profile);
        QCOMPARE(&KindProfile::of(kind), profile);
        QCOMPARE(profile->entry, &kind);
        QCOMPARE(profile->menuKey, key);
        QCOMPARE(profile->headerTable, kind.headerTable());
        QCOMPARE(profile->rowsTable, kind.rowsTable());
        QCOMPARE(profile->numberingStem, key);
        QCOMPARE(profile->docKindCode, kind.registerNumber);
        QCOMPARE(profile->lockDescription, DocumentKind::text(kind.title));
        // QList::value returns an empty QString past the end, so a profile with fewer report
        // projects compares as empty at the missing index.
        QCOMPARE(profile->reportProjects.value(0), DocumentKind::text(kind.reportProject));
        QCOMPARE(profile->reportProjects.value(1), DocumentKind::text(kind.secondReportProject));
        QCOMPARE(profile->reportPrefix, DocumentKind::text(kind.reportPrefix));
        QCOMPARE(profile->printKindCode, DocumentKind::text(kind.dueDateCode));
        // Only KindParty::Customer maps to "C"; every other party must map to "F".
        QCOMPARE(profile->partyKind, kind.party == KindParty::Customer ? QStringLiteral("C") : QStringLiteral("F"));
        // The "Tot" euro column is expected at index 2 of the profile's euroTotals.
        QCOMPARE(profile->euroTotals.value(2), kind.euroColumn(QStringLiteral("Tot")));
        QCOMPARE(profile->has(KindPart::WarehouseMovement), kind.movementSign != 0);
        if (kind.movementSign)
            QCOMPARE(profile->stockSignAtCreation, QLatin1Char(kind.movementSign));

        // The module's member: the property of that name is the window object
        // of the kind's place.
        VeltoClass module;
        // memberNames is in table order: the name at a kind's index must be that kind's member.
        QCOMPARE(VeltoClass::memberNames().value(index), kind.member());
        // Qt property names are Latin-1 char strings. A missing property reads as an invalid
        // QVariant, which gives a null window and fails the next check.
        auto *window = module.property(kind.member().toLatin1().constData()).value<QObject *>();
        QVERIFY(window);
        QCOMPARE(window->objectName(), kind.member());

        // The numbering's register name.
        QCOMPARE(base::Numbering::registerDescription(kind.registerNumber), DocumentKind::text(kind.registerName));

        // The wizard's targets of this kind take its tables, register, party and movement.
        for (const wizard::TargetKind &target : wizard::WizardKinds::targets()) {
            // Wizard targets belong to a kind when their numbering code equals its key. A kind
            // that no target names passes this loop unchecked.
            if (target.numberingCode != key)
                continue;
            QCOMPARE(target.headerTable, kind.headerTable());
            QCOMPARE(target.rowsTable, kind.rowsTable());
            QCOMPARE(target.kindNumber, kind.registerNumber);
            QCOMPARE(target.supplierFields, kind.party == KindParty::Supplier);
            // The sign is passed as a one-character string. For a kind with sign 0, that string
            // holds the null character, which acceptsSign must refuse.
            QCOMPARE(target.acceptsSign(QString(QLatin1Char(kind.movementSign))), kind.movementSign != 0);
        }

        // The statistics read the kind's own table and totals, in the
        // statistic of its group.
        const stats::DocumentSource source = stats::DocumentSource::of(kind);
        QCOMPARE(source.table, kind.headerTable());
        QCOMPARE(source.amountColumns.value(5), kind.euroColumn(QStringLiteral("Tot")));
        // inStatistics must hold exactly the kinds that have a statistics group.
        QCOMPARE(DocumentKinds::inStatistics().contains(&kind), kind.statistics.group != StatisticsGroup::None);

        // The agent summary lists the kinds its entry gives a letter, with
        // the entry's sign.
        const stats::SummaryKindInfo *summary =
            kind.agentSummary.letter.empty() ? nullptr
                                             : stats::SummaryKindInfo::ofTipo(DocumentKind::text(kind.agentSummary.letter));
        // ofTipo is only called for a non-empty letter, and this check makes sure it finds an
        // entry for every such letter.
        QCOMPARE(summary != nullptr, !kind.agentSummary.letter.empty());
        if (summary) {
            QCOMPARE(summary->documents, &kind);
            // The summary keeps its sign as a double, so the kind's sign is converted before
            // comparing.
            QCOMPARE(summary->sign, double(kind.agentSummary.sign));
        }
    }

    // Every member property of the module is the window object of the same
    // name: the properties' places agree with the table's.
    void everyMemberPropertyIsItsWindow()
    {
        VeltoClass module;
        const QMetaObject *meta = module.metaObject();
        QStringList seen;
        // propertyOffset skips the properties inherited from QObject, such as objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            // Only properties whose names start with lower-case "obj" are treated as members;
            // startsWith is case-sensitive by default.
            if (!name.startsWith(QLatin1String("obj")))
                continue;
            auto *window = meta->property(i).read(&module).value<QObject *>();
            QVERIFY2(window, qPrintable(name));
            QCOMPARE(window->objectName(), name);
            seen << name;
        }
        // Sorting both lists makes the comparison ignore declaration order while still catching
        // missing, extra or repeated members.
        seen.sort();
        QStringList members = VeltoClass::memberNames();
        members.sort();
        QCOMPARE(seen, members);
    }
};

// QTEST_MAIN supplies main() and runs every private slot of TestKinds in declaration order.
QTEST_MAIN(TestKinds)
#include "tst_kinds.moc"
