/*
 * Exports widget symbols when building the widgets library, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(AMB_WIDGETS_LIBRARY)
#define AMB_WIDGETS_EXPORT Q_DECL_EXPORT
#else
#define AMB_WIDGETS_EXPORT Q_DECL_IMPORT
#endif
