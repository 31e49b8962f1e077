#pragma once

// Shared by the invoicing tests: a base object on the demo databases, a
// second workstation on the same data folder, and short forms for reading
// the archive and the working copy.
#include "BaseFixture.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentEditor.h"
#include "FormInput.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

namespace invtest {

inline int year()
{
    return QDate::currentDate().year();
}

// Today as the tests fix it: a day of the demo data's year.
inline void fixToday(int month, int day)
{
    amb::Clock::setFixed(QDateTime(QDate(year(), month, day), QTime(9, 0)));
}

inline QString iso(int month, int day)
{
    return QDate(year(), month, day).toString(Qt::ISODate);
}

inline QString shown(int month, int day)
{
    return QDate(year(), month, day).toString(QStringLiteral("dd/MM/yyyy"));
}

// The demo program folder and the base object of one workstation on it
// (user ADMIN on PC1), as each test sets it up and tears it down: Italian
// locale, scripted message boxes.
struct DemoWorkstation : DemoBaseWorkstation
{
    // Opened on a fixed day of the demo year, 2 February unless told.
    ScriptedDialogs *start(int month = 2, int day = 2)
    {
        ScriptedDialogs *dialogs = open();
        fixToday(month, day);
        return dialogs;
    }
    void stop()
    {
        amb::Clock::reset();
        close();
    }
};

// A second workstation on the same data folder: its own locdata.mdb.
inline std::unique_ptr<amb::base::BaseClass> otherWorkstation(const ProgramFixture &folder, const QString &user,
                                                              const QString &workstation)
{
    const QString local = folder.path(QStringLiteral("locdata_%1.mdb").arg(workstation));
    QFile::remove(local);
    QFile::copy(folder.path(QStringLiteral("locdata.mdb")), local);
    auto base = makeBase(folder, user, workstation);
    base->values().localDbPath = local;
    return base;
}

inline QVariant value(amb::IBase &base, const QString &sql, const QVariantList &values = {})
{
    return amb::Sql::value(base.database(), sql, values);
}

inline int count(amb::IBase &base, const QString &sql, const QVariantList &values = {})
{
    return value(base, sql, values).toInt();
}

inline int editLocks(amb::IBase &base)
{
    return count(base, QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE Tabella IS NOT NULL"));
}

// The stored rows of a document as "Riga:Descrizione" in Riga order.
inline QStringList storedRows(amb::IBase &base, const QString &table, const QString &dataReg, int numInt)
{
    QStringList rows;
    const auto records = amb::Sql::records(
        base.database(),
        QStringLiteral("SELECT Riga, Descrizione FROM data.%1 WHERE DataReg = ? AND NumInt = ? ORDER BY Riga").arg(table),
        {dataReg, numInt});
    for (const QSqlRecord &record : records)
        rows << record.value(0).toString() + QLatin1Char(':') + record.value(1).toString();
    return rows;
}

// A rows trigger in the archive that makes every insert fail.
inline void breakRowInserts(amb::IBase &base, const QString &table = QStringLiteral("FATVERig"))
{
    amb::Sql::exec(base.database(), QStringLiteral("CREATE TRIGGER data.fail_rows BEFORE INSERT ON %1 "
                                                   "BEGIN SELECT RAISE(ABORT, 'archivio bloccato'); END")
                                        .arg(table));
}

inline void repairRowInserts(amb::IBase &base)
{
    amb::Sql::exec(base.database(), QStringLiteral("DROP TRIGGER IF EXISTS data.fail_rows"));
}

// Runs `sql` on this workstation's locdata.mdb through a connection of its
// own, as another program started on the same program folder would.
inline void changeWorkingCopyElsewhere(const DemoWorkstation &demo, const QString &sql)
{
    const QString connection = QStringLiteral("other program");
    {
        QSqlDatabase other =
            amb::Session::open(connection, demo.base->values().localDbPath, {}, demo.folder->password());
        amb::Sql::exec(other, sql);
    }
    amb::Session::close(connection);
}

// The keys of the editor's main toolbar, in the toolbar's order.
inline const QStringList kMainKeys = {"BOk",    "BPrimo",    "BPrec",    "BSucc",  "BUltimo",  "BRicerca", "BNuovo",
                                      "BCopia", "BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa",  "BEsci"};

// The editor's toolbar buttons, pressed as a user would: only when enabled.
inline bool click(amb::invoicing::DocumentEditor &editor, const QString &key)
{
    QAction *action = editor.action(key);
    if (!action || !action->isEnabled() || !action->isVisible())
        return false;
    action->trigger();
    return true;
}

inline bool clickRow(amb::invoicing::DocumentEditor &editor, const QString &key)
{
    return formtest::press(editor.rowAction(key));
}

using formtest::box;
using formtest::text;
using formtest::type;

inline int page(const QWidget &editor)
{
    return editor.findChild<QTabWidget *>(QStringLiteral("TabDoc"))->currentIndex();
}

// Adds a row to the working copy through the editor's row buffer.
inline void addRow(amb::invoicing::DocumentEditor &editor, int riga, const QString &type, const QString &description,
                   double quantity = 1, double price = 10)
{
    amb::invoicing::WorkingCopy &copy = editor.workingCopy();
    copy.addRow(riga);
    // The row carries the document's key, as the rows page gives it.
    copy.setRowValue(QStringLiteral("DataReg"),
                     amb::Dates::toIso(amb::Dates::fromDisplay(text(editor, QStringLiteral("TDataReg")))));
    copy.setRowValue(QStringLiteral("NumInt"), text(editor, QStringLiteral("tNumInt")).toInt());
    copy.setRowValue(QStringLiteral("TipoRiga"), type);
    copy.setRowValue(QStringLiteral("Descrizione"), description);
    copy.setRowValue(QStringLiteral("Quantita"), quantity);
    copy.setRowValue(QStringLiteral("PUnitEuro"), price);
    copy.setRowValue(QStringLiteral("idArticolo"), 0);
    copy.storeRow();
    editor.showWorkingCopy();
}

} // namespace invtest
