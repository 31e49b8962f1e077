// What the user reads in the boxes and in Qt's own dialogs of a program of
// the suite prepared for its Italian users: the program title on a box
// without a title of its own, the print dialog wholly Italian and titled as
// the suite asks, the file dialog's dates in Italian.
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace amb;

namespace {

// Every text a window shows: its title, labels, buttons, frames, tabs, list
// entries and tips, of the window and of the windows it opens on top.
QStringList shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (auto *label = qobject_cast<QLabel *>(child))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            texts << button->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(child))
            texts << frame->title();
        else if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        if (!child->toolTip().isEmpty())
            texts << child->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

class TestItalianDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareItalianApplication(*qApp, QStringLiteral("AmbrivoV"));
        ui::Dialogs::install(nullptr);
    }

    // A box without a title of its own carries the program title, the one
    // the suite's own boxes carry; a box with a title keeps it.
    void boxesWithoutATitleCarryTheProgramTitle()
    {
        QStringList titles;
        for (const QString &title : {QString(), QStringLiteral("Stampa Articoli")}) {
            onNextModal([&titles](QWidget *box) {
                titles << box->windowTitle();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            ui::showMessage(QStringLiteral("Utente Errato"), title);
        }
        QCOMPARE(titles, QStringList({"Ambrivo V", "Stampa Articoli"}));
        QCOMPARE(ui::untitledBoxTitle(), QString::fromLatin1(ui::kProgramTitle));
    }

    // The print dialog, with its options and the printer's properties, in
    // Italian throughout, titled with the title the suite gives it.
    void printDialogWhollyItalian()
    {
        QPrinter printer;
        QStringList texts;
        onNextModal([&texts](QWidget *dialog) {
            texts << shownTexts(dialog);
            if (auto *properties = dialog->findChild<QAbstractButton *>(QStringLiteral("properties"));
                properties && properties->isEnabled()) {
                onNextModal([&texts](QWidget *sheet) {
                    texts << shownTexts(sheet);
                    static_cast<QDialog *>(sheet)->reject();
                });
                properties->click();
            }
            static_cast<QDialog *>(dialog)->reject();
        });
        QVERIFY(!ui::Dialogs::current().print(nullptr, &printer, QStringLiteral("Configurazione Stampante")));
        QCOMPARE(texts.value(0), QStringLiteral("Configurazione Stampante"));
        const QStringList english{"Print",
                                  "Pages",
                                  "Off",
                                  "Advanced",
                                  "Long side binding",
                                  "Short side binding",
                                  "Double Sided Printing",
                                  "There are conflicts in some options. Please fix them.",
                                  "Options",
                                  "Copies",
                                  "Collate",
                                  "Printer"};
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!english.contains(text) && !text.startsWith(QLatin1String("Specify pages")), qPrintable(text));
        QVERIFY2(texts.contains(QStringLiteral("Stampa fronte/retro")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // The file dialog's dates are written in Italian, not "13 Dec 2026".
    void fileDialogDatesInItalian()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("fattura.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QDateTime modified(QDate(2026, 12, 13), QTime(10, 30));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();

        QString shown;
        onNextModal([&shown](QWidget *dialog) {
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QTRY_VERIFY(list && list->model()->rowCount(list->rootIndex()) > 0);
            shown = list->model()->index(0, 3, list->rootIndex()).data().toString();
            static_cast<QDialog *>(dialog)->reject();
        });
        const QString chosen = ui::Dialogs::current().openFile(nullptr, {QStringLiteral("Apri"), folder.path(), QString()});
        QVERIFY(chosen.isEmpty());
        QCOMPARE(shown, QLocale(QLocale::Italian, QLocale::Italy).toString(modified, QLocale::ShortFormat));
        QVERIFY2(!shown.contains(QLatin1String("Dec")), qPrintable(shown));
    }
};

QTEST_MAIN(TestItalianDialogs)
#include "tst_italiandialogs.moc"
