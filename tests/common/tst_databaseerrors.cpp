// The engine's failures, each produced for real on a temporary database, and
// the Italian message a user reads for each: never the engine's English text,
// which is kept only for the places that show the engine's description.
#include "Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace amb;

namespace {

const QString kConnection = QStringLiteral("errors");
const QString kHolder = QStringLiteral("holder");

struct Case
{
    const char *name;
    // Runs the failing statement (the database is open under kConnection).
    std::function<void(const QString &path)> fail;
    QString message;        // the whole message, or
    QString startsWith;     // its beginning when the message names a file
    QString engineText;     // what the engine said, which the message must not show
};

} // namespace

class TestDatabaseErrors : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString freshDatabase(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        {
            QSqlDatabase database = Session::openFile(kConnection, path, true);
            Sql::exec(database, QStringLiteral("CREATE TABLE FATVETes (DataReg TEXT NOT NULL, NumInt INTEGER NOT NULL, "
                                               "Numero TEXT, PRIMARY KEY (DataReg, NumInt))"));
            Sql::exec(database, QStringLiteral("CREATE TABLE Clienti (id INTEGER PRIMARY KEY, Codice TEXT UNIQUE, "
                                               "Denominazione TEXT)"));
            Sql::exec(database, QStringLiteral("INSERT INTO FATVETes VALUES ('2026-03-03', 3, '3')"));
            Sql::exec(database, QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C001')"));
        }
        Session::close(kConnection);
        return path;
    }

    static QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }

    static void exec(const QString &sql) { Sql::exec(database(), sql); }

    // Opens `path` under kConnection and runs the case; the error it threw.
    static std::optional<DbError> failureOf(const Case &c, const QString &path)
    {
        try {
            c.fail(path);
        } catch (const DbError &error) {
            return error;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void cleanup()
    {
        Session::setBusyDeadline(0);
        Session::close(kConnection);
        Session::close(kHolder);
    }

    void eachFailureOfTheEngineGetsItsItalianMessage()
    {
        const auto openAndRun = [](const QString &sql) {
            return [sql](const QString &path) {
                Session::openFile(kConnection, path, false);
                exec(sql);
            };
        };
        std::unique_ptr<Transaction> held;
        const QList<Case> cases = {
            {"another workstation keeps the archive past the wait",
             [&held](const QString &path) {
                 QSqlDatabase holder = Session::openFile(kHolder, path, false);
                 held = std::make_unique<Transaction>(holder);
                 Sql::exec(holder, QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C002')"));
                 Session::setBusyDeadline(200);
                 Session::openFile(kConnection, path, false);
                 exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C003')"));
             },
             QStringLiteral("Archivio occupato da un'altra postazione: l'operazione non è stata eseguita.\n"
                            "Attendere qualche istante e ripetere l'operazione."),
             {}, QStringLiteral("database is locked")},
            {"the register is behind the stored documents",
             openAndRun(QStringLiteral("INSERT INTO FATVETes VALUES ('2026-03-03', 3, '3/bis')")),
             QStringLiteral("Il numero dato dal registro \"Fatture di Vendita\" è già usato da un documento registrato: "
                            "il numeratore è rimasto indietro rispetto ai documenti in archivio, e ogni nuovo tentativo "
                            "darebbe lo stesso errore.\nIn \"Numeratori\" correggere l'Ultimo Numero Utilizzato del "
                            "registro \"Fatture di Vendita\", poi salvare di nuovo."),
             {}, QStringLiteral("UNIQUE constraint failed: FATVETes.DataReg, FATVETes.NumInt")},
            {"a code already used", openAndRun(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C001')")),
             QStringLiteral("Dato già presente in archivio (tabella Clienti, il campo Codice): l'operazione non è stata "
                            "eseguita.\nCorreggere il dato ripetuto e riprovare."),
             {}, QStringLiteral("UNIQUE constraint failed: Clienti.Codice")},
            {"a required value left empty", openAndRun(QStringLiteral("INSERT INTO FATVETes (NumInt) VALUES (4)")),
             QStringLiteral("Dato obbligatorio mancante (tabella FATVETes, il campo DataReg): l'operazione non è stata "
                            "eseguita.\nCompletare il dato e riprovare."),
             {}, QStringLiteral("NOT NULL constraint failed: FATVETes.DataReg")},
            {"a table this edition of the archive lacks", openAndRun(QStringLiteral("SELECT * FROM main.Agenti")),
             QStringLiteral("Tabella Agenti non trovata nell'archivio.\nL'archivio non corrisponde a questa edizione del "
                            "programma: eseguire \"Aggiornamento degli Archivi ad una Nuova Versione\" dalla "
                            "Manutenzione Archivi."),
             {}, QStringLiteral("no such table: main.Agenti")},
            {"a file that is not a database",
             [](const QString &path) {
                 QFile file(path);
                 QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 file.write(QByteArray(8192, 'x'));
                 file.close();
                 Session::openFile(kConnection, path, false);
             },
             {}, QStringLiteral(": Il file non è un archivio del programma, oppure è cifrato o danneggiato.\n"
                                "Controllare il file indicato o ripristinare l'ultima copia di sicurezza."),
             QStringLiteral("file is not a database")},
            {"a damaged page",
             [](const QString &path) {
                 {
                     QSqlDatabase database = Session::openFile(kConnection, path, false);
                     Transaction transaction(database);
                     for (int i = 0; i < 400; ++i)
                         Sql::exec(database, QStringLiteral("INSERT INTO Clienti (Codice, Denominazione) VALUES (?, ?)"),
                                   {QStringLiteral("K%1").arg(i), QString(100, QLatin1Char('d'))});
                     transaction.commit();
                 }
                 Session::close(kConnection);
                 // Pages from the fourth on hold the customers: scramble them.
                 QFile file(path);
                 QVERIFY(file.open(QIODevice::ReadWrite));
                 QVERIFY(file.size() > 8 * 4096);
                 file.seek(3 * 4096);
                 file.write(QByteArray(4 * 4096, '\xa5'));
                 file.close();
                 Session::openFile(kConnection, path, false);
                 exec(QStringLiteral("SELECT count(*), max(Denominazione) FROM Clienti"));
             },
             QStringLiteral("Archivio danneggiato: l'operazione non è stata eseguita.\nFar uscire tutte le postazioni ed "
                            "eseguire \"Ripristino e Compressione Archivi\" dalla Manutenzione Archivi, oppure "
                            "ripristinare l'ultima copia di sicurezza."),
             {}, QStringLiteral("malformed")},
            {"a rule of the archive refuses the change",
             [](const QString &path) {
                 Session::openFile(kConnection, path, false);
                 exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Clienti "
                                     "BEGIN SELECT RAISE(ABORT, 'Cliente usato nei documenti'); END"));
                 exec(QStringLiteral("DELETE FROM Clienti"));
             },
             QStringLiteral("Cliente usato nei documenti"), {}, {}},
        };

        for (const Case &c : cases) {
            const QString path = freshDatabase(QStringLiteral("case.mdb"));
            const std::optional<DbError> error = failureOf(c, path);
            held.reset();
            Session::setBusyDeadline(0);
            Session::close(kConnection);
            Session::close(kHolder);
            QVERIFY2(error, c.name);
            const QString message = error->message();
            if (!c.message.isEmpty())
                QVERIFY2(message == c.message, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), message)));
            else
                QVERIFY2(message == path + c.startsWith,
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), message)));
            if (c.engineText.isEmpty())
                continue;
            // The engine's text stays out of the message, and is kept for its description.
            QVERIFY2(!message.contains(c.engineText, Qt::CaseInsensitive), qPrintable(message));
            QVERIFY2(error->engine().text.contains(c.engineText), qPrintable(error->engine().text));
            QVERIFY2(error->withEngineText().startsWith(message + QLatin1Char('\n')), c.name);
            QVERIFY2(error->withEngineText().contains(c.engineText), c.name);
        }
    }

    // A new document whose number is known names it: the number the
    // register must be brought to.
    void theRegisterToCorrectIsNamedWithItsNumber()
    {
        QCOMPARE(DatabaseErrors::registerBehind(QStringLiteral("fatvetes"), 12),
                 QStringLiteral("Il numero 12 del registro \"Fatture di Vendita\" è già usato da un documento registrato: "
                                "il numeratore è rimasto indietro rispetto ai documenti in archivio, e ogni nuovo "
                                "tentativo darebbe lo stesso errore.\nIn \"Numeratori\" portare l'Ultimo Numero "
                                "Utilizzato del registro \"Fatture di Vendita\" almeno a 12, poi salvare di nuovo."));
        // A clash on a register's table that is not on its number is an ordinary duplicate.
        const EngineError numero{SQLITE_CONSTRAINT_UNIQUE, QStringLiteral("UNIQUE constraint failed: FATVETes.Numero")};
        QVERIFY(DatabaseErrors::message(numero).startsWith(
            QStringLiteral("Dato già presente in archivio (tabella FATVETes, il campo Numero)")));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseErrors)
#include "tst_databaseerrors.moc"
