#include "ProgramFixture.h"

#include "Database.h"
#include "ProgramSettings.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace {
// A copy of the built folder, file by file with their modes. Written without
// syncing each file to the disk as QFile::copy does: a test's folder need not
// outlast the machine, and on a disk that other programs keep busy the syncs
// would cost each test seconds.
void copyFolder(const QString &from, const QString &to, const QStringList &skip)
{
    QDir source(from);
    QDir().mkpath(to);
    const auto entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (skip.contains(entry.fileName()))
            continue;
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyFolder(entry.absoluteFilePath(), target, {});
        else if (std::error_code failed; !std::filesystem::copy_file(QFile::encodeName(entry.absoluteFilePath()).toStdString(),
                                                                      QFile::encodeName(target).toStdString(), failed))
            qWarning("cannot copy %s: %s", qPrintable(entry.absoluteFilePath()), failed.message().c_str());
    }
}
} // namespace

QString ProgramFixture::builtProgramFolder()
{
    return QStringLiteral(AMB_TEST_PROGRAM_DIR);
}

QString ProgramFixture::builtDemoFolder()
{
    return QStringLiteral(AMB_TEST_DEMO_DIR);
}

ProgramFixture::ProgramFixture(Databases databases)
{
    const QStringList shipped = {QStringLiteral("user2.mdb"), QStringLiteral("data2.mdb"),
                                 QStringLiteral("locdata2.mdb")};
    copyFolder(builtProgramFolder(), folder(), databases == Databases::Shipped ? QStringList() : shipped);
    if (databases == Databases::Demo)
        copyFolder(builtDemoFolder(), folder(), {});
}

ProgramFixture::~ProgramFixture()
{
    for (const QString &name : m_connections)
        amb::Session::close(name);
}

QString ProgramFixture::path(const QString &name) const
{
    return QDir(folder()).filePath(name);
}

QString ProgramFixture::password() const
{
    return amb::ProgramSettings(folder()).databasePassword().value_or(QString());
}

QSqlDatabase ProgramFixture::open(const QString &connectionName)
{
    m_connections << connectionName;
    return amb::Session::openWorkstation(connectionName, path(QStringLiteral("user.mdb")),
                                         path(QStringLiteral("data.mdb")), path(QStringLiteral("locdata.mdb")),
                                         password());
}
