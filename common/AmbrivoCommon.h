/*
 * Marks shared symbols for export when building the library, import otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(AMB_COMMON_LIBRARY)
#define AMB_COMMON_EXPORT Q_DECL_EXPORT
#else
#define AMB_COMMON_EXPORT Q_DECL_IMPORT
#endif
