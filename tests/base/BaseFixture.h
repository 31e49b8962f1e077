#pragma once

#include "BaseClass.h"
#include "ProgramFixture.h"
#include "ScriptedDialogs.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <memory>

// A base object on the databases of a program folder, as the shell sets it
// up at start-up, for one user on one workstation.
inline std::unique_ptr<amb::base::BaseClass> makeBase(const QString &folder, const QString &password,
                                                      const QString &user, const QString &workstation)
{
    auto base = std::make_unique<amb::base::BaseClass>();
    auto &values = base->values();
    const QDir dir(folder);
    values.appTitle = QStringLiteral("Ambrivo V");
    values.programFolder = folder;
    values.dataFolder = folder + QLatin1Char('/');
    values.userDbPath = dir.filePath(QStringLiteral("user.mdb"));
    values.dataDbPath = dir.filePath(QStringLiteral("data.mdb"));
    values.localDbPath = dir.filePath(QStringLiteral("locdata.mdb"));
    values.dbConnect = QStringLiteral(";PWD=") + password;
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

// The same on the demo databases of a temporary program folder.
inline std::unique_ptr<amb::base::BaseClass> makeBase(const ProgramFixture &folder, const QString &user,
                                                      const QString &workstation)
{
    return makeBase(folder.folder(), folder.password(), user, workstation);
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
