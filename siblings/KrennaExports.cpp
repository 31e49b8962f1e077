/*
 * Registers the payments module under the name "krenna.krennaclass" with AMB_MODULE.
 */
#include "ModuleLoader.h"
#include "SiblingModules.h"

AMB_MODULE("krenna.krennaclass", amb::siblings::PaymentsModule)
