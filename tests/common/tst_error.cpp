// A failure raised in answer to another keeps it as its cause: the user
// reads the outer message only, and the log gets, with it, where each
// failure of the chain was raised, its message and its detail.
#include "Database.h"
#include "Error.h"
#include "LogCapture.h"

#include <QtTest>

#include <sqlite3.h>

using namespace amb;

namespace {

// What a layer above does with a failure it names: throws its own, made from it.
[[noreturn]] void rethrowNamed(const Error &cause, const QString &name)
{
    throw Error(QStringLiteral("%1: %2").arg(name, cause.message()), cause);
}

} // namespace

class TestError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aShownFailureLogsEveryCauseWithItsPlaceAndDetail()
    {
        const DbError engine(QStringLiteral("Dato obbligatorio mancante"),
                             EngineError{SQLITE_CONSTRAINT_NOTNULL, QStringLiteral("NOT NULL constraint failed: Zone.Obbligo")});
        QString middleWhere;
        try {
            try {
                rethrowNamed(engine, QStringLiteral("data.mdb"));
            } catch (const Error &named) {
                middleWhere = named.where();
                throw Error(QStringLiteral("Aggiornamento: %1").arg(named.message()), named);
            }
        } catch (const Error &outer) {
            QCOMPARE(outer.causes().size(), 2);
            QCOMPARE(outer.causes().at(0).where, middleWhere);
            QCOMPARE(outer.causes().at(1).where, engine.where());
            QVERIFY(outer.where() != middleWhere && middleWhere != engine.where());

            LogCapture log;
            // The user reads the outer message, and only it.
            QCOMPARE(outer.shown(), QStringLiteral("Aggiornamento: data.mdb: Dato obbligatorio mancante"));
            const QStringList messages = log.messages();
            QCOMPARE(messages.size(), 1);
            const QString &text = messages.first();
            QVERIFY2(text.startsWith(QStringLiteral("ambrivo.common: ") + outer.where()), qPrintable(text));
            // Nearest cause first, each with its place; the engine's report with the first one.
            const qsizetype middle = text.indexOf(QStringLiteral("caused by: ") + middleWhere + QStringLiteral(" data.mdb: "));
            const qsizetype first = text.indexOf(QStringLiteral("caused by: ") + engine.where()
                                                 + QStringLiteral(" Dato obbligatorio mancante [NOT NULL constraint "
                                                                  "failed: Zone.Obbligo (1299)]"));
            QVERIFY2(middle > 0 && first > middle, qPrintable(text));
        }
    }

    void aFailureOfItsOwnLogsOneLine()
    {
        const Error alone(QStringLiteral("Archivio non trovato"));
        LogCapture log;
        QCOMPARE(alone.shown(), QStringLiteral("Archivio non trovato"));
        QCOMPARE(log.messages(), QStringList{QStringLiteral("ambrivo.common: ") + alone.where()
                                             + QStringLiteral(" Archivio non trovato")});
    }
};

QTEST_GUILESS_MAIN(TestError)
#include "tst_error.moc"
