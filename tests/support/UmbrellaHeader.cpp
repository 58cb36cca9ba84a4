// Compiling the umbrella header on its own proves that it includes everything it needs.
#include "workcal.h"
