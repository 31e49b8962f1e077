/*
 * Exports symbols when building the modules library and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(AMB_MODULES_LIBRARY)
#define AMB_MODULES_EXPORT Q_DECL_EXPORT
#else
#define AMB_MODULES_EXPORT Q_DECL_IMPORT
#endif
