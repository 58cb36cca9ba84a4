// Shared libraries loaded when a function of theirs is first called, not when the program
// starts: a program that links libpq, Cairo and libical for some of its commands should not
// load them (and the dozens of libraries behind them) for the others. cmake/LazyLibraries.cmake
// gives such a program, in place of the library, a stub for every function the library
// exports; the first call of any of them loads the library by its soname (as the dynamic
// loader would have at start-up, from the same places) and binds that function, and every
// later call jumps straight to it. The stubs are written in assembly for x86-64, so that they
// pass every argument on untouched, whatever the function's type.
#pragma once

namespace workcal {

// One library and one of its functions, as the generated stubs lay them out (they refer to the
// fields by their order).
struct LazyLibrary {
    const char* soname;  // "libpq.so.5"
    void* handle;        // of the loaded library; null until the first call
};
struct LazyFunction {
    void* slot;            // where the stub jumps: its binder at first, then the function
    const char* name;      // "PQconnectdb"
    LazyLibrary* library;  // whose function it is
};

// Called by a stub's binder on the first call of `function`: loads its library if it is not
// loaded yet, finds the function, keeps its address in the stub's slot and returns it (the
// binder then jumps to it with the caller's arguments). A library or function that cannot be
// found ends the program as the dynamic loader does at start-up (exit 127, the loader's reason
// on standard error): the program cannot go on without it.
extern "C" void* workcal_lazy_bind(LazyFunction* function);

}  // namespace workcal
