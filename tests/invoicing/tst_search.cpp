// The search of stored documents: the check of the criteria, the query, the
// list read page by page, and the search page's grid following what a save
// or a delete changed.
#include "DocumentSearch.h"
#include "PagedRecordModel.h"
#include "SecondWorkstation.h"
#include "StepsFixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <limits>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {
QStringList numbers(const QList<QSqlRecord> &found)
{
    QStringList result;
    for (const QSqlRecord &record : found)
        result << record.value(QStringLiteral("NumInt")).toString();
    return result;
}

// What a column of a grid shows, top to bottom.
QStringList shownColumn(const QTableView &grid, const QString &title)
{
    const QAbstractItemModel *model = grid.model();
    int column = 0;
    while (column < model->columnCount() && model->headerData(column, Qt::Horizontal).toString() != title)
        ++column;
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, column).data().toString();
    return shown;
}

// Stored sales invoices: (day of March, internal number) each.
void storeInvoices(IBase &base, const QList<QPair<int, int>> &invoices)
{
    for (const auto &[day, number] : invoices) {
        Sql::exec(base.database(),
                  QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente, TotFATVElEURO) "
                                 "VALUES (?, ?, ?, 1, 1)"),
                  {iso(3, day), number, QStringLiteral("P%1").arg(number)});
    }
}
} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    QList<QSqlRecord> run(const KindProfile &profile, const QString &from, const QString &to,
                          const QString &code = QString())
    {
        return DocumentSearch(m_demo.base->database(), profile).run({from, to, code, QString()});
    }

private Q_SLOTS:
    // Each test on a demo folder of its own, on 2 February.
    void init() { m_dialogs = m_demo.start(); }
    void cleanup() { m_demo.stop(); }

    void criteriaAreChecked_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        const QString wrongDate = QStringLiteral("Errore : Data Richiesta Errata");
        const int none = int(SearchCheck::Field::None), from = int(SearchCheck::Field::From),
                  to = int(SearchCheck::Field::To), code = int(SearchCheck::Field::PartyCode);
        QTest::newRow("valid") << "01/01/2026" << "31/12/2026" << "" << "" << none << "";
        QTest::newRow("one day") << "10/02/2026" << "10/02/2026" << "C001" << "Brambilla" << none << "";
        QTest::newRow("empty mask") << "  /  /    " << "31/12/2026" << "" << "" << from << wrongDate;
        QTest::newRow("half typed") << "01/0 /2026" << "31/12/2026" << "" << "" << from << wrongDate;
        QTest::newRow("impossible end") << "01/01/2026" << "31/02/2026" << "" << "" << to << wrongDate;
        QTest::newRow("start after end") << "02/03/2026" << "01/03/2026" << "" << ""
                                         << from << "Errore : Data Inizio Richiesta > Data Fine Richiesta";
        QTest::newRow("unknown code") << "01/01/2026" << "31/12/2026" << "X'9" << "" << code
                                      << "Errore : Codice Cliente Errato";
    }

    void criteriaAreChecked()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(QString, message);
        const SearchCheck check = DocumentSearch::validate({from, to, code, name}, KindProfile::of(DocumentKinds::of("FATVE")));
        QCOMPARE(int(check.field), field);
        QCOMPARE(check.message, message);
        // The supplier kinds name the supplier.
        if (check.field == SearchCheck::Field::PartyCode)
            QCOMPARE(DocumentSearch::validate({from, to, code, name}, KindProfile::of(DocumentKinds::of("FATAC"))).message,
                     QStringLiteral("Errore : Codice Fornitore Errato"));
    }

    void defaultPeriodIsFromTheFirstOfTheMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("january") << QDate(2026, 1, 31) << "01/01/2026" << "31/12/2026";
        QTest::newRow("march") << QDate(2026, 3, 15) << "01/03/2026" << "31/12/2026";
        QTest::newRow("october") << QDate(2025, 10, 1) << "01/10/2025" << "31/12/2025";
        QTest::newRow("december") << QDate(2025, 12, 31) << "01/12/2025" << "31/12/2025";
    }

    void defaultPeriodIsFromTheFirstOfTheMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(DocumentSearch::defaultFrom(today), from);
        QCOMPARE(DocumentSearch::defaultTo(today), to);
    }

    void periodAndCounterpartySelectDocuments()
    {
        const KindProfile &sales = KindProfile::of(DocumentKinds::of("FATVE"));
        // Two more invoices: one the day before invoice 2, one the same day
        // with a higher number, and one whose customer is gone.
        for (const auto &[dataReg, number, customer] :
             {std::tuple{iso(2, 9), 20, 1}, std::tuple{iso(2, 10), 10, 2}, std::tuple{iso(3, 1), 30, 999}}) {
            Sql::exec(m_demo.base->database(),
                      QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente, TotFATVElEURO) "
                                     "VALUES (?, ?, ?, ?, 1)"),
                      {dataReg, number, QString::number(number), customer});
        }
        const QString first = shown(1, 1), last = shown(12, 31);
        QCOMPARE(numbers(run(sales, first, last)), QStringList({"1", "20", "2", "10", "30"}));
        // Both ends count.
        QCOMPARE(numbers(run(sales, shown(2, 10), shown(2, 10))), QStringList({"2", "10"}));
        QCOMPARE(numbers(run(sales, shown(1, 21), shown(2, 8))), QStringList());
        // By customer code, whatever its letter case; the gone customer only without a code.
        QCOMPARE(numbers(run(sales, first, last, QStringLiteral("c002"))), QStringList({"2", "10"}));
        const QList<QSqlRecord> all = run(sales, first, last);
        QCOMPARE(all.last().value(QStringLiteral("Codice")).toString(), QString());
        QCOMPARE(all.first().value(QStringLiteral("Denominazione")).toString(),
                 QStringLiteral("Elettroimpianti Brambilla S.n.c."));
        QCOMPARE(all.at(2).value(QStringLiteral("TotFATVElEURO")).toDouble(), 659.81);

        // A code is a value, never SQL.
        DocumentSearch search(m_demo.base->database(), sales);
        QVERIFY(!search.partyByCode(QStringLiteral("C001\" OR \"1\"=\"1")).has_value());
        QVERIFY(!search.partyByCode(QStringLiteral("C0'01")).has_value());
        QCOMPARE(numbers(run(sales, first, last, QStringLiteral("x' OR '1'='1"))), QStringList());
        QCOMPARE(search.partyByCode(QStringLiteral("c001"))->id, 1);
    }

    void supplierKindsSearchTheirSuppliers()
    {
        const KindProfile &debit = KindProfile::of(DocumentKinds::of("FATND"));
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATNDTes (DataReg, NumInt, Numero, idFornitore, TotFATNDEURO) "
                                 "VALUES (?, 1, 'ND1', 1, 12.5)"),
                  {iso(4, 2)});
        const QList<QSqlRecord> found = run(debit, shown(1, 1), shown(12, 31), QStringLiteral("F001"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().value(QStringLiteral("Codice")).toString(), QStringLiteral("F001"));
        QCOMPARE(found.first().value(QStringLiteral("TotFATNDEURO")).toDouble(), 12.5);
        QVERIFY(run(debit, shown(1, 1), shown(12, 31), QStringLiteral("C001")).isEmpty());
        QCOMPARE(DocumentSearch(m_demo.base->database(), debit).partyByCode(QStringLiteral("F001"))->name,
                 QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
    }

    // Pages follow the search's order (date, then number) across documents
    // of the same day, each document once; only the first page is read
    // when the search is set.
    void pagesFollowTheOrderAcrossTies()
    {
        // 23 invoices of 3 March, stored out of order, between others.
        QList<QPair<int, int>> invoices{{2, 500}, {4, 40}};
        for (int i = 0; i < 23; ++i)
            invoices.append({3, 100 + (i * 7) % 23});
        storeInvoices(*m_demo.base, invoices);
        const KindProfile &sales = KindProfile::of(DocumentKinds::of("FATVE"));
        const DocumentSearch search(m_demo.base->database(), sales);
        const SearchCriteria year{shown(1, 1), shown(12, 31), QString(), QString()};
        const QStringList all = numbers(search.run(year));
        QCOMPARE(all.size(), 2 + 2 + 23);

        PagedRecordModel model;
        model.setPageSize(5);
        model.setQuery(m_demo.base->database(), search.query(year));
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(model.canFetchMore());
        while (model.canFetchMore()) {
            const int before = model.rowCount();
            model.fetchMore();
            QVERIFY(model.rowCount() > before && model.rowCount() <= before + 5);
        }
        QCOMPARE(numbers(model.records()), all);
    }

    // Nothing stays open on the archive between two pages: a second
    // workstation saves a document while the list is between pages, and
    // the next page shows it in its place.
    void aSecondWorkstationWritesBetweenTwoPages()
    {
        QList<QPair<int, int>> invoices;
        for (int number = 100; number < 112; ++number)
            invoices.append({3, number});
        storeInvoices(*m_demo.base, invoices);
        const DocumentSearch search(m_demo.base->database(), KindProfile::of(DocumentKinds::of("FATVE")));
        PagedRecordModel model;
        model.setPageSize(4);
        model.setQuery(m_demo.base->database(), search.query({shown(1, 1), shown(12, 31), QString(), QString()}));
        const ProgramFixture &folder = *m_demo.folder;

        const auto secondSaves = [&folder](int day, int number) {
            QString error;
            SecondWorkstation second(folder.path(QStringLiteral("user.mdb")), folder.path(QStringLiteral("data.mdb")),
                                     folder.path(QStringLiteral("locdata.mdb")), folder.password(),
                                     [&](QSqlDatabase &database) {
                                         try {
                                             Transaction transaction(database);
                                             Sql::exec(database,
                                                       QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, "
                                                                      "Numero, idCliente) VALUES (?, ?, 'S', 1)"),
                                                       {iso(3, day), number});
                                             transaction.commit();
                                         } catch (const DbError &failure) {
                                             error = failure.message();
                                         }
                                     });
            const bool settled = second.waitUntilBlockedOrDone();
            const bool blocked = second.wasBlocked();
            second.join();
            return settled && !blocked && error.isEmpty();
        };
        // Between the first and the second page, and again before the third.
        QVERIFY(secondSaves(3, 150));
        model.fetchMore();
        QVERIFY(secondSaves(3, 160));
        while (model.canFetchMore())
            model.fetchMore();
        const QStringList shownNumbers = numbers(model.records());
        QCOMPARE(shownNumbers.count(QStringLiteral("150")), 1);
        QCOMPARE(shownNumbers.count(QStringLiteral("160")), 1);
        QCOMPARE(shownNumbers.mid(shownNumbers.indexOf(QStringLiteral("111"))),
                 QStringList({"111", "150", "160"}));
    }

    // A row read again takes its place among the rows read so far, leaves
    // when it is gone, and waits for its page when it comes after them.
    void aRowReadAgainTakesItsPlace()
    {
        QList<QPair<int, int>> invoices;
        for (int number = 100; number < 110; ++number)
            invoices.append({3, number});
        storeInvoices(*m_demo.base, invoices);
        IBase &base = *m_demo.base;
        const DocumentSearch search(base.database(), KindProfile::of(DocumentKinds::of("FATVE")));
        PagedRecordModel model;
        model.setPageSize(4);
        model.setQuery(base.database(), search.query({shown(3, 1), shown(3, 31), QString(), QString()}));
        QCOMPARE(numbers(model.records()), QStringList({"100", "101", "102", "103"}));

        storeInvoices(base, {{3, 99}, {3, 200}});
        Sql::exec(base.database(), QStringLiteral("UPDATE data.FATVETes SET Numero = 'X' WHERE NumInt = 102"));
        Sql::exec(base.database(), QStringLiteral("DELETE FROM data.FATVETes WHERE NumInt = 101"));
        QCOMPARE(model.refreshRow({iso(3, 3), 99}), 0);
        QCOMPARE(model.refreshRow({iso(3, 3), 101}), -1);
        QCOMPARE(model.refreshRow({iso(3, 3), 102}), 2);
        QCOMPARE(model.refreshRow({iso(3, 3), 200}), -1);
        QCOMPARE(numbers(model.records()), QStringList({"99", "100", "102", "103"}));
        QCOMPARE(model.record(2).value(QStringLiteral("Numero")).toString(), QStringLiteral("X"));
        // Out of the search's period: not in the list.
        Sql::exec(base.database(), QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente) "
                                                  "VALUES (?, 98, 'P98', 1)"),
                  {iso(2, 27)});
        QCOMPARE(model.refreshRow({iso(2, 27), 98}), -1);
        model.readThrough(std::numeric_limits<int>::max());
        QCOMPARE(numbers(model.records()),
                 QStringList({"99", "100", "102", "103", "104", "105", "106", "107", "108", "109", "200"}));
    }

    // The save of an edited invoice changes its row of the search grid and
    // nothing else; the grid is not read again.
    void aSaveShowsItsRowChangedInTheGrid()
    {
        ScriptedDialogs *dialogs = m_dialogs;
        auto editor = salestest::openWithSteps(m_demo.base.get(), true);
        QVERIFY(salestest::openStored(*editor, 1));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridRic"));
        QStringList expected = shownColumn(*grid, QStringLiteral("Numero"));
        const int row = shownColumn(*grid, QStringLiteral("NumInt")).indexOf(QStringLiteral("1"));
        QVERIFY(row >= 0);
        int resets = 0;
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });

        QVERIFY(click(*editor, "BModifica"));
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("1-BIS"));
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        QCOMPARE(editor->controller().state(), DocumentController::Browse);
        expected[row] = QStringLiteral("1-BIS");
        QCOMPARE(shownColumn(*grid, QStringLiteral("Numero")), expected);
        QCOMPARE(resets, 0);
    }

    // A deleted document leaves the search grid, also for the kind that
    // keeps it shown in the editor; choosing what the grid shows then opens
    // a stored document.
    void aDeletedDocumentLeavesTheGrid()
    {
        ScriptedDialogs *dialogs = m_dialogs;
        auto editor = salestest::openWithSteps(m_demo.base.get());
        QVERIFY(salestest::openStored(*editor, 2));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridRic"));
        QVERIFY(shownColumn(*grid, QStringLiteral("NumInt")).contains(QStringLiteral("2")));
        dialogs->clear();
        dialogs->answer(ui::Button::Yes);
        dialogs->answer(ui::Button::No);
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE NumInt = 2")), 0);
        const QStringList left = shownColumn(*grid, QStringLiteral("NumInt"));
        QVERIFY2(!left.contains(QStringLiteral("2")), qPrintable(left.join(' ')));
        QVERIFY(!left.isEmpty());

        editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"))->setCurrentIndex(0);
        for (int row = 0; row < left.size(); ++row) {
            dialogs->clear();
            grid->setCurrentIndex(grid->model()->index(row, 0));
            QVERIFY(click(*editor, "BOk"));
            QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
            QCOMPARE(text(*editor, QStringLiteral("tNumInt")), left.at(row));
            editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"))->setCurrentIndex(0);
        }
    }

    // The grid holds the first page at once; "Ultimo" reads the search's
    // last page directly, not the pages between.
    void theGridStartsWithOnePageAndUltimoReadsTheLastPage()
    {
        QList<QPair<int, int>> invoices;
        for (int number = 100; number < 100 + 3 * PagedRecordModel::kDefaultPageSize; ++number)
            invoices.append({3, number});
        storeInvoices(*m_demo.base, invoices);
        auto editor = salestest::openWithSteps(m_demo.base.get());
        type(*editor, QStringLiteral("RicDT1"), shown(3, 1));
        type(*editor, QStringLiteral("RicDT2"), shown(3, 31));
        QVERIFY(click(*editor, "BRicerca"));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridRic"));
        QCOMPARE(grid->model()->rowCount(), PagedRecordModel::kDefaultPageSize);
        QVERIFY(click(*editor, "BUltimo"));
        const QStringList shownNumbers = shownColumn(*grid, QStringLiteral("NumInt"));
        QCOMPARE(shownNumbers.size(), PagedRecordModel::kDefaultPageSize);
        QCOMPARE(grid->currentIndex().row(), shownNumbers.size() - 1);
        QCOMPARE(shownNumbers.first(), QString::number(100 + 2 * PagedRecordModel::kDefaultPageSize));
        QCOMPARE(shownNumbers.last(), QString::number(99 + 3 * PagedRecordModel::kDefaultPageSize));
    }

    // "Primo", "Precedente", "Successivo", "Ultimo" and the grid's scroll bar
    // go through the search's whole list in its order, each document once,
    // with pages that split a run of documents of the same day.
    void movesFollowTheWholeListAcrossTies()
    {
        // 17 invoices of 3 March, stored out of order, between others.
        QList<QPair<int, int>> invoices{{2, 500}, {2, 7}, {4, 40}, {5, 3}};
        for (int i = 0; i < 17; ++i)
            invoices.append({3, 100 + (i * 7) % 17});
        storeInvoices(*m_demo.base, invoices);
        auto editor = salestest::openWithSteps(m_demo.base.get());
        editor->resize(900, 700);
        editor->show();
        PagedRecordModel &list = editor->searchResult();
        list.setPageSize(4);
        type(*editor, QStringLiteral("RicDT1"), shown(1, 1));
        type(*editor, QStringLiteral("RicDT2"), shown(12, 31));
        QVERIFY(click(*editor, "BRicerca"));
        const QStringList all = numbers(
            DocumentSearch(m_demo.base->database(), KindProfile::of(DocumentKinds::of("FATVE")))
                .run({shown(1, 1), shown(12, 31), QString(), QString()}));
        QVERIFY(all.size() >= 4 + 17);
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridRic"));
        // The internal number the grid shows on its current row.
        const auto current = [&] { return shownColumn(*grid, QStringLiteral("NumInt")).value(grid->currentIndex().row()); };
        const auto walk = [&](const char *button) {
            QStringList seen{current()};
            while (click(*editor, button) && current() != seen.last())
                seen << current();
            return seen;
        };

        QCOMPARE(walk("BSucc"), all);
        // From a new search, "Ultimo" and "Primo" read the list's last and
        // first pages directly.
        QVERIFY(click(*editor, "BRicerca"));
        QVERIFY(click(*editor, "BUltimo"));
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(current(), all.last());
        QVERIFY(click(*editor, "BPrimo"));
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(current(), all.first());
        QVERIFY(click(*editor, "BUltimo"));
        QStringList backwards = all;
        std::reverse(backwards.begin(), backwards.end());
        QCOMPARE(walk("BPrec"), backwards);
        QCOMPARE(shownColumn(*grid, QStringLiteral("NumInt")), all);

        // From the end, the scroll bar reads the pages before as it reaches
        // the top, and the row at the top stays in sight.
        QVERIFY(click(*editor, "BRicerca"));
        QVERIFY(click(*editor, "BUltimo"));
        QCOMPARE(list.rowCount(), 4);
        grid->setFixedHeight(grid->horizontalHeader()->height() + 3 * grid->rowHeight(0));
        QCoreApplication::processEvents();
        QScrollBar *bar = grid->verticalScrollBar();
        while (list.canFetchBefore()) {
            const int held = list.rowCount();
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            const QString top = grid->indexAt(QPoint(1, 1)).siblingAtColumn(2).data().toString();
            QTRY_VERIFY(list.rowCount() > held);
            QCOMPARE(grid->indexAt(QPoint(1, 1)).siblingAtColumn(2).data().toString(), top);
        }
        QCOMPARE(shownColumn(*grid, QStringLiteral("NumInt")), all);
        QCOMPARE(current(), all.last());

        // From the end, the Up arrow walks the whole list back, reading the
        // page before at the top of the rows held, and the search list
        // chooses each row it lands on; Page Up reaches the first document.
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp}) {
            QVERIFY(click(*editor, "BRicerca"));
            QVERIFY(click(*editor, "BUltimo"));
            QCOMPARE(list.rowCount(), 4);
            grid->setFocus();
            QStringList seen{current()};
            for (int press = 0; press < all.size() && current() != all.first(); ++press) {
                QTest::keyClick(grid, key);
                QCOMPARE(editor->searchRow(), grid->currentIndex().row());
                if (key == Qt::Key_Up)
                    seen << current();
            }
            QCOMPARE(current(), all.first());
            if (key == Qt::Key_Up)
                QCOMPARE(seen, backwards);
        }
    }

    // After "Ricerca", "Primo" and "Ultimo" the keyboard is on the grid's
    // current row, not in the "Al" box typed last: the next arrow moves
    // over the list at once.
    void theKeyboardGoesToTheRowsFound_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("step");
        QTest::newRow("Ricerca") << QStringLiteral("BRicerca") << int(Qt::Key_Down) << 1;
        QTest::newRow("Primo") << QStringLiteral("BPrimo") << int(Qt::Key_Down) << 1;
        QTest::newRow("Ultimo") << QStringLiteral("BUltimo") << int(Qt::Key_Up) << -1;
    }

    void theKeyboardGoesToTheRowsFound()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, step);
        storeInvoices(*m_demo.base, {{3, 100}, {4, 101}, {5, 102}, {6, 103}});
        auto editor = salestest::openWithSteps(m_demo.base.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridRic"));
        type(*editor, QStringLiteral("RicDT1"), shown(3, 1));
        type(*editor, QStringLiteral("RicDT2"), shown(3, 31));
        if (button != QLatin1String("BRicerca")) {
            QVERIFY(click(*editor, "BRicerca"));
            QVERIFY(click(*editor, "BSucc"));
        }
        box(*editor, QStringLiteral("RicDT2"))->setFocus();
        QCOMPARE(QApplication::focusWidget(), box(*editor, QStringLiteral("RicDT2")));

        QVERIFY(click(*editor, button));
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(grid->hasFocus());
        QVERIFY(grid->currentIndex().isValid());
        QCOMPARE(grid->currentIndex().row(), editor->searchRow());
        QCOMPARE(editor->searchRow(), button == QLatin1String("BUltimo") ? grid->model()->rowCount() - 1 : 0);

        const int before = editor->searchRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(editor->searchRow(), before + step);
        QCOMPARE(grid->currentIndex().row(), before + step);
    }

    // Each page of a long list is one seek on the search's key from the
    // edge of the rows read, not a read of the list from its start.
    void pagesSeekOnTheKey_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("after") << int(PagedQuery::Page::After);
        QTest::newRow("before") << int(PagedQuery::Page::Before);
        QTest::newRow("last") << int(PagedQuery::Page::Last);
    }

    void pagesSeekOnTheKey()
    {
        QFETCH(int, page);
        QList<QPair<int, int>> invoices;
        for (int number = 100; number < 400; ++number)
            invoices.append({1 + number % 28, number});
        storeInvoices(*m_demo.base, invoices);
        const QSqlDatabase database = m_demo.base->database();
        Sql::exec(database, QStringLiteral("ANALYZE data"));
        const PagedQuery query = DocumentSearch(database, KindProfile::of(DocumentKinds::of("FATVE")))
                                     .query({shown(1, 1), shown(12, 31), QString(), QString()});
        const PagedQuery::Statement statement = query.page(PagedQuery::Page(page), {iso(3, 10), 250}, 101);
        QStringList plan;
        for (const QSqlRecord &step : Sql::records(database, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql,
                                                   statement.values))
            plan << step.value(QStringLiteral("detail")).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        // The documents are read by a search on an index or on the key
        // (not a scan), bounded by a range on the registration date, the
        // key's first column; their order is the index's, with no sort of
        // their own.
        static const QRegularExpression seek(
            QStringLiteral("^SEARCH (?:TABLE )?T USING (?:COVERING )?(?:INDEX \\S+|INTEGER PRIMARY KEY|PRIMARY KEY) "
                           "\\((.*)\\)$"));
        static const QRegularExpression readsTheDocuments(QStringLiteral("^(?:SEARCH|SCAN) (?:TABLE )?T\\b"));
        const auto documents = std::find_if(plan.cbegin(), plan.cend(), [](const QString &step) {
            return readsTheDocuments.match(step).hasMatch();
        });
        QVERIFY2(documents != plan.cend(), qPrintable(text));
        const QRegularExpressionMatch onTheKey = seek.match(*documents);
        QVERIFY2(onTheKey.hasMatch(), qPrintable(text));
        QVERIFY2(onTheKey.captured(1).contains(QRegularExpression(QStringLiteral("\\bDataReg\\b.*[<>]"))), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("TEMP B-TREE FOR .*ORDER BY"))), qPrintable(text));
    }

    // A registration date that carries a time of day still belongs to its
    // day: the period's last day counts whole, as in the wizard's search.
    void theLastDayCountsWhole()
    {
        const KindProfile &debit = KindProfile::of(DocumentKinds::of("FATND"));
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATNDTes (DataReg, NumInt, Numero, idFornitore, TotFATNDEURO) "
                                 "VALUES (?, 2, 'ND2', 1, 3)"),
                  {QVariant(iso(5, 31) + QStringLiteral(" 10:30:00"))});
        QCOMPARE(numbers(run(debit, shown(5, 1), shown(5, 31))), QStringList({"2"}));
        QCOMPARE(numbers(run(debit, shown(5, 31), shown(5, 31))), QStringList({"2"}));
        QCOMPARE(numbers(run(debit, shown(6, 1), shown(6, 30))), QStringList());
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
