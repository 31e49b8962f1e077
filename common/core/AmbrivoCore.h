/*
 * Exports core library symbols while building it; imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(AMB_CORE_LIBRARY)
#define AMB_CORE_EXPORT Q_DECL_EXPORT
#else
#define AMB_CORE_EXPORT Q_DECL_IMPORT
#endif
