// The file lists of the suite read folders, never files: a file whose read
// hangs (a special file, a share that stopped answering) cannot hold a window
// that merely shows its folder.
#include "Dialogs.h"
#include "FileNameList.h"
#include "FileOpenWatch.h"
#include "ItalianApplication.h"
#include "ModalDriver.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace amb;

namespace {

QStringList shownNames(const QAbstractItemView *view)
{
    QStringList names;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

} // namespace

class TestFileLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareItalianApplication(*qApp, QStringLiteral("AmbrivoV"));
        ui::Dialogs::install(nullptr);
    }

    // Qt's file dialog, as the suite opens it, shows the zip archive of a
    // folder without opening a file to learn its type.
    void theFileDialogOpensNoListedFile()
    {
        QTemporaryDir folder;
        testfiles::writeFilesTypedByContents(folder.path());
        testfiles::FileOpenWatch watch(folder.path());
        QVERIFY(watch.isWatching());

        QStringList shown;
        onNextModal([&shown](QWidget *dialog) {
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QTRY_VERIFY(list && shownNames(list).contains(testfiles::kShownArchive));
            shown = shownNames(list);
            static_cast<QDialog *>(dialog)->reject();
        });
        ui::Dialogs::current().openFile(nullptr, {QStringLiteral("Ripristina"), folder.path(),
                                                  QStringLiteral("Archivi compressi (*.zip)")});
        QCOMPARE(shown, QStringList{testfiles::kShownArchive});
        QCOMPARE(watch.openedFiles(), QStringList());
    }

    // A folder that cannot be listed gives no names and says why, in Italian;
    // each case holds for root too, whom no permission stops.
    void anUnlistableFolderSaysWhy_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("gone") << QStringLiteral("sparita") << QStringLiteral("la cartella non esiste");
        QTest::newRow("a file") << QStringLiteral("Backup.zip") << QStringLiteral("il percorso non è una cartella");
        QTest::newRow("dangling link") << QStringLiteral("collegamento")
                                       << QStringLiteral("il collegamento porta a una cartella che non esiste");
    }
    void anUnlistableFolderSaysWhy()
    {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        testfiles::writeFilesTypedByContents(folder.path());
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("sparita")), folder.filePath(QStringLiteral("collegamento"))));
        const FileNameList list = listFileNames(folder.filePath(entry), {QStringLiteral("*.zip")});
        QCOMPARE(list.names, QStringList());
        QCOMPARE(list.error, reason);
    }

    // Only the files the patterns name, in the order a person reads them:
    // the case of a name does not count, hidden files and folders are left out.
    void onlyTheNamedFilesAreListed()
    {
        QTemporaryDir folder;
        testfiles::writeFilesTypedByContents(folder.path());
        for (const QString &name : {"archivio10.ZIP", "archivio9.zip", ".nascosto.zip"})
            testfiles::writeFile(folder.filePath(name), "PK");
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("cartella.zip")));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("Backup.zip")), folder.filePath(QStringLiteral("copia.zip"))));
        const FileNameList list = listFileNames(folder.path(), {QStringLiteral("*.zip")});
        QCOMPARE(list.error, QString());
        QCOMPARE(list.names, QStringList({"archivio9.zip", "archivio10.ZIP", "Backup.zip", "copia.zip"}));
    }
};

QTEST_MAIN(TestFileLists)
#include "tst_filelists.moc"
