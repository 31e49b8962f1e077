/*
 * Defines one logging category per source folder and resolves a compiled source path to its
 * folder, both to pick the category and to shorten the path from that folder on; both go through
 * the same folder table and backward search.
 */
#include "Logging.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcCommon, "ambrivo.common")
Q_LOGGING_CATEGORY(lcPlatform, "ambrivo.platform")
Q_LOGGING_CATEGORY(lcBase, "ambrivo.base")
Q_LOGGING_CATEGORY(lcSiblings, "ambrivo.siblings")
Q_LOGGING_CATEGORY(lcShell, "ambrivo.shell")
Q_LOGGING_CATEGORY(lcWizard, "ambrivo.wizard")
Q_LOGGING_CATEGORY(lcSettings, "ambrivo.settings")
Q_LOGGING_CATEGORY(lcInvoicing, "ambrivo.invoicing")
Q_LOGGING_CATEGORY(lcStats, "ambrivo.stats")
Q_LOGGING_CATEGORY(lcMaintenance, "ambrivo.maintenance")

namespace amb::logging {

namespace {

struct Folder
{
    const char *name;
    const QLoggingCategory &(*category)();
};

const Folder kFolders[] = {
    {"common", lcCommon},     {"platform", lcPlatform}, {"base", lcBase},
    {"siblings", lcSiblings}, {"shell", lcShell},       {"wizard", lcWizard},
    {"settings", lcSettings}, {"invoicing", lcInvoicing}, {"stats", lcStats},
    {"maintenance", lcMaintenance},
};

// The place of the folder's name in the path's parts, the last one that
// names a known folder; -1 for none.
int folderPart(const QStringList &parts, const Folder **found)
{
    // Starting at size() - 2 skips the file name itself, and going backwards takes the deepest
    // known folder: "src/common/invoicing/Doc.cpp" stops at i = 2, "invoicing".
    for (int i = int(parts.size()) - 2; i >= 0; --i) {
        for (const Folder &folder : kFolders) {
            if (parts.at(i) == QLatin1String(folder.name)) {
                *found = &folder;
                return i;
            }
        }
    }
    return -1;
}

} // namespace

const QLoggingCategory &categoryOf(const char *sourceFile)
{
    const Folder *folder = nullptr;
    const QStringList parts = QString::fromUtf8(sourceFile).split(QLatin1Char('/'));
    // folder is set only when a part matched, so it is read only on a non-negative result.
    return folderPart(parts, &folder) >= 0 ? folder->category() : lcCommon();
}

QString sourcePath(const char *sourceFile)
{
    const Folder *folder = nullptr;
    const QStringList parts = QString::fromUtf8(sourceFile).split(QLatin1Char('/'));
    const int from = folderPart(parts, &folder);
    // With no known folder only the file name remains, e.g. "Main.cpp".
    return from >= 0 ? parts.mid(from).join(QLatin1Char('/')) : parts.value(parts.size() - 1);
}

} // namespace amb::logging
