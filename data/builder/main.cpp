// Builds the databases an installation ships, and the demo set, from the SQL
// files of the data folder.
//
//   ambrivo-mkdb <sql folder> <program folder> <demo folder> <password>
//
// Program folder: user2.mdb, data2.mdb, locdata2.mdb (tables and shipped rows).
// Demo folder: user.mdb, data.mdb, locdata.mdb (the same plus the demo rows).

#include "Database.h"
#include "DocumentKinds.h"
#include "DocumentSchema.h"
#include "SqlScript.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using namespace amb;

namespace {

struct Target
{
    QString name;              // user, data, locdata
    QStringList schemaFolders; // under schema/
    bool documentTables = false; // the document kinds' tables, from their templates
};

QStringList sqlFiles(const QDir &folder)
{
    QStringList files;
    const auto entries = folder.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries)
        files << entry.absoluteFilePath();
    return files;
}

// The salt of the password hash the built databases carry. It is the same
// for every build, so that two builds of the same sources and password give
// byte-identical files. A fixed salt costs nothing here: the hash only tells
// the installation's password from a wrong one, and the password itself is in
// the installation's settings file, so it guards no user's secret.
QByteArray shippedSalt()
{
    return QCryptographicHash::hash("Ambrivo V: archivi forniti", QCryptographicHash::Sha256).left(16);
}

// The day of the build: SOURCE_DATE_EPOCH when the packager sets it, today
// otherwise. Only the demo set uses it.
QDate buildDate()
{
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date() : QDate::currentDate();
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// A statement that fails stops the build with the file, the engine's reason
// and the statement's first line, which is enough to find it in the file.
void runStatements(const QSqlDatabase &database, const QString &path, const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            Sql::exec(database, statement);
        } catch (const DbError &error) {
            throw DbError(QStringLiteral("%1: %2\nIstruzione: %3")
                              .arg(path, error.withEngineText(), statement.section(QLatin1Char('\n'), 0, 0).trimmed()),
                          error);
        }
    }
}

// The tables of every document kind, each from the template its entry of
// the kinds table names, in the templates' order.
void createDocumentTables(const QSqlDatabase &database, const QDir &templates)
{
    for (const QString &path : sqlFiles(templates)) {
        const QString name = QFileInfo(path).completeBaseName();
        const QString text = readFile(path);
        for (const DocumentKind *kind : DocumentKinds::all()) {
            if (DocumentKind::text(kind->schema) == name)
                runStatements(database, path, DocumentSchema::statements(text, *kind));
        }
    }
}

void runFile(const QSqlDatabase &database, const QString &path)
{
    // {{YEAR}} stands for the current year, so that the demo starts with a
    // fiscal year that includes today. The shipped files use no date: they
    // are the same whatever the day of the build, and the first start of an
    // installation adds the fiscal year of its own day.
    QString text = readFile(path);
    const int year = buildDate().year();
    text.replace(QStringLiteral("{{YEAR}}"), QString::number(year));
    text.replace(QStringLiteral("{{PREVIOUS_YEAR}}"), QString::number(year - 1));
    runStatements(database, path, splitSqlScript(text));
}

void build(const QDir &sql, const Target &target, const QString &path, const QStringList &rowFolders,
           const QString &password)
{
    QFile::remove(path);
    const QString connection = QStringLiteral("build-") + target.name;
    {
        QSqlDatabase database = Session::openFile(connection, path, true);
        Transaction transaction(database);
        for (const QString &folder : target.schemaFolders) {
            for (const QString &file : sqlFiles(QDir(sql.filePath(QStringLiteral("schema/") + folder))))
                runFile(database, file);
        }
        if (target.documentTables)
            createDocumentTables(database, QDir(sql.filePath(QStringLiteral("schema/documents"))));
        for (const QString &folder : rowFolders) {
            for (const QString &file : sqlFiles(QDir(sql.filePath(folder + QLatin1Char('/') + target.name))))
                runFile(database, file);
        }
        Session::stampPassword(database, db::Local, password, shippedSalt());
        transaction.commit();
    }
    Session::close(connection);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: ambrivo-mkdb <sql folder> <program folder> <demo folder> <password>\n";
        return 2;
    }
    const QDir sql(args[1]);
    const QDir program(args[2]);
    const QDir demo(args[3]);
    const QString password = args[4];
    QDir().mkpath(program.absolutePath());
    QDir().mkpath(demo.absolutePath());

    const QList<Target> targets = {
        {QStringLiteral("user"), {QStringLiteral("user")}},
        {QStringLiteral("data"), {QStringLiteral("data")}, true},
        {QStringLiteral("locdata"), {QStringLiteral("locdata")}, true},
    };
    try {
        for (const Target &target : targets) {
            build(sql, target, program.filePath(target.name + QStringLiteral("2.mdb")), {QStringLiteral("shipped")},
                  password);
            build(sql, target, demo.filePath(target.name + QStringLiteral(".mdb")),
                  {QStringLiteral("shipped"), QStringLiteral("demo")}, password);
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << "ambrivo-mkdb: " << error.message() << '\n';
        return 1;
    }
    return 0;
}
