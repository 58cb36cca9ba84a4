// Assigning a value to itself on purpose: the assignment operators must leave it unchanged.
// Clang warns about `x = x` (-Wself-assign-overloaded); the warning is silenced for this one
// statement only, so an accidental self-assignment elsewhere is still reported.
#pragma once

#if defined(__clang__)
#define ASSIGN_TO_ITSELF(x)                                                        \
    _Pragma("clang diagnostic push")                                               \
        _Pragma("clang diagnostic ignored \"-Wself-assign-overloaded\"")(x) = (x); \
    _Pragma("clang diagnostic pop")
#else
#define ASSIGN_TO_ITSELF(x) (x) = (x)
#endif
