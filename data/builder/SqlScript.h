#pragma once

#include <QString>
#include <QStringList>

// Statements of one of our SQL files: a statement ends with ";" at the end of a
// line; lines that start with "--" are comments.
QStringList splitSqlScript(const QString &text);
