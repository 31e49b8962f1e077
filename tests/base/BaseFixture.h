#pragma once

#include "BaseClass.h"
#include "ProgramFixture.h"
#include "ScriptedDialogs.h"

#include <QDate>
#include <QLocale>
#include <memory>

// A base object on the demo databases of a temporary program folder, as the
// shell sets it up at start-up, for one user on one workstation.
inline std::unique_ptr<amb::base::BaseClass> makeBase(const ProgramFixture &folder, const QString &user,
                                                      const QString &workstation)
{
    auto base = std::make_unique<amb::base::BaseClass>();
    auto &values = base->values();
    values.appTitle = QStringLiteral("Ambrivo V");
    values.programFolder = folder.folder();
    values.dataFolder = folder.folder() + QLatin1Char('/');
    values.userDbPath = folder.path(QStringLiteral("user.mdb"));
    values.dataDbPath = folder.path(QStringLiteral("data.mdb"));
    values.localDbPath = folder.path(QStringLiteral("locdata.mdb"));
    values.dbConnect = QStringLiteral(";PWD=") + folder.password();
    values.userCode = user;
    values.workstation = workstation;
    values.fiscalYearCode = QString::number(QDate::currentDate().year());
    values.baseCurrency = QStringLiteral("LIT");
    values.baseDecimals = 0;
    values.euroRate = 1936.27;
    values.euroDecimals = 2;
    values.warehousePresent = true;
    return base;
}

// The demo program folder and the base object of one workstation on it
// (user ADMIN on PC1), as a test sets it up and tears it down: Italian
// locale, scripted message boxes.
struct DemoBaseWorkstation
{
    std::unique_ptr<ProgramFixture> folder;
    std::unique_ptr<amb::base::BaseClass> base;

    ScriptedDialogs *open()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        ScriptedDialogs *dialogs = ScriptedDialogs::install();
        folder = std::make_unique<ProgramFixture>();
        base = makeBase(*folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        return dialogs;
    }
    void close()
    {
        base.reset();
        folder.reset();
    }
};
