/*
 * Registers the warehouse module under the name "zelbo.zelboclass" with AMB_MODULE.
 */
#include "ModuleLoader.h"
#include "SiblingModules.h"

AMB_MODULE("zelbo.zelboclass", amb::siblings::WarehouseModule)
