#pragma once

#include "AmbrivoCommon.h"

#include <QLoggingCategory>
#include <QString>

// One logging category for each folder of the sources, "ambrivo.<folder>":
// QT_LOGGING_RULES="ambrivo.*.debug=true" shows all of them, and
// "ambrivo.maintenance.warning=false" silences one. Failures shown to the
// user are logged as warnings by Error::shown() under the category of the
// folder that raised them.
AMB_COMMON_EXPORT const QLoggingCategory &lcCommon();
AMB_COMMON_EXPORT const QLoggingCategory &lcPlatform();
AMB_COMMON_EXPORT const QLoggingCategory &lcBase();
AMB_COMMON_EXPORT const QLoggingCategory &lcSiblings();
AMB_COMMON_EXPORT const QLoggingCategory &lcShell();
AMB_COMMON_EXPORT const QLoggingCategory &lcWizard();
AMB_COMMON_EXPORT const QLoggingCategory &lcSettings();
AMB_COMMON_EXPORT const QLoggingCategory &lcInvoicing();
AMB_COMMON_EXPORT const QLoggingCategory &lcStats();
AMB_COMMON_EXPORT const QLoggingCategory &lcMaintenance();

namespace amb::logging {

// The category of the folder a source file lies in (its path as the
// compiler gave it); lcCommon for a file of no known folder.
AMB_COMMON_EXPORT const QLoggingCategory &categoryOf(const char *sourceFile);
// The source file's path from its folder on ("invoicing/DocumentStore.cpp").
AMB_COMMON_EXPORT QString sourcePath(const char *sourceFile);

} // namespace amb::logging
