#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <QStringList>

namespace amb {

// Statements of one of our SQL files: a statement ends with ";" at the end of a
// line; lines that start with "--" are comments.
AMB_CORE_EXPORT QStringList splitSqlScript(const QString &text);

} // namespace amb
