// The base object's values, key filters, conversion, decoding and form fields,
// and the sibling modules' members, reached as the programs reach them.
#include "BaseFixture.h"
#include "Database.h"
#include "ReportJob.h"
#include "ModuleLoader.h"
#include "SiblingModules.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QtTest>

using namespace amb;

// Tests the base object through its public members and through properties set and read by name,
// the way the other modules reach it. Each test gets a fresh program folder and a base logged in
// as ADMIN on PC1, built in init and torn down in cleanup.
class TestServices : public QObject
{
    Q_OBJECT

private:
    // Program folder the base works on. It must outlive m_base, so cleanup resets the base first.
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<base::BaseClass> m_base;

private Q_SLOTS:
    // Set once for the whole run so that numbers are read and written with a comma as decimal
    // separator, as in "12,34" and "516,46" below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    }

    void cleanup()
    {
        // The base goes before the folder it was built on.
        m_base.reset();
        m_folder.reset();
    }

    // Uses a default-constructed base rather than the fixture's, so every value starts unset: the
    // warehouse flag is false and no form is open.
    void valuesByNameInAnyCase()
    {
        base::BaseClass base;
        QVERIFY(!base.getWarehousePresent());
        // Property names match in any letter case: "usercode", "EURORATE" and "WarehousePresent"
        // reach the same values() fields that the typed getters read. "LookupResult2" is the same
        // slot that lookupResult(2) reads.
        QVERIFY(Meta::setProperty(&base, QStringLiteral("usercode"), QStringLiteral("Mario")));
        QVERIFY(Meta::setProperty(&base, QStringLiteral("EURORATE"), 1936.27));
        QVERIFY(Meta::setProperty(&base, QStringLiteral("WarehousePresent"), true));
        QVERIFY(Meta::setProperty(&base, QStringLiteral("LookupResult2"), QStringLiteral("1;2")));
        QCOMPARE(base.values().userCode, QStringLiteral("Mario"));
        QCOMPARE(base.values().euroRate, 1936.27);
        QVERIFY(base.values().warehousePresent);
        QCOMPARE(base.lookupResult(2), QStringLiteral("1;2"));
        QCOMPARE(Meta::property(&base, QStringLiteral("OpenFormsCount")).toInt(), 0);
        // The object is a base object for every module.
        QVERIFY(qobject_cast<IBase *>(static_cast<QObject *>(&base)));
    }

    // Each row gives a key code and what each of the three filters returns for it, where 0 means
    // the key is dropped. The digit filter keeps digits, backspace (8) and Enter (13). The number
    // filter also keeps comma and minus. The text filter returns every key in these rows
    // unchanged.
    void keyFilters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("digit");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("text");
        QTest::newRow("digit") << int('7') << false << int('7') << int('7') << int('7');
        QTest::newRow("letter") << int('a') << false << 0 << 0 << int('a');
        QTest::newRow("comma") << int(',') << false << 0 << int(',') << int(',');
        QTest::newRow("minus") << int('-') << false << 0 << int('-') << int('-');
        // The same '.' key turns into a comma for the number filter only when it comes from the
        // keypad. From the main keyboard it is dropped.
        QTest::newRow("keypad point") << int('.') << true << 0 << int(',') << int('.');
        QTest::newRow("point") << int('.') << false << 0 << 0 << int('.');
        QTest::newRow("backspace") << 8 << false << 8 << 8 << 8;
        QTest::newRow("enter") << 13 << false << 13 << 13 << 13;
        QTest::newRow("double quote") << int('"') << false << 0 << 0 << int('"');
        QTest::newRow("accented") << int(0xE0) << false << 0 << 0 << 0xE0;
        QTest::newRow("slash") << int('/') << false << 0 << 0 << int('/');
    }

    void keyFilters()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, digit);
        QFETCH(int, number);
        QFETCH(int, text);
        QCOMPARE(m_base->filterDigitKey(key), digit);
        QCOMPARE(m_base->filterNumberKey(key, keypad), number);
        QCOMPARE(m_base->filterTextKey(key), text);
    }

    void conversion_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("euroToLire");
        QTest::addColumn<QString>("expected");
        // At 1936,27 lire per euro, 10 euro is 19362,7, rounded to 19363. 12,34 euro is 23893,57,
        // rounded to 23894. 1.000.000 lire is 516,456..., rounded to 516,46. Lire come out with no
        // decimals and euro with two.
        QTest::newRow("10 euro") << "10" << true << "19363";
        QTest::newRow("cents") << "12,34" << true << "23894";
        QTest::newRow("lire to euro") << "1000000" << false << "516,46";
        // Empty or non-numeric input converts as zero instead of failing.
        QTest::newRow("empty") << "" << true << "0";
        QTest::newRow("text") << "abc" << true << "0";
    }

    void conversion()
    {
        QFETCH(QString, amount);
        QFETCH(bool, euroToLire);
        QFETCH(QString, expected);
        QCOMPARE(m_base->convertCurrency(amount, euroToLire), expected);
    }

    // Reads one column of a table by the value of another column and returns it as text. Here the
    // lower-case "ven" finds the causal that the stock tests name "VEN".
    void decodeCode()
    {
        QCOMPARE(m_base->decodeCode(QStringLiteral("Codice"), QStringLiteral("ven"), QStringLiteral("CauMag"),
                                    QStringLiteral("desc"), true),
                 QStringLiteral("Vendita - Scarico Merce"));
        QCOMPARE(m_base->decodeCode(QStringLiteral("id"), QStringLiteral("1"), QStringLiteral("Clienti"),
                                    QStringLiteral("Codice"), false),
                 QStringLiteral("C001"));
        // Nothing found, nothing broken.
        QCOMPARE(m_base->decodeCode(QStringLiteral("Codice"), QStringLiteral("V\"EN' OR 1=1 --"),
                                    QStringLiteral("CauMag"), QStringLiteral("desc"), true),
                 QString());
        // An empty value finds nothing and returns an empty string.
        QCOMPARE(m_base->decodeCode(QStringLiteral("id"), QString(), QStringLiteral("Clienti"),
                                    QStringLiteral("Codice"), false),
                 QString());
        // A table name that carries a second statement is not run; the call throws DbError instead
        // of returning.
        QVERIFY_THROWS_EXCEPTION(DbError, m_base->decodeCode(QStringLiteral("Codice"), QStringLiteral("x"),
                                                             QStringLiteral("CauMag; DELETE"), QStringLiteral("desc"),
                                                             true));
    }

    // Builds a two-page tab widget whose line edits are named after columns of data.Numeratori, in
    // letter cases other than the columns' own (PROGRESSIVO). This shows that boxes are matched to
    // columns by object name in any case.
    void formFieldsRoundTrip()
    {
        QWidget window;
        auto *tabs = new QTabWidget(&window);
        auto *first = new QWidget;
        auto *second = new QWidget;
        tabs->addTab(first, QStringLiteral("1"));
        tabs->addTab(second, QStringLiteral("2"));
        auto box = [](QWidget *parent, const char *name) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(QString::fromLatin1(name));
            return edit;
        };
        QLineEdit *desc = box(first, "desc");
        QLineEdit *progressivo = box(second, "PROGRESSIVO");
        QLineEdit *year = box(second, "idEsercizio");

        // The fixture keys its numerator rows by the current year, so the query uses that year
        // rather than a fixed one.
        const QString year0 = QString::number(QDate::currentDate().year());
        const auto rows = Sql::records(m_base->database(),
                                       QStringLiteral("SELECT * FROM data.Numeratori WHERE idTipo = '*' AND "
                                                      "idCodice = 'FATVE' AND idEsercizio = ?"),
                                       {year0});
        QCOMPARE(rows.size(), 1);
        // Fills each named box from the column of the same name; the stored progressive for FATVE
        // this year is 2.
        m_base->loadFormFields(&window, rows.first());
        QCOMPARE(progressivo->text(), QStringLiteral("2"));
        QCOMPARE(year->text(), year0);
        QVERIFY(!desc->text().isEmpty());

        const QVariantMap key{{QStringLiteral("idTipo"), QStringLiteral("*")},
                              {QStringLiteral("idCodice"), QStringLiteral("FATVE")},
                              {QStringLiteral("idEsercizio"), year0}};
        progressivo->setText(QStringLiteral("17"));
        // Writes the boxes back to the one row picked out by the key map: idTipo '*', idCodice
        // FATVE and the current year.
        m_base->saveFormFields(&window, QStringLiteral("Numeratori"), key);
        QCOMPARE(Sql::value(m_base->database(), QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE "
                                                               "idTipo = '*' AND idCodice = 'FATVE' AND idEsercizio = ?"),
                            {year0})
                     .toInt(),
                 17);
        // Text in a number column is refused and stores nothing.
        progressivo->setText(QStringLiteral("diciotto"));
        // The refused save leaves the earlier 17 in place, so no part of the update is applied.
        QVERIFY_THROWS_EXCEPTION(DbError, m_base->saveFormFields(&window, QStringLiteral("Numeratori"), key));
        QCOMPARE(Sql::value(m_base->database(), QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE "
                                                               "idCodice = 'FATVE' AND idEsercizio = ?"),
                            {year0})
                     .toInt(),
                 17);

        // Selecting a control on a hidden page brings the page forward.
        tabs->setCurrentIndex(0);
        // Switches the tab widget to the page that holds the control and selects all of the
        // control's text.
        m_base->selectControl(progressivo);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(progressivo->selectedText(), progressivo->text());

        // Clears only the boxes on the page it is given; the box on the first page keeps its text.
        m_base->setupPanel(second);
        QVERIFY(progressivo->text().isEmpty());
        QVERIFY(!desc->text().isEmpty());
    }

    // Sibling modules take the base through a QObject* property reached as ObjBase in any case. An
    // object that is not an IBase does not replace the base already set.
    void siblingModulesTakeOnlyABaseObject()
    {
        siblings::WarehouseModule warehouse;
        QObject notABase;
        QVERIFY(Meta::setProperty(&warehouse, QStringLiteral("objbase"), QVariant::fromValue<QObject *>(m_base.get())));
        QCOMPARE(warehouse.base(), static_cast<IBase *>(m_base.get()));
        // Not wrapped in QVERIFY, because only the effect is checked: the earlier base stays set.
        Meta::setProperty(&warehouse, QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(&notABase));
        QCOMPARE(Meta::property(&warehouse, QStringLiteral("ObjBase")).value<QObject *>(), m_base.get());
        // MDIhwnd is an int property, also reached in any case.
        QVERIFY(Meta::setProperty(&warehouse, QStringLiteral("MDIhwnd"), 42));
        QCOMPARE(Meta::property(&warehouse, QStringLiteral("mdihwnd")).toInt(), 42);
        // Once the base is set, each listed sub-object property reads as a non-null object, looked
        // up here by its upper-case name.
        for (const char *member : {"objddt", "objmovmaga", "objreso", "objcaumag", "objapergiac", "objdistinta",
                                   "objgiacenze", "objinventario", "objgestgiac", "objprev"})
            QVERIFY2(Meta::property(&warehouse, QString::fromLatin1(member).toUpper()).value<QObject *>(), member);

        // The payments module gets no base here; its members are read by their lower-case names.
        siblings::PaymentsModule payments;
        for (const char *member : {"objordprev", "objORDAC", "objORDVE", "objSCAD"})
            QVERIFY2(Meta::property(&payments, QString::fromLatin1(member).toLower()).value<QObject *>(), member);
    }

    void dueDateVariablesOfAStoredInvoice()
    {
        // A ReportJob that only records the variables declared to it. Fields and table lines are
        // accepted and ignored, each returning 0.
        struct Recorder : ReportJob
        {
            QMap<QString, QVariant> variables;
            int defineVariable(const QString &name, const QVariant &value) override
            {
                variables.insert(name, value);
                return 0;
            }
            int defineField(const QString &, const QVariant &) override { return 0; }
            int printTableLine() override { return 0; }
        } job;
        // Invoice 2 of the demo: 659,81 euro in three instalments at 30/60/90 days, end of month.
        const QString year = QString::number(QDate::currentDate().year());
        // Three instalments of 659,81: 659,81 / 3 is 219,936..., so the first two are 219,94 and
        // the last takes the rest, 659,81 - 439,88 = 219,93. The first due date is 10 February
        // plus 30 days, moved to the last day of that month.
        m_base->declareDueDateVariables(QStringLiteral("FV"), QStringLiteral("10/02/") + year, 2, PrintCurrency::euro(), job);
        QCOMPARE(job.variables.value(QStringLiteral("Scadenze.Rate")).toString(), QStringLiteral("3"));
        const QDate base(year.toInt(), 2, 10);
        QCOMPARE(job.variables.value(QStringLiteral("Scadenze.Data1")).toString(),
                 base.addDays(30).addDays(base.addDays(30).daysInMonth() - base.addDays(30).day()).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(job.variables.value(QStringLiteral("Scadenze.Importo1")).toString(), QStringLiteral("219,94"));
        QCOMPARE(job.variables.value(QStringLiteral("Scadenze.Importo3")).toString(), QStringLiteral("219,93"));
        // Slots past the number of instalments are declared empty.
        QCOMPARE(job.variables.value(QStringLiteral("Scadenze.Data4")).toString(), QString());

        // An unknown document declares empty due dates.
        Recorder none;
        // An unknown invoice number declares zero instalments.
        m_base->declareDueDateVariables(QStringLiteral("FV"), QStringLiteral("01/01/1990"), 99, PrintCurrency::euro(), none);
        QCOMPARE(none.variables.value(QStringLiteral("Scadenze.Rate")).toString(), QStringLiteral("0"));
    }

    void modulesLoadByProgId()
    {
        // Module objects are created by program id from the built program folder. On failure the
        // reason comes back in error and QVERIFY2 shows it.
        ModuleLoader loader(ProgramFixture::builtProgramFolder());
        for (const char *progId : {"base.baseclass", "zelbo.zelboclass", "krenna.krennaclass"}) {
            QString error;
            auto object = loader.create(QString::fromLatin1(progId), &error);
            QVERIFY2(object, qPrintable(error));
        }
        // Program ids match in any letter case.
        auto base = loader.create(QStringLiteral("Base.BaseClass"));
        QVERIFY(qobject_cast<IBase *>(base.get()));
    }
};

QTEST_MAIN(TestServices)
#include "tst_services.moc"
