/*
 * Registers VeltoClass with the module loader as "velto.veltoclass".
 */
#include "ModuleLoader.h"
#include "VeltoClass.h"

AMB_MODULE("velto.veltoclass", amb::invoicing::VeltoClass)
