// Importing 100,000 customers of a previous edition (an SQLite file with
// its tables) through the import (the file opened and checked, the table
// counted, its rows copied in one transaction, the file let go), against the
// bare insert-select of the same rows in one transaction, measured in the
// same run. Prints the median times and the ratio; exits with 1 when the two
// did not write the same rows or the ratio is over 2.
//
//   build/bench/bench_import
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Database.h"
#include "PreviousEditionFile.h"
#include "RegistryImport.h"

#include <QSqlError>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

using namespace amb;
using namespace amb::settings;
using bench::inTurn;
using bench::median;
using bench::millis;

namespace {

constexpr int kCustomers = 100000;
constexpr int kRounds = 7;
constexpr double kLimit = 2.0;

const char *const kSourceColumns =
    "CodiceCliente, RagioneSociale, Indirizzo1, Indirizzo2, Telefono, Fax, PartitaIVA, CodiceFiscale, Contatto, "
    "email, http, ScontoPercentuale, Fido, Provvigione, Esenzione, EsenteDaIVA, Note";
const char *const kTargetColumns = "Codice, Denominazione, Indirizzo1, Indirizzo2, Telefono1, Fax, Piva, CodFiscale, "
                                   "ContattoCogn, EMAIL, HTTP, Sconto, Fido, ProvvAg, EsenteIVA, Esente, Note";

// The previous edition's file with kCustomers customers, codes B000001 on.
bool writeEdition(const QString &path)
{
    const QString connection = QStringLiteral("bench-edition");
    bool written = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            written = query.exec(QStringLiteral(
                          "CREATE TABLE clienti (CodiceCliente TEXT, RagioneSociale TEXT, Indirizzo1 TEXT, Indirizzo2 "
                          "TEXT, Telefono TEXT, Fax TEXT, PartitaIVA TEXT, CodiceFiscale TEXT, Contatto TEXT, email "
                          "TEXT, http TEXT, ScontoPercentuale REAL, Fido REAL, Provvigione REAL, Esenzione TEXT, "
                          "EsenteDaIVA INTEGER, Note TEXT, Citta TEXT, CAP TEXT)"))
                      && query.exec(QStringLiteral("BEGIN"));
            query.prepare(QStringLiteral("INSERT INTO clienti VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'MILANO', '20100')"));
            for (int i = 1; written && i <= kCustomers; ++i) {
                const QVariantList values = {
                    QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("Cliente di prova numero %1 S.r.l.").arg(i),
                    QStringLiteral("Via Garibaldi %1").arg(i % 300 + 1),
                    i % 4 == 0 ? QVariant(QStringLiteral("Magazzino Via Volta %1").arg(i % 90)) : QVariant(),
                    QStringLiteral("02 %1").arg(5000000 + i),
                    QVariant(),
                    QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0')),
                    QStringLiteral("Sig. Rossi"),
                    QStringLiteral("cliente%1@example.it").arg(i),
                    QVariant(),
                    double(i % 10),
                    double(1000 * (i % 50)),
                    2.5,
                    i % 20 == 0 ? QVariant(QStringLiteral("Art. 8 c.1")) : QVariant(),
                    i % 20 == 0 ? 1 : 0,
                    i % 7 == 0 ? QVariant(QStringLiteral("Cliente importato dalla versione precedente")) : QVariant(),
                };
                for (int v = 0; v < values.size(); ++v)
                    query.bindValue(v, values.at(v));
                written = query.exec();
            }
            written = written && query.exec(QStringLiteral("COMMIT"));
            if (!written)
                std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return written;
}

// What the imported customers hold, to tell that both sides wrote the same.
QString imported(const QSqlDatabase &database)
{
    const auto rows = Sql::records(
        database, QStringLiteral("SELECT count(*), total(Sconto), total(Fido), total(ProvvAg), total(Esente), "
                                 "sum(length(Codice || Denominazione || Indirizzo1 || ifnull(Indirizzo2, '') || Piva "
                                 "|| CodFiscale || EMAIL || ifnull(EsenteIVA, '') || ifnull(Note, ''))) "
                                 "FROM data.Clienti WHERE Codice LIKE 'B%'"));
    QStringList values;
    for (int i = 0; i < rows.first().count(); ++i)
        values << rows.first().value(i).toString();
    return values.join(QLatin1Char('|'));
}

void removeImported(const QSqlDatabase &database)
{
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("DELETE FROM data.Clienti WHERE Codice LIKE 'B%'"));
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);

    ProgramFixture folder;
    QTemporaryDir work;
    const QString edition = work.filePath(QStringLiteral("AmbrivoIV.mdb"));
    if (!writeEdition(edition))
        return 1;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    QSqlDatabase database = base->database();
    const QList<ImportTable> customers = {*PreviousEdition::table(QStringLiteral("OpClienti"))};

    QString expected;
    bool sameWork = true;
    auto check = [&](const char *side) {
        const QString now = imported(database);
        if (expected.isEmpty())
            expected = now;
        if (now != expected || !now.startsWith(QString::number(kCustomers) + QLatin1Char('|'))) {
            std::fprintf(stderr, "%s: %s invece di %s\n", side, qPrintable(now), qPrintable(expected));
            sameWork = false;
        }
        removeImported(database);
    };

    auto import = [&] {
        const auto file = PreviousEditionFile::open(edition, database, folder.folder());
        const auto failure = RegistryImport(database).importTables(*file, customers);
        if (failure) {
            std::fprintf(stderr, "%s\n", qPrintable(failure->message()));
            sameWork = false;
        }
    };
    QUrl url = QUrl::fromLocalFile(edition);
    url.setQuery(QStringLiteral("mode=ro"));
    const QString uri = url.toString(QUrl::FullyEncoded);
    auto bare = [&] {
        Sql::exec(database, QStringLiteral("ATTACH DATABASE ? AS src"), {uri});
        {
            Transaction transaction(database);
            Sql::exec(database, QStringLiteral("INSERT INTO data.Clienti (%1) SELECT %2 FROM src.clienti")
                                    .arg(QString::fromLatin1(kTargetColumns), QString::fromLatin1(kSourceColumns)));
            transaction.commit();
        }
        Sql::exec(database, QStringLiteral("DETACH DATABASE src"));
    };

    QList<double> importTimes, bareTimes;
    for (int round = 0; round < kRounds; ++round) {
        inTurn(
            round,
            [&] {
                bareTimes << millis(bare);
                check("insert-select");
            },
            [&] {
                importTimes << millis(import);
                check("importazione");
            });
    }
    const double importMs = median(importTimes), bareMs = median(bareTimes);
    const double ratio = importMs / bareMs;
    std::printf("importazione di %d clienti: %.1f ms, insert-select semplice %.1f ms\n", kCustomers, importMs, bareMs);
    std::printf("rapporto importazione / insert-select: %.2f (limite %.0f)%s\n", ratio, kLimit,
                sameWork ? "" : " - le due parti non hanno scritto le stesse righe");
    database = QSqlDatabase();
    base.reset();
    return sameWork && ratio <= kLimit ? 0 : 1;
}
