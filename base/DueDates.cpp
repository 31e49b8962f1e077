#include "DueDates.h"
