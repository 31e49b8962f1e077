#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The tests' output folder (tests/output beside the test programs), for
// files a person may look at: printed documents, window pictures.
inline QString outputFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("output"));
    QDir().mkpath(folder);
    return folder;
}
