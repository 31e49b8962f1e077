// Backup of the three archives into a zip archive and their restore, with
// the name rules of the backup window and zips that must change nothing.
#include "ArchiveLock.h"
#include "BackupArchive.h"
#include "BackupController.h"
#include "Maintenance.h"
#include "MaintenanceFixture.h"
#include "ScriptedDialogs.h"
#include "ZipArchive.h"

#include <QtTest>

using namespace amb;
using namespace amb::maint;

namespace {
const QString kCreate = QStringLiteral("Si desidera creare il file di Backup?");
const QString kOverwrite = QStringLiteral("Il File di Backup verrà sovrascritto. Continuare comunque?");
const QString kRestore = QStringLiteral("Non sarà possibile Annullare tale Operazione. Continuare comunque?");
const QStringList kArchives = {QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb"), QStringLiteral("user.mdb")};

class FakeBackupView : public BackupView
{
public:
    QString directory;
    QString fileName = QStringLiteral("Backup.zip");
    QList<bool> busy;
    qint64 lastTotal = 0;
    int refreshed = 0;

    QString directoryText() const override { return directory; }
    void setDirectoryText(const QString &text) override { directory = text; }
    QString fileNameText() const override { return fileName; }
    void setFileNameText(const QString &text) override { fileName = text; }
    void setBusy(bool value) override { busy << value; }
    void setProgress(qint64, qint64 total) override
    {
        if (total > 0)
            lastTotal = total;
    }
    void refreshFiles() override { ++refreshed; }
};

QMap<QString, QByteArray> archiveDigests(const MaintenanceFolder &folder)
{
    QMap<QString, QByteArray> digests;
    for (const QString &archive : kArchives)
        digests.insert(archive, folder.digest(archive));
    return digests;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private:
    ScriptedDialogs *m_dialogs = nullptr;
    QTemporaryDir m_target;

    // Backs the folder up into `zipPath` through the window's logic.
    void backUp(MaintenanceFolder &folder, const QString &zipPath)
    {
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = QFileInfo(zipPath).absolutePath();
        window.fileName = QFileInfo(zipPath).fileName();
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
    }

    void restoreFrom(MaintenanceFolder &folder, const QString &zipPath, FakeBackupView *window = nullptr)
    {
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView own;
        FakeBackupView *shown = window ? window : &own;
        shown->directory = QFileInfo(zipPath).absolutePath();
        shown->fileName = QFileInfo(zipPath).fileName();
        BackupController controller(maintenance, shown);
        m_dialogs->answer(ui::Button::Yes);
        controller.restore();
    }

    QStringList hiddenLeftovers(const QString &folder) const
    {
        return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        setCheckpointHook(nullptr);
        QVERIFY(m_target.isValid());
        for (const QString &name : QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_target.filePath(name));
    }

    void aBackupRestoresTheArchivesByteForByte()
    {
        MaintenanceFolder folder;
        const auto saved = archiveDigests(folder);
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        window.fileName = QStringLiteral("Copia");
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();

        QCOMPARE(m_dialogs->texts(), QStringList({kCreate}));
        QCOMPARE(m_dialogs->boxes().at(0).title, QString());
        QCOMPARE(window.directory, m_target.path() + QLatin1Char('/'));
        QCOMPARE(window.fileName, QStringLiteral("Copia.ZIP"));
        QCOMPARE(window.busy, QList<bool>({true, false}));
        QVERIFY(window.lastTotal > 0);
        QCOMPARE(window.refreshed, 1);
        QCOMPARE(QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Copia.ZIP"}));
        {
            zip::ZipReader reader(m_target.filePath(QStringLiteral("Copia.ZIP")));
            QStringList names;
            for (const auto &entry : reader.entries())
                names << entry.name;
            QCOMPARE(names, kArchives);
        }

        // The archives change, then the backup puts them back.
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Clienti")});
        folder.exec(QStringLiteral("user.mdb"), {QStringLiteral("UPDATE Azienda SET Denominazione = 'Altra'")});
        QVERIFY(archiveDigests(folder) != saved);
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QCOMPARE(archiveDigests(folder), saved);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    void theNameRulesOfTheBackup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("written");
        QTest::newRow("lower-case extension kept") << "copia.zip" << "" << kCreate << "copia.zip";
        QTest::newRow("existing archive") << "Backup.zip" << "Backup.zip" << kOverwrite << "Backup.zip";
        QTest::newRow("typed without extension beside NAME.ZIP") << "Sett" << "Sett.ZIP" << kCreate << "Sett.ZIP";
        QTest::newRow("other letter case than the existing") << "backup.zip" << "Backup.zip" << kCreate << "backup.zip";
    }

    void theNameRulesOfTheBackup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, question);
        QFETCH(QString, written);
        MaintenanceFolder folder;
        if (!existing.isEmpty())
            writeFile(m_target.filePath(existing), "previous backup");
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path() + QLatin1Char('/');
        window.fileName = typed;
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
        QCOMPARE(m_dialogs->texts(), QStringList({question}));
        QCOMPARE(window.fileName, written);
        zip::ZipReader reader(m_target.filePath(written));
        QCOMPARE(reader.entries().size(), 3);
        if (!existing.isEmpty() && existing != written)
            QCOMPARE(readFile(m_target.filePath(existing)), QByteArray("previous backup"));
    }

    void theBackupStopsWhereTheWindowSays_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");
        const QString missing = QStringLiteral("La Directory '%1/nuova/' Non Esiste.\nSi desidera Crearla?");
        QTest::newRow("No to the question") << 0 << QStringList{"No"} << QStringList{kCreate};
        QTest::newRow("empty name") << 1 << QStringList{"Yes"} << QStringList{kCreate};
        QTest::newRow("archives in use")
            << 2 << QStringList{"Yes"}
            << QStringList{kCreate, "I File di archiviazione non sono attualmente disponibili\n"
                                    "Riavviare il Programma prima di eseguire il Backup"};
        QTest::newRow("missing folder, not created") << 3 << QStringList{"No"} << QStringList{missing};
    }

    void theBackupStopsWhereTheWindowSays()
    {
        QFETCH(int, setup);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        std::unique_ptr<ArchiveLock> held;
        if (setup == 1)
            window.fileName.clear();
        if (setup == 2)
            held = std::make_unique<ArchiveLock>(folder.path(QStringLiteral("data.mdb")));
        if (setup == 3)
            window.directory = m_target.filePath(QStringLiteral("nuova"));
        BackupController controller(maintenance, &window);
        for (const QString &answer : answers)
            m_dialogs->answer(answer == QLatin1String("Yes") ? ui::Button::Yes : ui::Button::No);
        controller.create();
        for (QString &text : texts) {
            if (text.contains(QLatin1String("%1")))
                text = text.arg(m_target.path());
        }
        QCOMPARE(m_dialogs->texts(), texts);
        QCOMPARE(QDir(m_target.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aMissingFolderIsCreatedOnRequest()
    {
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.filePath(QStringLiteral("nuova/sotto"));
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QVERIFY(QFileInfo(m_target.filePath(QStringLiteral("nuova/sotto/Backup.zip"))).isFile());
        QDir(m_target.filePath(QStringLiteral("nuova"))).removeRecursively();
    }

    void aFailedBackupKeepsThePreviousOne_data()
    {
        QTest::addColumn<bool>("archiveMissing");
        QTest::newRow("an archive cannot be read") << true;
        QTest::newRow("the written archive fails its check") << false;
    }

    void aFailedBackupKeepsThePreviousOne()
    {
        QFETCH(bool, archiveMissing);
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        writeFile(zipPath, "previous backup");
        if (archiveMissing) {
            QVERIFY(QFile::remove(folder.path(QStringLiteral("user.mdb"))));
        } else {
            // Damage the archive after it is written, before it is checked.
            setCheckpointHook([this](const QString &stage) {
                if (stage != QLatin1String("backup-written"))
                    return;
                for (const QString &name : hiddenLeftovers(m_target.path())) {
                    QFile file(m_target.filePath(name));
                    QVERIFY(file.open(QIODevice::ReadWrite));
                    QVERIFY(file.resize(file.size() / 2));
                }
            });
        }
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();

        QCOMPARE(m_dialogs->boxes().size(), 2);
        QCOMPARE(m_dialogs->boxes().at(0).text, kOverwrite);
        if (archiveMissing) {
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Il File %1\n non è attualmente disponibile\n"
                                                            "Riavviare il Programma prima di eseguire il Backup")
                                                 .arg(folder.path(QStringLiteral("user.mdb"))));
        } else {
            QVERIFY2(m_dialogs->last().text.startsWith(QStringLiteral("Impossibile creare il file di Backup.\n")),
                     qPrintable(m_dialogs->last().text));
            QVERIFY(m_dialogs->last().text.endsWith(QStringLiteral("\nIl file di Backup precedente non è stato modificato.")));
            QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        }
        QCOMPARE(readFile(zipPath), QByteArray("previous backup"));
        QCOMPARE(hiddenLeftovers(m_target.path()), QStringList());
        QCOMPARE(window.busy.isEmpty() || window.busy.last() == false, true);
    }

    void aZipThatIsNotABackupChangesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString foreign = QStringLiteral("Il file Selezionato non contiene gli Archivi del Programma\n");
        const QString invalid = QStringLiteral("Il file Selezionato non è un file di Backup valido o è danneggiato:\n");
        const QString damaged = QStringLiteral("Il file Selezionato contiene un archivio danneggiato:\n");
        QTest::newRow("zip-slip name") << 0 << foreign + "Voce non ammessa: ../data.mdb";
        QTest::newRow("absolute name") << 1 << foreign + "Voce non ammessa: /data.mdb";
        QTest::newRow("name in a folder") << 2 << foreign + "Voce non ammessa: archivi/data.mdb";
        QTest::newRow("foreign entry beside the archives") << 3 << foreign + "Voce non ammessa: leggimi.txt";
        QTest::newRow("one archive twice") << 4 << foreign + "Voce ripetuta: DATA.MDB";
        QTest::newRow("empty zip") << 5 << foreign + "Nessun archivio nel file";
        QTest::newRow("truncated") << 6 << invalid;
        QTest::newRow("not a zip") << 7 << invalid;
        QTest::newRow("missing file") << 8 << invalid;
        QTest::newRow("not a database inside") << 9 << damaged + "data.mdb: ";
        QTest::newRow("another installation's database") << 10 << damaged + "data.mdb: Password non valida";
        QTest::newRow("damaged pages inside") << 11 << damaged + "data.mdb: ";
    }

    void aZipThatIsNotABackupChangesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Ostile.zip"));
        const QString data = folder.path(QStringLiteral("data.mdb"));
        QTemporaryDir scratch;
        auto pack = [&](const QList<zip::ZipInput> &inputs) { zip::ZipWriter::write(zipPath, inputs, 6); };
        switch (kind) {
        case 0: pack({{QStringLiteral("../data.mdb"), data}}); break;
        case 1: pack({{QStringLiteral("/data.mdb"), data}}); break;
        case 2: pack({{QStringLiteral("archivi/data.mdb"), data}}); break;
        case 3: pack({{QStringLiteral("data.mdb"), data}, {QStringLiteral("leggimi.txt"), folder.path(QStringLiteral("ambrivo.ini"))}}); break;
        case 4: pack({{QStringLiteral("data.mdb"), data}, {QStringLiteral("DATA.MDB"), data}}); break;
        case 5: writeFile(zipPath, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')); break;
        case 6: {
            backUp(folder, zipPath);
            QFile file(zipPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() * 6 / 10));
            break;
        }
        case 7: writeFile(zipPath, "PK\x03\x04 not really a zip"); break;
        case 8: break;
        case 9:
            writeFile(scratch.filePath(QStringLiteral("data.mdb")), QByteArray(40000, 'x'));
            pack({{QStringLiteral("data.mdb"), scratch.filePath(QStringLiteral("data.mdb"))}});
            break;
        case 10: {
            const QString other = scratch.filePath(QStringLiteral("data.mdb"));
            QFile::copy(data, other);
            {
                QSqlDatabase database = Session::openFile(QStringLiteral("other"), other, false);
                Session::stampPassword(database, db::Local, QStringLiteral("altra"));
            }
            Session::close(QStringLiteral("other"));
            pack({{QStringLiteral("data.mdb"), other}});
            break;
        }
        case 11: {
            const QString other = scratch.filePath(QStringLiteral("data.mdb"));
            QFile::copy(data, other);
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages past the first few: the schema still reads, the tables do not.
            for (qint64 offset = 8192; offset + 4096 < file.size(); offset += 16384) {
                file.seek(offset);
                file.write(QByteArray(512, '\xA5'));
            }
            file.close();
            pack({{QStringLiteral("data.mdb"), other}});
            break;
        }
        }
        const auto before = folder.digests();
        m_dialogs->clear();
        restoreFrom(folder, zipPath);

        QCOMPARE(m_dialogs->boxes().size(), 2);
        const auto box = m_dialogs->last();
        QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nGli Archivi del Programma non sono stati modificati.")));
        QCOMPARE(box.icon, ui::Icon::Critical);
        QCOMPARE(box.title, Maintenance::programTitle());
        QCOMPARE(folder.digests(), before);
        // Nothing was written beside or above the program folder either.
        QVERIFY(!QFile::exists(QDir(folder.folder()).filePath(QStringLiteral("../data.mdb"))));
        QVERIFY(!QFile::exists(QStringLiteral("/data.mdb")));
    }

    void aRestoreWhileTheArchivesAreInUseChangesNothing()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        const auto before = folder.digests();
        ArchiveLock held(folder.path(QStringLiteral("locdata.mdb")));
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QVERIFY(m_dialogs->last().text.startsWith(QStringLiteral("I File di archiviazione non sono attualmente disponibili.")));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        auto after = folder.digests();
        after.remove(QStringLiteral("locdata.ldb"));
        QCOMPARE(after, before);
    }

    void anArchiveNamedInCapitalsIsRestoredAlone()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Dati.zip"));
        zip::ZipWriter::write(zipPath, {{QStringLiteral("DATA.MDB"), folder.path(QStringLiteral("data.mdb"))}}, 6);
        const QByteArray saved = folder.digest(QStringLiteral("data.mdb"));
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        folder.exec(QStringLiteral("user.mdb"), {QStringLiteral("DELETE FROM Accessi")});
        const QByteArray user = folder.digest(QStringLiteral("user.mdb"));
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QCOMPARE(folder.digest(QStringLiteral("data.mdb")), saved);
        QCOMPARE(folder.digest(QStringLiteral("user.mdb")), user);
    }

    void aRestoreThatIsStoppedPartWayWithoutConsentDoesNothing()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        const auto before = folder.digests();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        BackupController controller(maintenance, &window);
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::No);
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        // No folder chosen: nothing, and nothing said.
        window.directory.clear();
        m_dialogs->answer(ui::Button::Yes);
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore, kRestore}));
        QCOMPARE(folder.digests(), before);
    }

    void aProcessKilledDuringTheRestoreLeavesTheArchivesUsable_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("archives unpacked and checked") << "restore-unpacked";
        QTest::newRow("first archive replaced") << "restore-replaced";
    }

    void aProcessKilledDuringTheRestoreLeavesTheArchivesUsable()
    {
        QFETCH(QString, stage);
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        const auto saved = archiveDigests(folder);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        QVERIFY(killWorkerAt(QStringLiteral("restore"), folder.folder(), stage, {zipPath}));
        for (const QString &archive : kArchives)
            QVERIFY2(folder.usable(archive), qPrintable(archive));

        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QCOMPARE(archiveDigests(folder), saved);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_maintenance_backup.moc"
