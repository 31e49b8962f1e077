// The sales invoice's expenses page and its totals: the check of the four
// expenses with its page and field, the expenses total, the VAT summary
// with weighted and plain expenses, the euro totals and their lire twins,
// the print variables, and the row groups the totals are read from.
#include "SalesFixture.h"
#include "Amounts.h"
#include "SalesTotals.h"

using namespace salestest;

namespace {
struct Expenses
{
    QStringList typed; // box=text; "CHKSpesaN=1" ticks the box
};

QString variable(const QList<ReportVariable> &variables, const QString &name)
{
    for (const ReportVariable &v : variables) {
        if (v.first == name)
            return v.second;
    }
    return QStringLiteral("<not declared>");
}

// 100 of cable: 45 euro at 22%.
RowEntry cableRow()
{
    RowEntry cable;
    cable.type = QStringLiteral("Articolo");
    cable.code = QStringLiteral("CAV2.5");
    cable.quantity = QStringLiteral("100");
    return cable;
}

// A text row of 10 euro without VAT code.
RowEntry textRow(const QString &description)
{
    RowEntry text;
    text.description = description;
    text.quantity = QStringLiteral("1");
    text.price = QStringLiteral("10");
    return text;
}

// Everything the editor shows: the text of each box and whether it takes
// input, the check boxes, the row type, the rows in the grid, the page, the
// state, and the buttons of both toolbars that are enabled (those of the
// document pages also while the search page hides them).
QStringList shownState(const DocumentEditor &editor)
{
    QStringList shown;
    for (const QLineEdit *line : editor.findChildren<QLineEdit *>()) {
        if (!line->objectName().isEmpty() && !line->objectName().startsWith(QLatin1String("qt_")))
            shown << QStringLiteral("%1=%2%3").arg(line->objectName(), line->text(),
                                                   line->isEnabled() ? QString() : QStringLiteral(" (fermo)"));
    }
    for (const QCheckBox *box : editor.findChildren<QCheckBox *>())
        shown << QStringLiteral("%1=%2").arg(box->objectName(), box->isChecked() ? "1" : "0");
    shown << QStringLiteral("CBTipoRiga=") + rowTypes(editor)->currentText();
    shown << QStringLiteral("righe=%1").arg(editor.findChild<QTableView *>(QStringLiteral("GridLoc"))->model()->rowCount());
    shown << QStringLiteral("pagina=%1").arg(page(editor)) << QStringLiteral("stato=%1").arg(editor.state());
    for (const QString &key : kMainKeys)
        shown << QStringLiteral("%1=%2").arg(key, editor.action(key)->isEnabled() ? "1" : "0");
    for (const char *key : {"BNuovo", "BModifica", "BAnnulla", "BSalva", "BDDT", "BElimina"})
        shown << QStringLiteral("riga %1=%2").arg(key, editor.rowAction(key)->isEnabled() ? "1" : "0");
    shown.sort();
    return shown;
}
} // namespace

class TestExpenses : public QObject
{
    Q_OBJECT

private:
    SalesDemo m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    // C001's new invoice with rows of VAT 22 and 10 and a text row of 10
    // euro without VAT code.
    std::unique_ptr<DocumentEditor> invoiceWithRows()
    {
        auto editor = openSales(m_demo.base.get());
        newInvoice(*editor);
        enterRow(*editor, cableRow());
        RowEntry work;
        work.type = QStringLiteral("Servizio");
        work.code = QStringLiteral("INST");
        work.quantity = QStringLiteral("2"); // 64 at 10%
        enterRow(*editor, work);
        enterRow(*editor, textRow(QStringLiteral("Nota spese")));
        return editor;
    }

    void setExpense(DocumentEditor &editor, int n, const QString &description, const QString &euro, const QString &vat,
                    bool weighted)
    {
        editor.setPage(4);
        const QString i = QString::number(n);
        type(editor, QStringLiteral("DSSpesa") + i, description);
        typeAndLeave(editor, QStringLiteral("EURSpesa") + i, euro);
        type(editor, QStringLiteral("IVASpesa") + i, vat);
        leave(editor, QStringLiteral("IVASpesa") + i);
        check(editor, QStringLiteral("CHKSpesa") + i)->setChecked(weighted);
        leave(editor, QStringLiteral("CHKSpesa") + i);
    }

private Q_SLOTS:
    void init() { m_dialogs = m_demo.start(); }
    void cleanup() { m_demo.stop(); }

    // A weighted expense of 9,15 spread over the groups 10 (64) and 22 (45)
    // by the 119 of all rows, a plain expense of 5,25 joining the group 10,
    // one of 0,125 at 4% in a slot of its own, and 10 without VAT code.
    void totalsWithWeightedAndPlainExpenses()
    {
        auto editor = invoiceWithRows();
        QCOMPARE(text(*editor, "tTotImportoEuro"), QStringLiteral("119"));
        QCOMPARE(text(*editor, "tTotIVAEuro"), QStringLiteral("16,3"));
        setExpense(*editor, 1, QStringLiteral("Trasporto"), QStringLiteral("9,15"), QString(), true);
        setExpense(*editor, 2, QStringLiteral("Imballo"), QStringLiteral("5,25"), QStringLiteral("10"), false);
        setExpense(*editor, 3, QStringLiteral("Bolli"), QStringLiteral("0,125"), QStringLiteral("4"), false);

        // Expenses: 9,15 + 5,25 + 0,53 (0,525 rounded half up) + 0,125 + 0,01.
        QCOMPARE(text(*editor, "tSpesaEuro"), QStringLiteral("15,065"));
        QCOMPARE(text(*editor, "tSpesaLit"), QStringLiteral("29170"));
        QCOMPARE(text(*editor, "IMPSpesa1"), QStringLiteral("17717")); // 9,15 converted when left
        // Group 10: 64 + 4,92 share + 5,25 = 74,17, VAT 7,42; group 22 takes
        // the rest of the weighted amount: 45 + 4,23 = 49,23, VAT 10,83;
        // slot 4%: 0,125 with VAT 0,01; 10 without code.
        QCOMPARE(text(*editor, "tTotImportoEuro"), QStringLiteral("133,525"));
        QCOMPARE(text(*editor, "tTotIVAEuro"), QStringLiteral("18,26"));
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("151,785"));
        // Each lire total converts its euro twin: 258540 + 35356 is not 293897.
        QCOMPARE(text(*editor, "tTotImporto"), QStringLiteral("258540"));
        QCOMPARE(text(*editor, "tTotIVA"), QStringLiteral("35356"));
        QCOMPARE(text(*editor, "tTotFatt"), QStringLiteral("293897"));

        const QList<ReportVariable> print = editor->controller().behaviour().printVariables(PrintCurrency::euro());
        QCOMPARE(print.size(), 12 + 40);
        const QStringList expected{
            "SPESE.1.DS=Trasporto", "SPESE.1.IMPORTO=9,15", "SPESE.1.IVA=", "SPESE.3.IMPORTO=0,125", "SPESE.4.DS=",
            "SPESE.4.IMPORTO=", "RIEP_IVA.Codice_IVA_1=10", "RIEP_IVA.Desc_IVA_1=Aliquota Ridotta 10%",
            "RIEP_IVA.Impon_1=74,17", "RIEP_IVA.Impos_1=7,42", "RIEP_IVA.Codice_IVA_2=22", "RIEP_IVA.Impon_2=49,23",
            "RIEP_IVA.Impos_2=10,83", "RIEP_IVA.Codice_IVA_3=4", "RIEP_IVA.Impos_3=0,01", "RIEP_IVA.Codice_IVA_4=",
            "RIEP_IVA.Impon_10="};
        for (const QString &pair : expected)
            QCOMPARE(variable(print, pair.section('=', 0, 0)), pair.section('=', 1));
        QCOMPARE(print.first().first, QStringLiteral("SPESE.1.DS"));
        QCOMPARE(print.at(12).first, QStringLiteral("RIEP_IVA.Codice_IVA_1"));
        // In lire the rows' amounts are converted.
        const QList<ReportVariable> lire =
            editor->controller().behaviour().printVariables(PrintCurrency{QStringLiteral("LIT"), 1936.27, 0});
        // Each group is its euro amounts converted (the 22% group's 49,23 is
        // 95323, where the rows and the share converted apart made 95321;
        // the 4% slot's 0,125 is 242); the largest, the 10% group's 143613,
        // takes the lira they are over the converted totals: 258540 (133,525)
        // - 19363 (the row without a code) - 95323 - 242.
        QCOMPARE(variable(lire, "RIEP_IVA.Impon_1"), QStringLiteral("143612"));
        QCOMPARE(variable(lire, "RIEP_IVA.Impon_2"), QStringLiteral("95323"));
        QCOMPARE(variable(lire, "RIEP_IVA.Impon_3"), QStringLiteral("242"));

        // Stored with the document: totals, expenses, their lire and the weighted flag.
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(value(*m_demo.base,
                       QStringLiteral("SELECT ImponFATVElEURO || '/' || ImpostaFATVElEURO || '/' || TotFATVElEURO || '/' || "
                                      "TotFATVELire || '/' || SpeseEuro || '/' || SpeseLire || '/' || CalcPond1 || CalcPond2 || "
                                      "'/' || EURSpesa3 || '/' || IMPSpesa2 FROM data.FATVETes WHERE NumInt = 3"))
                     .toString(),
                 QStringLiteral("133.525/18.26/151.785/293897.0/15.065/29170.0/10/0.125/10165.0"));
    }

    void leavingTheBoxes()
    {
        auto editor = invoiceWithRows();
        editor->setPage(4);
        // A euro amount typed is converted when it is left; one not typed is not.
        type(*editor, QStringLiteral("DSSpesa1"), QStringLiteral("Trasporto"));
        typeAndLeave(*editor, QStringLiteral("EURSpesa1"), QStringLiteral("10"));
        QCOMPARE(text(*editor, "IMPSpesa1"), QStringLiteral("19363"));
        type(*editor, QStringLiteral("EURSpesa1"), QStringLiteral("20"));
        leave(*editor, QStringLiteral("EURSpesa1"));
        QCOMPARE(text(*editor, "IMPSpesa1"), QStringLiteral("19363"));
        // Leaving an amount never changes the totals; leaving a VAT code or a weighted box does.
        QCOMPARE(text(*editor, "tSpesaEuro"), QStringLiteral("0"));
        type(*editor, QStringLiteral("IVASpesa1"), QStringLiteral("22"));
        QCOMPARE(text(*editor, "DSIVASpesa1"), QStringLiteral("Aliquota Ordinaria 22%"));
        leave(*editor, QStringLiteral("IVASpesa1"));
        QCOMPARE(text(*editor, "tSpesaEuro"), QStringLiteral("24,4"));
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("159,7")); // 135,3 + 24,4
        type(*editor, QStringLiteral("IVASpesa1"), QString());
        check(*editor, QStringLiteral("CHKSpesa1"))->setChecked(true);
        leave(*editor, QStringLiteral("CHKSpesa1"));
        QCOMPARE(text(*editor, "tSpesaEuro"), QStringLiteral("20"));

        // The VAT code's look-up, from its description box too.
        chooseInLookup(QStringLiteral("Minima"));
        QTest::mouseDClick(box(*editor, "DSIVASpesa2"), Qt::LeftButton);
        QCOMPARE(text(*editor, "IVASpesa2"), QStringLiteral("4"));
        QCOMPARE(text(*editor, "DSIVASpesa2"), QStringLiteral("Aliquota Minima 4%"));
        onNextModal([](QWidget *dialog) { dialog->close(); });
        QTest::mouseDClick(box(*editor, "IVASpesa2"), Qt::LeftButton);
        QCOMPARE(text(*editor, "IVASpesa2"), QStringLiteral("4"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // The check of the expenses at save: the message on the expenses page,
    // the page in front, the box with the focus, nothing stored. A case
    // without a message saves.
    void expenseChecks_data()
    {
        QTest::addColumn<bool>("rowsWithVat");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        auto row = [](const char *name, bool vat, const QStringList &typed, const QString &message, const char *field) {
            QTest::newRow(name) << vat << typed << message << QString::fromLatin1(field);
        };
        row("untouched expenses pass", true, {}, "", "");
        row("0,00 is in use", true, {"EURSpesa2=0,00"}, "Errore : Descrizione Spesa non Inserita", "DSSpesa2");
        row("amount in letters", true, {"DSSpesa1=Trasporto", "EURSpesa1=dieci", "IVASpesa1=22"}, "Errore : Importo Spesa Errato",
            "EURSpesa1");
        row("negative amount", true, {"DSSpesa3=Trasporto", "EURSpesa3=-5", "IVASpesa3=22"}, "Errore : Importo Spesa Errato",
            "EURSpesa3");
        row("zero amount with a code", true, {"DSSpesa1=Trasporto", "EURSpesa1=0", "IVASpesa1=22"},
            "Errore : Importo Spesa Errato", "EURSpesa1");
        row("unknown VAT code", true, {"DSSpesa1=Trasporto", "EURSpesa1=5", "IVASpesa1=XX"}, "Errore : Codice IVA Errata",
            "IVASpesa1");
        row("VAT code with a quote", true, {"DSSpesa1=Trasporto", "EURSpesa1=5", "IVASpesa1=2\"2"},
            "Errore : Codice IVA Errata", "IVASpesa1");
        row("weighted with a code", true, {"DSSpesa1=Trasporto", "EURSpesa1=5", "IVASpesa1=22", "CHKSpesa1=1"},
            "Codice IVA Errata per Calcolo Ponderato", "IVASpesa1");
        row("neither code nor weighted", true, {"DSSpesa4=Bolli", "EURSpesa4=2"}, "Codice IVA non Iserita", "IVASpesa4");
        row("the first failing expense is reported", true,
            {"DSSpesa3=Bolli", "EURSpesa3=2", "DSSpesa2=Imballo", "EURSpesa2=abc", "IVASpesa2=22"},
            "Errore : Importo Spesa Errato", "EURSpesa2");
        row("weighted without rows with VAT", false, {"DSSpesa4=Trasporto", "EURSpesa4=5", "CHKSpesa4=1"},
            "E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA", "DSSpesa1");
        row("weighted with rows with VAT", true, {"DSSpesa4=Trasporto", "EURSpesa4=5", "CHKSpesa4=1"}, "", "");
    }

    void expenseChecks()
    {
        QFETCH(bool, rowsWithVat);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto editor = openSales(m_demo.base.get());
        newInvoice(*editor);
        RowEntry row;
        if (rowsWithVat) {
            row.type = QStringLiteral("Articolo");
            row.code = QStringLiteral("NASTRO19");
        } else {
            row.description = QStringLiteral("riga senza IVA");
        }
        enterRow(*editor, row);
        for (const QString &pair : typed) {
            const QString name = pair.section('=', 0, 0);
            if (name.startsWith(QLatin1String("CHK")))
                check(*editor, name)->setChecked(true);
            else
                type(*editor, name, pair.section('=', 1));
        }
        editor->setPage(1);
        QVERIFY(click(*editor, "BSalva"));
        if (message.isEmpty()) {
            QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
            QCOMPARE(storedInvoices(*m_demo.base), 3);
            return;
        }
        QCOMPARE(editor->errorText("ErrBarSpese"), message);
        QCOMPARE(page(*editor), 4);
        QCOMPARE(focused(*editor), field);
        QCOMPARE(storedInvoices(*m_demo.base), 2);
        // The empty amounts became 0 and the typed ones stay as typed.
        QCOMPARE(text(*editor, "tSpesaLit"), QStringLiteral("0"));
        QCOMPARE(text(*editor, "IMPSpesa3"), QStringLiteral("0"));
        for (const QString &pair : typed) {
            if (!pair.startsWith(QLatin1String("CHK")))
                QCOMPARE(text(*editor, pair.section('=', 0, 0)), pair.section('=', 1));
        }
        // Corrected, the save goes through.
        for (int n = 1; n <= 4; ++n) {
            for (const char *name : {"DSSpesa", "IVASpesa"})
                type(*editor, QString::fromLatin1(name) + QString::number(n), QString());
            type(*editor, QStringLiteral("EURSpesa") + QString::number(n), QStringLiteral("0"));
            check(*editor, QStringLiteral("CHKSpesa") + QString::number(n))->setChecked(false);
        }
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(storedInvoices(*m_demo.base), 3);
    }

    // After a save the editor shows what it shows when the same document
    // is given up with Annulla: every box (the totals, the expenses, the
    // header and row fields), the empty rows grid, the search page in
    // browse and the same buttons. Opened again, the saved document shows
    // the totals it was saved with and saves again unchanged.
    void aSaveLeavesTheEditorAsAnnullaDoes_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new invoice") << false;
        QTest::newRow("stored invoice in edit") << true;
    }

    void aSaveLeavesTheEditorAsAnnullaDoes()
    {
        QFETCH(bool, stored);
        auto editor = openSales(m_demo.base.get());
        const auto fill = [&] {
            if (stored) {
                QVERIFY(openStored(*editor, 2));
                QVERIFY(click(*editor, "BModifica"));
            } else {
                newInvoice(*editor);
            }
            type(*editor, QStringLiteral("TNote"), QStringLiteral("Consegna al cantiere"));
            enterRow(*editor, cableRow());
            enterRow(*editor, textRow(QStringLiteral("Nota spese")));
            setExpense(*editor, 4, QStringLiteral("Trasporto"), QStringLiteral("9,15"), QString(), true);
        };
        fill();
        const QStringList totals = {text(*editor, "tTotImportoEuro"), text(*editor, "tTotIVAEuro"),
                                    text(*editor, "tTotFattEuro"), text(*editor, "tSpesaEuro")};
        const int numInt = text(*editor, "tNumInt").toInt();
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        const QStringList saved = shownState(*editor);

        fill();
        QVERIFY(click(*editor, "BAnnulla"));
        QCOMPARE(saved, shownState(*editor));

        // The saved invoice, opened again, and saved again as it is.
        QVERIFY(openStored(*editor, numInt));
        QCOMPARE(QStringList({text(*editor, "tTotImportoEuro"), text(*editor, "tTotIVAEuro"), text(*editor, "tTotFattEuro"),
                              text(*editor, "tSpesaEuro")}),
                 totals);
        QCOMPARE(text(*editor, "TNote"), QStringLiteral("Consegna al cantiere"));
        const QStringList rows = storedRows(*m_demo.base, QStringLiteral("FATVERig"),
                                            Dates::toIso(Dates::fromDisplay(text(*editor, "TDataReg"))), numInt);
        QCOMPARE(editor->findChild<QTableView *>(QStringLiteral("GridLoc"))->model()->rowCount(), rows.size());
        QVERIFY(click(*editor, "BModifica"));
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"),
                            value(*m_demo.base, QStringLiteral("SELECT DataReg FROM data.FATVETes WHERE NumInt = ?"), {numInt})
                                .toString(),
                            numInt),
                 rows);
        QCOMPARE(editor->state(), DocumentEditor::Browse);
    }

    // A save refused by the expenses' check keeps none of the sums it read:
    // a row with VAT entered after the refusal counts in the totals shown,
    // and lets the weighted expense through at the next save.
    void aRefusedSaveKeepsNoSums()
    {
        auto editor = openSales(m_demo.base.get());
        newInvoice(*editor);
        enterRow(*editor, textRow(QStringLiteral("riga senza IVA")));
        setExpense(*editor, 1, QStringLiteral("Trasporto"), QStringLiteral("5"), QString(), true);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->errorText("ErrBarSpese"), QStringLiteral("E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA"));

        enterRow(*editor, cableRow());
        double rowValues = 0.0;
        for (const QSqlRecord &row : editor->workingCopy().rows())
            rowValues += row.value(QStringLiteral("ValoreEuro")).toDouble();
        QCOMPARE(Amounts::parse(text(*editor, "tTotImportoEuro")).value_or(-1.0), rowValues + 5.0);
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(storedInvoices(*m_demo.base), 3);
        // The row without VAT, the cable and the weighted 5 euro.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT T.ImponFATVElEURO - (SELECT sum(ValoreEuro) FROM data.FATVERig AS R "
                                                    "WHERE R.NumInt = T.NumInt) FROM data.FATVETes AS T WHERE NumInt = 3"))
                     .toDouble(),
                 5.0);
    }

    // The rows as the totals read them, straight from the working copy.
    void rowGroupsOfTheWorkingCopy()
    {
        const QSqlDatabase database = m_demo.base->database();
        const QList<QVariantList> rows = {{1, "22", 100.0, 22.0}, {2, "22", 50.5, 11.11}, {3, "e10", 30.0, 0.0},
                                          {4, "E10", 20.0, 0.0},  {5, QVariant(), 5.0, 1.0}, {6, "", 7.0, 0.0},
                                          {7, "ZZ", 3.0, 0.3},    {8, "10", QVariant(), QVariant()}};
        for (const QVariantList &row : rows)
            Sql::exec(database,
                      QStringLiteral("INSERT INTO main.FATVERig (DataReg, NumInt, Riga, CdIva, ValoreEuro, ImpostaEuro) "
                                     "VALUES ('2026-02-02', 1, ?, ?, ?, ?)"),
                      row);
        const RowSums sums = SalesTotals(database, QStringLiteral("FATVERig")).rowSums();
        QStringList groups;
        for (const VatGroup &group : sums.groups)
            groups << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(group.code.toUpper(), group.description,
                               group.percent ? Amounts::plainText(*group.percent) : QStringLiteral("-"),
                               Amounts::plainText(group.taxable), Amounts::plainText(group.vat));
        // A code missing from Iva is booked at the rate its rows' VAT makes.
        QCOMPARE(groups, QStringList({"10:Aliquota Ridotta 10%:10:0:0", "22:Aliquota Ordinaria 22%:22:150,5:33,11",
                                      "E10:Esente Art. 10 D.P.R. 633/72:0:50:0", "ZZ::10:3:0,3"}));
        QCOMPARE(sums.valuesSum, 215.5);
        QCOMPARE(sums.untaxedTaxable, 12.0);
        QCOMPARE(sums.untaxedVat, 1.0);
    }

    // The totals shown follow the working copy row by row: after every row
    // added, changed or deleted, and after a code's rate changed in Iva,
    // they are the sums a reading of the rows' table gives.
    void theShownSumsFollowTheRowsAsTheirTableSumsThem()
    {
        auto editor = openSales(m_demo.base.get());
        newInvoice(*editor);
        WorkingCopy &copy = editor->workingCopy();
        const QSqlDatabase database = m_demo.base->database();
        const SalesTotals followed(database, QStringLiteral("FATVERig"), &copy);
        const auto described = [](const RowSums &sums) {
            QStringList parts;
            for (const VatGroup &group : sums.groups)
                parts << QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(group.code.toUpper(), group.description,
                                  group.percent ? QString::number(*group.percent, 'g', 17) : QStringLiteral("-"),
                                  QString::number(group.taxable, 'g', 17), QString::number(group.vat, 'g', 17));
            for (double sum : {sums.valuesSum, sums.vatSum, sums.rowTotalsSum, sums.untaxedTaxable, sums.untaxedVat})
                parts << QString::number(sum, 'g', 17);
            return parts;
        };
        const auto sameAsTheTable = [&] {
            QCOMPARE(described(followed.rowSums()), described(SalesTotals(database, QStringLiteral("FATVERig")).rowSums()));
        };
        // Codes in either case, none, empty, unknown to Iva, amounts missing,
        // a VAT off its code's rate, amounts of three decimals.
        const QList<QVariantList> rows = {{"22", 100.0, 22.0, 122.0},    {"22", 50.5, 11.11, 61.61},
                                          {"e10", 30.0, 0.0, 30.0},      {"E10", 20.0, 0.0, 20.0},
                                          {QVariant(), 5.0, 1.0, 6.0},   {"", 7.0, 0.0, 7.0},
                                          {"ZZ", 3.0, 0.3, 3.3},         {"10", QVariant(), QVariant(), QVariant()},
                                          {"4", 31.65, 1.266, 32.916},   {"4", 0.1, 0.004, 0.104},
                                          {"10", 12.35, 1.3, 13.65},     {"22", 0.3, 0.066, 0.366}};
        int riga = 0;
        const auto add = [&](const QVariantList &row) {
            copy.addRow(++riga);
            copy.setRowValue(QStringLiteral("DataReg"), iso(2, 2));
            copy.setRowValue(QStringLiteral("NumInt"), 1);
            copy.setRowValue(QStringLiteral("CdIva"), row.at(0));
            copy.setRowValue(QStringLiteral("ValoreEuro"), row.at(1));
            copy.setRowValue(QStringLiteral("ImpostaEuro"), row.at(2));
            copy.setRowValue(QStringLiteral("TotRigaEuro"), row.at(3));
            copy.storeRow();
        };
        for (const QVariantList &row : rows) {
            add(row);
            sameAsTheTable();
        }
        // Codes alike but for case make one group; the 10% group holds a row
        // off its rate, and is booked at the rate its rows make.
        const QList<VatGroup> groups = followed.rowSums().groups;
        QCOMPARE(groups.size(), 5);
        QCOMPARE(groups.first().code, QStringLiteral("10"));
        QVERIFY(groups.first().percent && *groups.first().percent > 10.5);

        Sql::exec(database, QStringLiteral("UPDATE data.Iva SET Perc = 21 WHERE Codice = '22'"));
        sameAsTheTable();
        Sql::exec(database, QStringLiteral("UPDATE data.Iva SET Perc = 22 WHERE Codice = '22'"));
        sameAsTheTable();

        copy.setCurrentRow(0);
        copy.editRow();
        copy.setRowValue(QStringLiteral("CdIva"), QStringLiteral("4"));
        copy.storeRow();
        sameAsTheTable();
        copy.setCurrentRow(copy.rowCount() - 1);
        copy.deleteCurrentRow();
        sameAsTheTable();
        add({"E10", 1.1, 0.0, 1.1});
        sameAsTheTable();
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // Every VAT group of the document has its slot, the eleventh and twelfth too.
    void moreThanTenGroupsAllHaveTheirSlot()
    {
        const QSqlDatabase database = m_demo.base->database();
        for (int i = 1; i <= 12; ++i) {
            const QString code = QStringLiteral("V%1").arg(i);
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, 10)"),
                      {code, QStringLiteral("Aliquota %1").arg(code)});
            Sql::exec(database,
                      QStringLiteral("INSERT INTO main.FATVERig (DataReg, NumInt, Riga, CdIva, ValoreEuro, ImpostaEuro) "
                                     "VALUES ('2026-02-02', 1, ?, ?, 10, 1)"),
                      {i, code});
        }
        const SalesTotals totals(database, QStringLiteral("FATVERig"));
        QList<Expense> expenses(4);
        for (Expense &expense : expenses)
            expense.euroText = QStringLiteral("0");
        expenses[0] = {QStringLiteral("Bolli"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("Aliquota Minima 4%"), false};
        const DocumentTotals shown = totals.compute(expenses);
        QCOMPARE(shown.slots.size(), 13);
        QCOMPARE(shown.taxable, 122.0);
        QCOMPARE(shown.vat, 12.08);
        const QList<ReportVariable> print = totals.printVariables(expenses, PrintCurrency::euro());
        QCOMPARE(print.size(), 12 + 13 * 4);
        QCOMPARE(print.last(), ReportVariable(QStringLiteral("RIEP_IVA.Impos_13"), QStringLiteral("0,08")));
        QCOMPARE(variable(print, QStringLiteral("RIEP_IVA.Codice_IVA_11")), QStringLiteral("V8")); // by code: V1, V10, V11, V12, V2...
    }
};

QTEST_MAIN(TestExpenses)
#include "tst_expenses.moc"
