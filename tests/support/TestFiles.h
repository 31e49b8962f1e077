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

} // namespace testfiles
