#pragma once

// Shared by the company settings tests: the demo program folder with the
// base object of one workstation (ADMIN on PC1), a second workstation on
// the same data, and short forms for what a user does in a record form.
#include "BaseFixture.h"
#include "Database.h"
#include "FormInput.h"
#include "RecordForm.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace settingstest {

// What a window's check said of what was typed: its message and the box at
// fault ("" and "" when it passed). A check's refusal shows on the status line.
inline QPair<QString, QString> said(const std::optional<amb::Refusal> &refusal)
{
    if (!refusal)
        return {};
    if (refusal->display() != amb::Refusal::Display::StatusLine)
        return {QStringLiteral("(in a message box) ") + refusal->message(), refusal->column()};
    return {refusal->message(), refusal->column()};
}

struct Workstation : DemoBaseWorkstation
{
    ScriptedDialogs *dialogs = nullptr;

    void open() { dialogs = DemoBaseWorkstation::open(); }

    // Another workstation on the same data folder, with its own locdata.mdb.
    std::unique_ptr<amb::base::BaseClass> other(const QString &user, const QString &workstation) const
    {
        const QString local = folder->path(QStringLiteral("locdata_%1.mdb").arg(workstation));
        QFile::remove(local);
        QFile::copy(folder->path(QStringLiteral("locdata.mdb")), local);
        auto second = makeBase(*folder, user, workstation);
        second->values().localDbPath = local;
        return second;
    }

    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return amb::Sql::value(base->database(), sql, values);
    }
    int count(const QString &sql, const QVariantList &values = {}) const { return value(sql, values).toInt(); }
    // The record locks held (the login rows carry no table).
    int locks() const { return count(QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE Tabella IS NOT NULL")); }
};

// A toolbar button pressed as a user would: only when it is enabled.
inline bool click(amb::RecordForm &form, const QString &key)
{
    return formtest::press(form.action(key));
}

using formtest::box;
using formtest::text;
using formtest::type;

inline QString focused(const QWidget &window)
{
    QWidget *widget = window.focusWidget();
    return widget ? widget->objectName() : QString();
}

// Shows a window as the active one, as the menu does.
inline void showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window did not become the active one");
}

// Whether every button of the window's toolbar shows (none in the "»" overflow).
inline bool wholeToolbarShows(const QWidget &window)
{
    for (const QToolBar *toolbar : window.findChildren<QToolBar *>()) {
        for (const QToolButton *button : toolbar->findChildren<QToolButton *>()) {
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button") && button->isVisible())
                return false;
        }
    }
    return true;
}

} // namespace settingstest
