#pragma once

#include "AmbrivoCommon.h"

#include <QByteArray>
#include <QString>

namespace amb {

// Replaces the file at `path` with `data` as a whole: the data go to a new
// file beside it, which takes the old one's place only once every byte is
// written. A short write (a full disk, a file-size limit) leaves the old file
// as it was. On failure `error`, when given, says why.
AMB_COMMON_EXPORT bool writeWholeFile(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace amb
