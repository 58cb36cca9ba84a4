// Compiling the umbrella header on its own proves that it includes everything it needs, and
// that it leaves no TRUE/FALSE macros behind in a program (they are constants of the library's
// namespace, and would clash with a program's own).
#include "workcal.h"

#if defined(TRUE) || defined(FALSE)
#error "workcal.h defines TRUE or FALSE as a macro"
#endif
