#pragma once

#include "AmbrivoCore.h"

#include <QLoggingCategory>
#include <QString>

// One logging category for each folder of the sources, "ambrivo.<folder>":
// QT_LOGGING_RULES="ambrivo.*.debug=true" shows all of them, and
// "ambrivo.maintenance.warning=false" silences one. Failures shown to the
// user are logged as warnings by Error::shown() under the category of the
// folder that raised them.
AMB_CORE_EXPORT const QLoggingCategory &lcCommon();
AMB_CORE_EXPORT const QLoggingCategory &lcPlatform();
AMB_CORE_EXPORT const QLoggingCategory &lcBase();
AMB_CORE_EXPORT const QLoggingCategory &lcSiblings();
AMB_CORE_EXPORT const QLoggingCategory &lcShell();
AMB_CORE_EXPORT const QLoggingCategory &lcWizard();
AMB_CORE_EXPORT const QLoggingCategory &lcSettings();
AMB_CORE_EXPORT const QLoggingCategory &lcInvoicing();
AMB_CORE_EXPORT const QLoggingCategory &lcStats();
AMB_CORE_EXPORT const QLoggingCategory &lcMaintenance();

namespace amb::logging {

// The category of the folder a source file lies in (its path as the
// compiler gave it); lcCommon for a file of no known folder.
AMB_CORE_EXPORT const QLoggingCategory &categoryOf(const char *sourceFile);
// The source file's path from its folder on ("invoicing/DocumentStore.cpp").
AMB_CORE_EXPORT QString sourcePath(const char *sourceFile);

} // namespace amb::logging
