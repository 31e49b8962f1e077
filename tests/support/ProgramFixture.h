#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder laid out as an installation has it: the built
// program folder's files, and either the shipped copies (user2.mdb, ...) or
// the demo databases in place (user.mdb, ...).
class ProgramFixture
{
public:
    enum class Databases { Shipped, Demo, None };

    explicit ProgramFixture(Databases databases = Databases::Demo);
    ~ProgramFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const;
    QString password() const;

    // The workstation connection on the demo databases (user, data, locdata).
    QSqlDatabase open(const QString &connectionName = QStringLiteral("fixture"));

    static QString builtProgramFolder();
    static QString builtDemoFolder();

private:
    QTemporaryDir m_dir;
    QStringList m_connections;
};
