#pragma once

// Whole files for tests: written in one step with their folders, read back
// with a missing file told apart from an empty one.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

namespace testfiles {

// What readFile answers for a file that is not there (or cannot be read).
inline const QByteArray kMissing("<missing>");

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kMissing;
}

// Writes `data` as the whole of the file at `path`, making its folder;
// fails the running test when it cannot.
inline void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

// Puts at `path` (where nothing is) a file that no one can read, root
// included: a link to /proc/self/mem, whose reading fails at its first byte.
// Returns what QFile says when reading it; fails the running test when the
// link cannot be made or reads after all.
inline QString unreadableFile(const QString &path)
{
    if (!QFile::link(QStringLiteral("/proc/self/mem"), path)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot link ") + path), __FILE__, __LINE__);
        return {};
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && (file.readAll(), file.error() == QFileDevice::NoError))
        QTest::qFail(qPrintable(path + QStringLiteral(" reads")), __FILE__, __LINE__);
    return file.errorString();
}

} // namespace testfiles
