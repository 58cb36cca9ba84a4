#include "platform/LazyLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace workcal {

namespace {

[[noreturn]] void CannotGoOn(const char* what, const char* name) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "workcal: cannot load %s %s: %s\n", what, name,
                 reason != nullptr ? reason : "not found");
    std::fflush(nullptr);
    ::_exit(127);
}

}  // namespace

extern "C" void* workcal_lazy_bind(LazyFunction* function) {
    // Threads that bind at once may each open the library (the loader counts the openings and
    // gives one handle) and each store the same address: nothing is lost either way.
    LazyLibrary* library = function->library;
    void* handle = __atomic_load_n(&library->handle, __ATOMIC_ACQUIRE);
    if (handle == nullptr) {
        handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            CannotGoOn("the shared library", library->soname);
        }
        __atomic_store_n(&library->handle, handle, __ATOMIC_RELEASE);
    }
    void* address = ::dlsym(handle, function->name);
    if (address == nullptr) {
        CannotGoOn("the function", function->name);
    }
    __atomic_store_n(&function->slot, address, __ATOMIC_RELEASE);
    return address;
}

#if defined(__x86_64__) && defined(__ELF__)
// What every stub's binder jumps to, with the function's record in %r11, on the caller's return
// address: it keeps every register a call may pass arguments in (and %rax, the count of vector
// registers a variadic call passes), binds, puts them back and jumps to the function, which
// returns to the caller as if called directly. The stub was entered with the stack 8 bytes off
// 16-byte alignment; the 200 bytes make it whole for the call of workcal_lazy_bind.
__asm__(R"(
    .pushsection .text
    .globl workcal_lazy_trampoline
    .hidden workcal_lazy_trampoline
    .type workcal_lazy_trampoline, @function
workcal_lazy_trampoline:
    subq $200, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movq %r10, 56(%rsp)
    movdqu %xmm0, 64(%rsp)
    movdqu %xmm1, 80(%rsp)
    movdqu %xmm2, 96(%rsp)
    movdqu %xmm3, 112(%rsp)
    movdqu %xmm4, 128(%rsp)
    movdqu %xmm5, 144(%rsp)
    movdqu %xmm6, 160(%rsp)
    movdqu %xmm7, 176(%rsp)
    movq %r11, %rdi
    call workcal_lazy_bind@PLT
    movq %rax, %r11
    movdqu 176(%rsp), %xmm7
    movdqu 160(%rsp), %xmm6
    movdqu 144(%rsp), %xmm5
    movdqu 128(%rsp), %xmm4
    movdqu 112(%rsp), %xmm3
    movdqu 96(%rsp), %xmm2
    movdqu 80(%rsp), %xmm1
    movdqu 64(%rsp), %xmm0
    movq 56(%rsp), %r10
    movq 48(%rsp), %rax
    movq 40(%rsp), %r9
    movq 32(%rsp), %r8
    movq 24(%rsp), %rcx
    movq 16(%rsp), %rdx
    movq 8(%rsp), %rsi
    movq 0(%rsp), %rdi
    addq $200, %rsp
    jmpq *%r11
    .size workcal_lazy_trampoline, .-workcal_lazy_trampoline
    .popsection
)");
#endif

}  // namespace workcal
